// How the built program reads aloud: over about a minute of the sample text,
// the dead air between two sentences (the time the voice waited for the engine,
// beyond the rest it means to make), and the time from Escape to silence.
//
// The program's sound is captured through ALSA's file plugin as it is played
// (see tests/host/voice_session.h). The bench makes each sentence's sound the
// way the program does, without the program, and finds it in the capture: the
// engine makes the same samples for the same line every time, so any sample of
// the capture between two sentences that is not in their sounds or the rest
// between them is time the voice lost.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "machine/host/voice/voice_engine.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_text.h"
#include "tests/host/voice_session.h"

namespace {

constexpr double rate = 48000.0;
constexpr int loud = 400;
constexpr size_t signature_samples = 480;

// One clip as the program queues it: words with the rest after them, or a rest.
struct clip {
    std::vector<int16_t> samples;
    bool words;
};

std::vector<clip> clips_of(const std::string& cp932, const engine_settings& engine)
{
    voice_splitter splitter;
    std::vector<voice_piece> pieces;
    for (char c : cp932) {
        if (c == '\n')
            splitter_feed(splitter, '\r', pieces);
        splitter_feed(splitter, static_cast<byte>(c), pieces);
    }
    splitter_flush(splitter, pieces);
    std::vector<clip> clips;
    std::atomic<pid_t> running{0};
    std::atomic<bool> cancelled{false};
    for (const voice_piece& p : pieces) {
        clip c;
        c.words = !p.paragraph_pause;
        if (c.words)
            c.samples = synthesize(engine, utf8_of_cp932(p.text), running, cancelled);
        int rest = c.words ? (c.samples.empty() ? 0 : rest_after_ms(p.end)) : paragraph_rest_ms;
        c.samples.insert(c.samples.end(), static_cast<size_t>(rate / 1000 * rest), 0);
        if (!c.samples.empty())
            clips.push_back(std::move(c));
    }
    return clips;
}

double seconds_of(const std::vector<clip>& clips)
{
    size_t n = 0;
    for (const clip& c : clips)
        n += c.samples.size();
    return static_cast<double>(n) / rate;
}

// The first loud stretch of a clip, and where it stands in the clip.
size_t signature_at(const clip& c)
{
    auto first = std::find_if(c.samples.begin(), c.samples.end(), [](int16_t v) { return v > loud || v < -loud; });
    return static_cast<size_t>(first - c.samples.begin());
}

long find_from(const std::vector<int16_t>& sound, const int16_t* signature, size_t from)
{
    auto at = std::search(sound.begin() + static_cast<long>(std::min(from, sound.size())), sound.end(), signature,
                          signature + signature_samples);
    return at == sound.end() ? -1 : static_cast<long>(at - sound.begin());
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double worst(const std::vector<double>& v)
{
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

int measure_reading(const std::string& sample_path, const engine_settings& engine, double target_seconds)
{
    std::ifstream in(sample_path, std::ios::binary);
    std::string sample((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Whole lines of the sample until they make about the minute asked for.
    std::string text;
    std::vector<clip> clips;
    size_t from = 0;
    while (from < sample.size() && seconds_of(clips) < target_seconds) {
        size_t end = sample.find('\n', from);
        end = end == std::string::npos ? sample.size() : end + 1;
        text += sample.substr(from, end - from);
        from = end;
        clips = clips_of(text, engine);
    }

    voice_session session;
    std::ofstream(session.file("text.txt"), std::ios::binary) << text;
    session.start({"15", "text.txt"});
    if (session.when_shown("リターンキーでスタート", 30) < 0) {
        std::fprintf(stderr, "the start prompt never came\n");
        return 1;
    }
    session.type("\r");
    if (session.wait_exit(10 * target_seconds + 60) != 1) {
        std::fprintf(stderr, "the program did not end after the text\n");
        return 1;
    }
    std::vector<int16_t> sound = session.samples();

    std::vector<double> dead_air_ms;
    std::vector<double> silence_ms;
    long expected = -1;      // where the next clip should begin, with no dead air
    long last_loud_end = -1;  // capture index of the last loud sample of the clip before
    size_t search_from = 0;
    size_t found = 0;
    size_t words = 0;
    for (const clip& c : clips) {
        if (!c.words) {
            if (expected >= 0)
                expected += static_cast<long>(c.samples.size());
            continue;
        }
        ++words;
        size_t offset = signature_at(c);
        if (offset + signature_samples > c.samples.size())
            continue;
        long at = find_from(sound, c.samples.data() + offset, search_from);
        if (at < 0) {
            std::fprintf(stderr, "a sentence's sound was not found in the capture\n");
            expected = -1;
            continue;
        }
        ++found;
        long start = at - static_cast<long>(offset);
        if (expected >= 0)
            dead_air_ms.push_back(1000.0 * static_cast<double>(std::max(0L, start - expected)) / rate);
        if (last_loud_end >= 0)
            silence_ms.push_back(1000.0 * static_cast<double>(at - last_loud_end) / rate);
        auto last = std::find_if(c.samples.rbegin(), c.samples.rend(), [](int16_t v) { return v > loud || v < -loud; });
        last_loud_end = start + static_cast<long>(c.samples.rend() - last);
        expected = start + static_cast<long>(c.samples.size());
        search_from = static_cast<size_t>(at) + signature_samples;
    }
    std::printf("text: %.1f s of speech in %zu sentences, %zu of them found in the capture\n", seconds_of(clips),
                words, found);
    std::printf("dead air between sentences: median %.1f ms, worst %.1f ms (aim: under 100 ms)\n",
                median(dead_air_ms), worst(dead_air_ms));
    std::printf("silence heard between sentences, the rests included: median %.0f ms, worst %.0f ms\n",
                median(silence_ms), worst(silence_ms));
    return found == words ? 0 : 1;
}

int measure_escape(int presses)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> when(0.3, 3.5);
    std::vector<double> to_silence_ms;
    for (int i = 0; i < presses; ++i) {
        voice_session session;
        std::ofstream(session.file("text.txt")) << "text\n";
        session.start({"15", "text.txt"});
        double heard = -1;
        for (int tries = 0; tries < 3000 && heard < 0; ++tries) {
            std::vector<sound_span> spans = session.sounds();
            if (!spans.empty())
                heard = spans.front().start;
            else
                voice_session::pause(0.005);
        }
        if (heard < 0) {
            std::fprintf(stderr, "the notice was never heard\n");
            return 1;
        }
        voice_session::pause(when(random));
        double pressed = session.now();
        session.type("\x1B");
        session.wait_exit(10);
        std::vector<sound_span> spans = session.sounds(0.05);
        to_silence_ms.push_back(1000.0 * std::max(0.0, spans.back().end - pressed));
    }
    std::printf("Escape to silence over %d presses: median %.1f ms, worst %.1f ms (aim: under 50 ms)\n", presses,
                median(to_silence_ms), worst(to_silence_ms));
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const char* sample = argc > 1 ? argv[1] : "samples/sample.txt";
    double target = argc > 2 ? std::atof(argv[2]) : 60;
    int presses = argc > 3 ? std::atoi(argv[3]) : 8;
    if (!engine_installed()) {
        std::fprintf(stderr, "Open JTalk is missing: scripts/setup.sh installs it\n");
        return 1;
    }
    engine_settings engine{"/usr/bin/open_jtalk", default_dictionary, default_voice_file, "1.0"};
    int status = measure_reading(sample, engine, target);
    return measure_escape(presses) | status;
}
