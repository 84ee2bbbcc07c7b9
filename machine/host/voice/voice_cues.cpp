// Paragraph cues. The voice set's long "bu-u-u" was the device's own sound of a
// paragraph; here it is a low, buzzing hum. The plain set's cue is two bright
// notes falling, as unlike the voice and the beeper's square wave as can be.
#include "machine/host/voice/voice_cues.h"

#include <algorithm>
#include <cmath>

#include "machine/host/voice/voice_settings.h"

namespace {

constexpr byte frame_start = 0x02;
constexpr byte frame_end = 0x03;
constexpr double cue_rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

int samples_of_ms(int ms)
{
    return static_cast<int>(cue_rate * ms / 1000);
}

paragraph_cue frame_done(frame_reader& reader)
{
    if (reader.text == "0001") {
        bool first_of_set = reader.plain_frames % 4 == 0;
        ++reader.plain_frames;
        return first_of_set ? paragraph_cue::plain_set : paragraph_cue::none;
    }
    reader.plain_frames = 0;
    if (reader.text.compare(0, 2, "bu") == 0)
        return paragraph_cue::voice_set;
    return paragraph_cue::none;
}

// A tone's loudness over its length: a quick rise, then a fall to nothing.
double envelope(int i, int count, int rise, bool decaying)
{
    if (i < rise)
        return static_cast<double>(i) / rise;
    double left = static_cast<double>(count - i) / (count - rise);
    return decaying ? left * left : std::min(1.0, 4.0 * left);
}

void add_hum(std::vector<int16_t>& out, double hz, int ms)
{
    int count = samples_of_ms(ms);
    int rise = samples_of_ms(20);
    for (int i = 0; i < count; ++i) {
        double t = i / cue_rate;
        double wave = 0;
        for (int k = 1; k <= 5; ++k)
            wave += std::sin(2 * pi * hz * k * t) / k;
        out.push_back(static_cast<int16_t>(cue_level * 0.6 * wave * envelope(i, count, rise, false)));
    }
}

void add_note(std::vector<int16_t>& out, double hz, int ms)
{
    int count = samples_of_ms(ms);
    int rise = samples_of_ms(4);
    for (int i = 0; i < count; ++i) {
        double t = i / cue_rate;
        out.push_back(static_cast<int16_t>(cue_level * std::sin(2 * pi * hz * t) * envelope(i, count, rise, true)));
    }
}

}  // namespace

paragraph_cue read_frame_byte(frame_reader& reader, byte b)
{
    if (b == frame_start) {
        reader.inside = true;
        reader.lead_seen = false;
        reader.text.clear();
        return paragraph_cue::none;
    }
    if (!reader.inside)
        return paragraph_cue::none;
    if (b == frame_end) {
        reader.inside = false;
        return frame_done(reader);
    }
    if (!reader.lead_seen)
        reader.lead_seen = true;
    else
        reader.text.push_back(static_cast<char>(b));
    return paragraph_cue::none;
}

std::vector<int16_t> cue_samples(paragraph_cue cue)
{
    std::vector<int16_t> out;
    if (cue == paragraph_cue::voice_set) {
        add_hum(out, voice_cue_hz, voice_cue_ms);
    } else if (cue == paragraph_cue::plain_set) {
        add_note(out, plain_cue_first_hz, plain_cue_note_ms);
        add_note(out, plain_cue_second_hz, 2 * plain_cue_note_ms);
    }
    return out;
}
