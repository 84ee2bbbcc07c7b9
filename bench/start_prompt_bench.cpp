// How soon the start prompt is drawn with reading aloud on, against without it:
// the time from the program's start to the prompt on the pseudo-terminal, over
// interleaved pairs (one run with the voice and one without, the order swapped
// every pair). With the voice, Return is then pressed half a second into the
// notice: the time to silence and to the first line of the text on the screen.
//
//   start_prompt_bench text.txt pairs
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/host/voice_session.h"

namespace {

const char* const start_prompt = "リターンキーでスタート";
const char* const first_words = "春が来た";

struct spread {
    double median, low, high;
};

spread spread_of(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    double median = n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    return {median, values.front(), values.back()};
}

void print(const char* what, const std::vector<double>& ms)
{
    spread s = spread_of(ms);
    std::printf("%s: median %.1f ms (%.1f-%.1f ms, %zu runs)\n", what, s.median, s.low, s.high, ms.size());
}

struct voice_run {
    double prompt_ms = -1;
    double to_silence_ms = -1;
    double to_text_ms = -1;
};

// One run: the prompt's time, and with the voice Return during the notice.
voice_run run_once(const std::string& text, bool voice)
{
    voice_run r;
    voice_session s;
    std::string copy = "cp '" + text + "' '" + s.file("text.txt") + "'";
    if (std::system(copy.c_str()) != 0)
        return r;
    std::vector<std::string> environment;
    if (!voice)
        environment.push_back("VELKORN_VOICE");
    s.start({"15", "text.txt"}, environment);
    double shown = s.when_shown(start_prompt, 30);
    if (shown < 0)
        return r;
    r.prompt_ms = 1000 * shown;
    if (voice) {
        double heard_from = s.when_sound_from(0, 30);
        if (heard_from < 0)
            return r;
        voice_session::pause(std::max(0.0, heard_from + 0.5 - s.now()));
        double pressed = s.now();
        s.type("\r");
        double text_shown = s.when_shown(first_words, 10);
        if (text_shown > 0)
            r.to_text_ms = 1000 * (text_shown - pressed);
        while (s.captured_until() < pressed + 0.1 && s.now() < pressed + 5)
            voice_session::pause(0.002);
        // The notice's stretch of sound that the key fell in; the text's own
        // comes a good while later.
        for (const sound_span& span : s.sounds(0.02))
            if (span.start <= pressed && span.end >= pressed - 0.02)
                r.to_silence_ms = 1000 * std::max(0.0, span.end - pressed);
    }
    s.type("\x1B");
    s.wait_exit(10);
    return r;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: start_prompt_bench text.txt pairs\n");
        return 2;
    }
    std::string text = argv[1];
    int pairs = std::atoi(argv[2]);
    std::vector<double> with_voice, without, difference, to_silence, to_text;
    for (int pair = 0; pair < pairs; ++pair) {
        voice_run a, b;
        if (pair % 2 == 0) {
            a = run_once(text, true);
            b = run_once(text, false);
        } else {
            b = run_once(text, false);
            a = run_once(text, true);
        }
        if (a.prompt_ms < 0 || b.prompt_ms < 0) {
            std::fprintf(stderr, "the start prompt never came\n");
            return 1;
        }
        with_voice.push_back(a.prompt_ms);
        without.push_back(b.prompt_ms);
        difference.push_back(a.prompt_ms - b.prompt_ms);
        if (a.to_silence_ms >= 0)
            to_silence.push_back(a.to_silence_ms);
        if (a.to_text_ms >= 0)
            to_text.push_back(a.to_text_ms);
        std::printf("  pair %d: with the voice %.1f ms, without %.1f ms\n", pair + 1, a.prompt_ms, b.prompt_ms);
    }
    print("start to the start prompt, with the voice", with_voice);
    print("start to the start prompt, without it", without);
    print("the difference within each pair", difference);
    if (!to_silence.empty())
        print("Return 0.5 s into the notice to silence", to_silence);
    if (!to_text.empty())
        print("Return 0.5 s into the notice to the text on the screen", to_text);
    return 0;
}
