// The engine's WAV is checked against what it was asked for before anything is
// made of it: a header is the engine's word, and one that claims a rate of 1 Hz
// or a hundred channels must not decide how much memory the program takes.
#include "machine/host/voice/voice_wav.h"

#include <algorithm>

namespace {

// Measured on Debian's engine and voice at the voice's own pace: the character
// that needs the most sound is a digit of a long number (72 digits, read as one
// number with its units, last 259 s, about 3.6 s each); the words themselves
// need far less (0.2 to 0.7 s a character, an @ 1.5 s). The engine adds
// about 1 s of silence of its own.
constexpr double most_seconds_per_character = 3.6;
constexpr double engine_silence_seconds = 1.0;
constexpr int bytes_per_second = engine_rate * 2;
constexpr size_t header_bytes = 44;

uint32_t little_endian(const std::string& bytes, size_t at, int count)
{
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

size_t characters_of(const std::string& utf8)
{
    return static_cast<size_t>(std::count_if(utf8.begin(), utf8.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

}  // namespace

size_t most_wav_bytes(const std::string& line, double speaking_rate)
{
    double longest = (engine_silence_seconds + most_seconds_per_character * static_cast<double>(characters_of(line)))
        / speaking_rate;
    return header_bytes + static_cast<size_t>(2 * longest * bytes_per_second);
}

bool wav_samples(const std::string& wav, std::vector<int16_t>& samples)
{
    if (wav.size() < 12 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0)
        return false;
    bool format_asked_for = false;
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        std::string id = wav.substr(at, 4);
        size_t size = little_endian(wav, at + 4, 4);
        size_t body = at + 8;
        if (id == "fmt " && body + 16 <= wav.size()) {
            uint32_t format = little_endian(wav, body, 2);
            uint32_t channels = little_endian(wav, body + 2, 2);
            uint32_t rate = little_endian(wav, body + 4, 4);
            uint32_t bits = little_endian(wav, body + 14, 2);
            format_asked_for = format == 1 && channels == 1 && rate == engine_rate && bits == 16;
            if (!format_asked_for)
                return false;
        } else if (id == "data") {
            if (!format_asked_for)
                return false;
            // A size beyond what came is taken to the end of what came.
            size_t end = std::min(wav.size(), body + size);
            samples.clear();
            samples.reserve((end - body) / 2);
            for (size_t p = body; p + 2 <= end; p += 2)
                samples.push_back(static_cast<int16_t>(little_endian(wav, p, 2)));
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}
