// Reads the WAV of a captured alarm melody and prints how far each note's length
// is from the ideal, with the median and the worst, and the same for the rests
// between the phrases.
//
//   melody_report CAPTURE.wav
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "tests/host/wav_analysis.h"

namespace {

// One expected tone: its nominal pitch, and its length in milliseconds, which measured lengths are
// compared with.
struct note {
    int hz;
    int ms;
};

const note rising[] = {{880, 250}, {1175, 250}, {1480, 250}, {1760, 500}};
const note falling[] = {{1760, 250}, {1480, 250}, {1175, 250}, {880, 500}};
constexpr double rest_ms = 250;

// The pitch an integer divider of a 2457600 Hz clock can really give. The inner division is
// integral and drops the remainder: for 1760 it yields 1396, so the result is about 1760.46 Hz. hz
// must not be zero.
double pc98_pitch(int hz)
{
    return 2457600.0 / (2457600 / hz);
}

// Takes its own copy, so making the errors absolute and sorting them leaves the caller's signed
// values alone.
void print_summary(const char* what, std::vector<double> errors)
{
    // The median and back() below need at least one element.
    if (errors.empty())
        return;
    for (double& e : errors)
        e = std::abs(e);
    std::sort(errors.begin(), errors.end());
    double median = errors.size() % 2 ? errors[errors.size() / 2]
                                      : (errors[errors.size() / 2 - 1] + errors[errors.size() / 2]) / 2;
    std::printf("%s: %zu, length error median %.3f ms, worst %.3f ms\n", what, errors.size(), median,
                errors.back());
}

}  // namespace

int main(int argc, char** argv)
{
    wav_sound sound;
    if (argc != 2 || !read_wav(argv[1], sound)) {
        std::fprintf(stderr, "usage: melody_report CAPTURE.wav (16-bit mono PCM)\n");
        return 2;
    }
    std::vector<sound_run> runs = find_sound_runs(sound);
    std::vector<double> note_errors;
    std::vector<double> rest_errors;
    double worst_pitch = 0;
    bool as_expected = !runs.empty();
    std::printf("phrase note    Hz (ideal)         ms   error ms\n");
    for (size_t p = 0; p < runs.size(); ++p) {
        // Phrases are told apart by position alone, so the capture has to begin with a rising one.
        const note* phrase = p % 2 == 0 ? rising : falling;
        const sound_run& run = runs[p];
        // Exactly four tones are required before the loop below indexes both arrays.
        if (run.tones.size() != 4 || run.irregular_half_cycles != 0) {
            // Details are printed for the first bad phrase only; later ones are skipped silently.
            if (as_expected) {
                std::printf("%6zu: not a phrase of the melody (%zu sounds in all), %d irregular "
                            "half-cycles, tones:\n", p + 1, runs.size(), run.irregular_half_cycles);
                for (const tone& t : run.tones)
                    std::printf("         %.3f to %.3f ms, %.2f Hz\n", t.start_ms, t.end_ms, t.hz);
            }
            as_expected = false;
            continue;
        }
        for (size_t n = 0; n < 4; ++n) {
            const tone& t = run.tones[n];
            double length = t.end_ms - t.start_ms;
            double ideal_hz = pc98_pitch(phrase[n].hz);
            worst_pitch = std::max(worst_pitch, std::abs(t.hz - ideal_hz) / ideal_hz);
            note_errors.push_back(length - phrase[n].ms);
            std::printf("%6zu %4zu %8.2f (%7.2f) %8.3f %+9.3f\n", p + 1, n + 1, t.hz, ideal_hz, length,
                        note_errors.back());
        }
        // The last phrase has no rest after it, and a skipped phrase never gets here, so the rest
        // following it goes unmeasured.
        if (p + 1 < runs.size())
            rest_errors.push_back(runs[p + 1].start_ms - run.end_ms - rest_ms);
    }
    print_summary("notes", note_errors);
    print_summary("rests between phrases", rest_errors);
    std::printf("pitch: worst %.4f %% from the PC-98's\n", 100 * worst_pitch);
    // The status reflects the phrases' shape only; large length or pitch errors still return 0.
    return as_expected ? 0 : 1;
}
