// How the built program reads aloud a text hard-wrapped as Japanese .txt files
// are (each paragraph indented with a full-width space, its lines cut at 38
// characters whatever they hold):
//
// - pieces per sentence: the lines the engine was given (recorded by a wrapper
//   around it) against the sentences of the same paragraphs unwrapped (aim 1.0);
// - dead air between pieces (the time the voice waited for the engine, beyond
//   the rest it means to make), and the longest silence inside a sentence;
// - the time from the start key to the first sound, over several runs that each
//   begin at another paragraph (aim: under 0.3 s), and in each of them, Escape
//   pressed mid-sentence: to silence, and to the end of the run (aim: 100 ms);
// - the time a loaded engine takes to make the first piece from quiet of each of
//   many paragraphs, which is most of the wait for the first sound.
//
// The program's sound is captured through ALSA's file plugin as it is played
// (see tests/host/voice_session.h). The bench makes each piece's sound the way
// the program does, without the program, and finds it in the capture: the
// engine makes the same samples for the same line every time.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "machine/common/sjis.h"
#include "machine/host/system/monotonic.h"
#include "machine/host/voice/voice_engine.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_text.h"
#include "tests/host/voice_session.h"

namespace {

constexpr double rate = 48000.0;
constexpr int loud = 400;
constexpr size_t signature_samples = 480;
constexpr size_t wrap_characters = 38;
const std::string indent = "\x81\x40";  // full-width space
const char* const debian_engine = "/usr/bin/open_jtalk";

// The paragraphs of a text in code page 932: blocks between empty lines, and
// within a block a line indented with a full-width space begins a new one. Each
// paragraph's lines are joined as they stand, their leading blanks dropped.
std::vector<std::string> paragraphs_of(const std::string& text)
{
    std::vector<std::string> paragraphs;
    std::string current;
    auto end_paragraph = [&] {
        if (!current.empty())
            paragraphs.push_back(current);
        current.clear();
    };
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t from = 0;
        bool indented = false;
        while (from < line.size()) {
            if (line[from] == ' ' || line[from] == '\t') {
                ++from;
            } else if (line.compare(from, 2, indent) == 0) {
                from += 2;
                indented = true;
            } else {
                break;
            }
        }
        if (from == line.size() || indented)
            end_paragraph();
        current += line.substr(from);
    }
    end_paragraph();
    return paragraphs;
}

// Each paragraph indented and cut into lines of 38 characters.
std::string wrapped(const std::vector<std::string>& paragraphs)
{
    std::string text;
    for (const std::string& p : paragraphs) {
        std::string line = indent;
        size_t characters = 1;
        for (size_t i = 0; i < p.size();) {
            size_t n = sjis_lead(static_cast<byte>(p[i])) && i + 1 < p.size() ? 2 : 1;
            if (characters == wrap_characters) {
                text += line + "\n";
                line.clear();
                characters = 0;
            }
            line += p.substr(i, n);
            ++characters;
            i += n;
        }
        text += line + "\n";
    }
    return text;
}

size_t full_stops(const std::string& p)
{
    size_t n = 0;
    for (size_t i = 0; i + 1 < p.size(); ++i)
        if (p.compare(i, 2, "\x81\x42") == 0)
            ++n;
    return n;
}

std::vector<voice_piece> pieces_of(const std::string& cp932, bool from_quiet)
{
    voice_splitter splitter;
    splitter.from_quiet = from_quiet;
    std::vector<voice_piece> pieces;
    for (char c : cp932) {
        if (c == '\n')
            splitter_feed(splitter, '\r', pieces);
        splitter_feed(splitter, static_cast<byte>(c), pieces);
    }
    splitter_flush(splitter, pieces);
    return pieces;
}

// One clip as the program queues it: words with the rest after them, or a rest;
// the last clip of a sentence ends it.
struct clip {
    std::vector<int16_t> samples;
    bool words;
    bool ends_sentence;
};

// The engine's sound of a line, made once.
const std::vector<int16_t>& sound_of(const engine_settings& engine, const std::string& cp932)
{
    static std::map<std::string, std::vector<int16_t>> made;
    auto found = made.find(cp932);
    if (found != made.end())
        return found->second;
    std::vector<int16_t> samples;
    synthesize(engine, utf8_of_cp932(cp932), samples, engine_bound_ms);
    return made.emplace(cp932, std::move(samples)).first->second;
}

std::vector<clip> clips_of(const std::vector<voice_piece>& pieces, const engine_settings& engine)
{
    std::vector<clip> clips;
    for (const voice_piece& p : pieces) {
        clip c;
        c.words = !p.paragraph_pause;
        c.ends_sentence = p.paragraph_pause || p.end == sentence_end::stop;
        if (c.words)
            c.samples = sound_of(engine, p.text);
        int rest = c.words ? (c.samples.empty() ? 0 : rest_after_ms(p.end)) : paragraph_rest_ms;
        c.samples.insert(c.samples.end(), static_cast<size_t>(rate / 1000 * rest), 0);
        if (!c.samples.empty())
            clips.push_back(std::move(c));
        else if (!clips.empty() && c.ends_sentence)
            clips.back().ends_sentence = true;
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

bool is_loud(int16_t v)
{
    return v > loud || v < -loud;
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

double quantile(std::vector<double> v, double q)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[static_cast<size_t>(q * static_cast<double>(v.size() - 1) + 0.5)];
}

// Median, worst and spread (the middle half, and best to worst) of one program's
// times over the runs.
void print_times(const char* what, const std::string& program, const std::vector<double>& ms)
{
    std::printf("%s, %s, %zu runs: median %.0f ms, worst %.0f ms; middle half %.0f-%.0f ms, best %.0f ms\n", what,
                program.c_str(), ms.size(), median(ms), worst(ms), quantile(ms, 0.25), quantile(ms, 0.75),
                quantile(ms, 0));
}

// The programs compared: the one built, and the one VELKORN_BENCH_OTHER names,
// their runs interleaved (ABBA), so that a machine's changing load falls on both.
std::vector<std::string> programs_compared()
{
    std::vector<std::string> programs{VELKORN_BINARY};
    const char* other = std::getenv("VELKORN_BENCH_OTHER");
    if (other != nullptr && *other != '\0')
        programs.emplace_back(other);
    return programs;
}

// The order of the programs in run i.
std::vector<size_t> run_order(size_t programs, int i)
{
    std::vector<size_t> order;
    for (size_t p = 0; p < programs; ++p)
        order.push_back(p);
    if (i % 2 == 1)
        std::reverse(order.begin(), order.end());
    return order;
}

// For two programs: the median of the differences of their interleaved runs,
// and its spread.
void print_differences(const char* what, const std::vector<std::vector<double>>& ms)
{
    if (ms.size() != 2 || ms[0].size() != ms[1].size())
        return;
    std::vector<double> d;
    for (size_t i = 0; i < ms[0].size(); ++i)
        d.push_back(ms[0][i] - ms[1][i]);
    std::printf("%s, built minus other, run by run: median %+.0f ms; middle half %+.0f to %+.0f ms\n", what, median(d),
                quantile(d, 0.25), quantile(d, 0.75));
}

// An engine that records each line it is given, then runs the real one on it.
std::string recording_engine(const voice_session& s)
{
    std::string path = s.file("engine.sh");
    // The engine starts at once, as the program starts it ahead of its line.
    std::ofstream(path) << "#!/bin/sh\ntee -a '" << s.file("heard.txt") << "' | exec " << debian_engine
                        << " \"$@\"\n";
    chmod(path.c_str(), 0755);
    return path;
}

std::string without_blanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n')
            out.push_back(c);
    return out;
}

// The lines the engine was given. Engines work side by side, so the file may
// have two in either order: those after the first `after` (the trial and the
// notice) are put in the order of the paragraphs they come from.
std::vector<std::string> lines_given(const voice_session& s, size_t after = 0,
                                     const std::vector<std::string>& paragraphs = {})
{
    std::ifstream in(s.file("heard.txt"));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::string text;
    for (const std::string& p : paragraphs)
        text += without_blanks(utf8_of_cp932(p));
    auto place = [&](const std::string& line) { return text.find(without_blanks(line)); };
    if (lines.size() > after)
        std::stable_sort(lines.begin() + static_cast<long>(after), lines.end(),
                         [&](const std::string& a, const std::string& b) { return place(a) < place(b); });
    return lines;
}

// The start key, and the first sound after it; -1 when none came in time.
double first_sound_after(voice_session& session, double key, double timeout)
{
    while (session.now() < key + timeout) {
        for (const sound_span& s : session.sounds(0.05))
            if (s.start >= key)
                return s.start;
        voice_session::pause(0.005);
    }
    return -1;
}

int measure_reading(const std::vector<std::string>& paragraphs, size_t first, const engine_settings& engine,
                    double target_seconds)
{
    // Whole paragraphs until they make about the time asked for.
    std::vector<std::string> chosen;
    std::vector<clip> clips;
    for (size_t i = first; i < paragraphs.size() && seconds_of(clips) < target_seconds; ++i) {
        chosen.push_back(paragraphs[i]);
        clips = clips_of(pieces_of(wrapped(chosen), true), engine);
    }
    std::string text = wrapped(chosen);
    size_t sentences = 0;
    for (const std::string& p : chosen)
        for (const voice_piece& piece : pieces_of(p, false))
            sentences += piece.paragraph_pause ? 0 : 1;

    voice_session session;
    std::ofstream(session.file("text.txt"), std::ios::binary) << text;
    session.start({"15", "text.txt"}, {"VELKORN_JTALK=" + recording_engine(session)});
    if (prompt_after_notice(session) < 0) {
        std::fprintf(stderr, "the start prompt or its notice never came\n");
        return 1;
    }
    size_t before_key = lines_given(session).size();  // the trial and the notice
    double key = session.now();
    session.type("\r");
    double first_sound = first_sound_after(session, key, 10);
    if (session.wait_exit(10 * target_seconds + 60) != 1) {
        std::fprintf(stderr, "the program did not end after the text\n");
        return 1;
    }
    size_t pieces = lines_given(session).size() - before_key;
    std::vector<int16_t> sound = session.samples();

    std::vector<double> dead_air_ms;
    std::vector<double> cut_gap_ms;
    std::vector<double> inside_ms;
    long expected = -1;       // where the next clip should begin, with no dead air
    long last_loud_end = -1;  // capture index after the last loud sample of the clip before
    long sentence_from = -1;  // capture index of the first loud sample of the sentence
    size_t search_from = 0;
    size_t found = 0;
    size_t words = 0;
    for (const clip& c : clips) {
        if (!c.words) {
            if (expected >= 0)
                expected += static_cast<long>(c.samples.size());
            sentence_from = -1;
            continue;
        }
        ++words;
        size_t offset = static_cast<size_t>(std::find_if(c.samples.begin(), c.samples.end(), is_loud) - c.samples.begin());
        long at = -1;
        if (offset + signature_samples <= c.samples.size()) {
            auto hit = std::search(sound.begin() + static_cast<long>(std::min(search_from, sound.size())), sound.end(),
                                   c.samples.begin() + static_cast<long>(offset),
                                   c.samples.begin() + static_cast<long>(offset + signature_samples));
            at = hit == sound.end() ? -1 : static_cast<long>(hit - sound.begin());
        }
        if (at < 0) {
            std::fprintf(stderr, "a piece's sound was not found in the capture\n");
            expected = -1;
            sentence_from = -1;
            continue;
        }
        ++found;
        long start = at - static_cast<long>(offset);
        if (expected >= 0)
            dead_air_ms.push_back(1000.0 * static_cast<double>(std::max(0L, start - expected)) / rate);
        if (sentence_from >= 0 && last_loud_end >= 0)
            cut_gap_ms.push_back(1000.0 * static_cast<double>(at - last_loud_end) / rate);
        if (sentence_from < 0)
            sentence_from = at;
        auto last = std::find_if(c.samples.rbegin(), c.samples.rend(), is_loud);
        last_loud_end = start + static_cast<long>(c.samples.rend() - last);
        expected = start + static_cast<long>(c.samples.size());
        search_from = static_cast<size_t>(at) + signature_samples;
        if (c.ends_sentence) {
            // The longest quiet stretch from the sentence's first sound to its last.
            long run = 0;
            long longest = 0;
            for (long i = sentence_from; i < last_loud_end && i < static_cast<long>(sound.size()); ++i) {
                run = is_loud(sound[static_cast<size_t>(i)]) ? 0 : run + 1;
                longest = std::max(longest, run);
            }
            inside_ms.push_back(1000.0 * static_cast<double>(longest) / rate);
            sentence_from = -1;
        }
    }
    std::printf("text: %zu paragraphs hard-wrapped at %zu characters, %.1f s of speech, %zu sentences; %zu of %zu "
                "pieces found in the capture\n",
                chosen.size(), wrap_characters, seconds_of(clips), sentences, found, words);
    std::printf("pieces per sentence: %.3f (%zu lines given to the engine for %zu sentences; aim 1.0)\n",
                static_cast<double>(pieces) / static_cast<double>(sentences), pieces, sentences);
    {
        // Where the pieces were cut: each line the engine was given.
        std::vector<std::string> given = lines_given(session, before_key, chosen);
        for (size_t n = before_key; n < given.size(); ++n)
            std::printf("    | %s\n", given[n].c_str());
    }
    std::printf("dead air between pieces: median %.1f ms, worst %.1f ms (aim: under 100 ms)\n", median(dead_air_ms),
                worst(dead_air_ms));
    std::printf("longest silence inside a sentence: median %.0f ms, worst %.0f ms; at a cut between two pieces of "
                "one sentence (%zu cuts): worst %.0f ms\n",
                median(inside_ms), worst(inside_ms), cut_gap_ms.size(), worst(cut_gap_ms));
    std::printf("start key to first sound on this text: %.0f ms\n", 1000.0 * (first_sound - key));
    return found == words ? 0 : 1;
}

int measure_keys(const std::vector<std::string>& paragraphs, size_t first, int runs)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> when(0.5, 2.5);
    std::vector<double> first_sound_ms;
    std::vector<double> to_silence_ms;
    std::vector<double> to_end_ms;
    for (int i = 0; i < runs && first + static_cast<size_t>(i) < paragraphs.size(); ++i) {
        std::vector<std::string> chosen(paragraphs.begin() + static_cast<long>(first) + i,
                                        paragraphs.begin() + std::min(paragraphs.size(), first + i + 4));
        voice_session session;
        std::ofstream(session.file("text.txt"), std::ios::binary) << wrapped(chosen);
        session.start({"15", "text.txt"}, {"VELKORN_JTALK=" + recording_engine(session)});
        if (prompt_after_notice(session) < 0) {
            std::fprintf(stderr, "the start prompt or its notice never came\n");
            return 1;
        }
        voice_session::pause(0.3);  // the device at rest, as a reader comes to the key
        double key = session.now();
        session.type("\r");
        double heard = first_sound_after(session, key, 10);
        if (heard < 0) {
            std::fprintf(stderr, "the text was never heard\n");
            return 1;
        }
        first_sound_ms.push_back(1000.0 * (heard - key));
        std::vector<std::string> given = lines_given(session, 2, chosen);
        // After the trial and the notice.
        std::string first_piece = given.size() > 2 ? given[2] : "";
        std::printf("  run %d: %.0f ms to the first sound of \"%s\"\n", i + 1, first_sound_ms.back(),
                    first_piece.c_str());
        voice_session::pause(when(random));
        double pressed = session.now();
        session.type("\x1B");
        int status = session.wait_exit(10);
        double ended = session.now();
        if (status != 1) {
            std::fprintf(stderr, "Escape did not end the run (status %d)\n", status);
            return 1;
        }
        std::vector<sound_span> spans = session.sounds(0.05);
        to_silence_ms.push_back(1000.0 * std::max(0.0, spans.back().end - pressed));
        to_end_ms.push_back(1000.0 * (ended - pressed));
    }
    std::printf("start key to first sound over %zu runs, each from another paragraph: median %.0f ms, worst %.0f ms "
                "(aim: under 300 ms)\n",
                first_sound_ms.size(), median(first_sound_ms), worst(first_sound_ms));
    std::printf("Escape mid-sentence to silence: median %.1f ms, worst %.1f ms; to the end of the run: median %.1f ms, "
                "worst %.1f ms (aim: under 100 ms)\n",
                median(to_silence_ms), worst(to_silence_ms), median(to_end_ms), worst(to_end_ms));
    return 0;
}


// The first piece from quiet of each paragraph, as the start key would begin
// there: the time a loaded engine takes to make it, the most of the wait for
// the first sound, over many more paragraphs than the runs of the program.
int measure_first_pieces(const std::vector<std::string>& paragraphs, size_t first, const engine_settings& engine,
                         size_t count)
{
    std::vector<std::pair<double, std::string>> made;
    for (size_t i = first; i < paragraphs.size() && made.size() < count; ++i) {
        std::vector<voice_piece> pieces = pieces_of(wrapped({paragraphs[i]}), true);
        if (pieces.empty() || pieces[0].paragraph_pause)
            continue;
        engine_process loaded;
        if (!engine_begin(engine, loaded)) {
            std::fprintf(stderr, "the engine could not be started\n");
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));  // its dictionary and voice loaded
        int64_t given = monotonic_ns();
        engine_give(loaded, utf8_of_cp932(pieces[0].text));
        engine_deadline unbounded;
        while (engine_follow(loaded, unbounded, -1)) {
        }
        double ms = static_cast<double>(monotonic_ns() - given) / 1e6;
        std::vector<int16_t> samples;
        engine_end(loaded, samples);
        made.emplace_back(ms, utf8_of_cp932(pieces[0].text));
    }
    if (made.empty())
        return 0;
    std::sort(made.begin(), made.end());
    std::vector<double> ms;
    for (const auto& m : made)
        ms.push_back(m.first);
    std::printf("first piece from quiet of %zu paragraphs, made by a loaded engine: median %.0f ms, 90th percentile "
                "%.0f ms, worst %.0f ms; the slowest:\n",
                ms.size(), median(ms), ms[ms.size() * 9 / 10], ms.back());
    for (size_t i = made.size() > 5 ? made.size() - 5 : 0; i < made.size(); ++i)
        std::printf("    %4.0f ms  %s\n", made[i].first, made[i].second.c_str());
    return 0;
}

// Keeps one run's first sound after its key and prints it; false, said why,
// when nothing was heard.
bool keep_first_sound(std::vector<double>& kept, const std::string& program, int run, double key, double heard,
                      const char* nothing_heard)
{
    if (heard < 0) {
        std::fprintf(stderr, "%s\n", nothing_heard);
        return false;
    }
    kept.push_back(1000.0 * (heard - key));
    std::printf("  run %d, %s: %.0f ms\n", run, program.c_str(), kept.back());
    return true;
}

// Each program's first sounds after the key, then the run-by-run differences.
int report_first_sounds(const char* what, const std::vector<std::string>& programs,
                        const std::vector<std::vector<double>>& first_sound_ms)
{
    std::string with_aim = std::string(what) + " (aim: under 250 ms)";
    for (size_t p = 0; p < programs.size(); ++p)
        print_times(with_aim.c_str(), programs[p], first_sound_ms[p]);
    print_differences(what, first_sound_ms);
    return 0;
}

// The continue key: a run of one minute fed through a FIFO; once the minute
// has passed while the voice is quiet, the next line end stops at the continue
// prompt, with the paragraph waiting in the FIFO behind it, and the key lets
// the display go on into it. (The real clock: under a clock shifter the audio
// output's own timing is not the one a listener has.)
int measure_continue(const std::vector<std::string>& paragraphs, size_t first, int runs)
{
    std::vector<std::string> programs = programs_compared();
    std::vector<std::vector<double>> first_sound_ms(programs.size());
    for (int i = 0; i < runs && first + static_cast<size_t>(i) < paragraphs.size(); ++i) {
        for (size_t p : run_order(programs.size(), i)) {
            voice_session session;
            session.program_path = programs[p];
            std::string feed_path = session.file("feed");
            mkfifo(feed_path.c_str(), 0600);
            int feed = open(feed_path.c_str(), O_RDWR);
            session.start({"1", "feed"});
            if (session.when_shown(start_prompt, 30) < 0) {
                std::fprintf(stderr, "the start prompt never came\n");
                close(feed);
                return 1;
            }
            double started = session.now();
            session.type("\r");
            std::string opening = wrapped({"\x8e\x6e\x82\xdf\x81\x42"});  // 始め。
            if (write(feed, opening.data(), opening.size()) < 0)
                return 1;
            voice_session::pause(std::max(1.0, started + 61 - session.now()));
            std::string rest = "\n" + wrapped({paragraphs[first + static_cast<size_t>(i)]});
            if (write(feed, rest.data(), rest.size()) < 0)
                return 1;
            if (session.when_shown("(END = ESC)", 20) < 0) {
                std::fprintf(stderr, "the continue prompt never came\n");
                close(feed);
                return 1;
            }
            voice_session::pause(0.5);
            double key = session.now();
            session.type(" ");
            double heard = first_sound_after(session, key, 10);
            session.type("\x1B");
            session.wait_exit(10);
            close(feed);
            if (!keep_first_sound(first_sound_ms[p], programs[p], i + 1, key, heard,
                                  "nothing was heard after the continue key"))
                return 1;
        }
    }
    return report_first_sounds("continue key to first sound", programs, first_sound_ms);
}

// The start key alone, each run from another paragraph, the programs compared
// run by run.
int measure_start_key(const std::vector<std::string>& paragraphs, size_t first, int runs)
{
    std::vector<std::string> programs = programs_compared();
    std::vector<std::vector<double>> first_sound_ms(programs.size());
    for (int i = 0; i < runs && first + static_cast<size_t>(i) < paragraphs.size(); ++i) {
        std::vector<std::string> chosen(paragraphs.begin() + static_cast<long>(first) + i,
                                        paragraphs.begin() + std::min(paragraphs.size(), first + i + 4));
        for (size_t p : run_order(programs.size(), i)) {
            voice_session session;
            session.program_path = programs[p];
            std::ofstream(session.file("text.txt"), std::ios::binary) << wrapped(chosen);
            session.start({"15", "text.txt"});
            if (prompt_after_notice(session) < 0) {
                std::fprintf(stderr, "the start prompt or its notice never came\n");
                return 1;
            }
            voice_session::pause(0.3);  // the device at rest, as a reader comes to the key
            double key = session.now();
            session.type("\r");
            double heard = first_sound_after(session, key, 10);
            session.type("\x1B");
            session.wait_exit(10);
            if (!keep_first_sound(first_sound_ms[p], programs[p], i + 1, key, heard, "the text was never heard"))
                return 1;
        }
    }
    return report_first_sounds("start key to first sound", programs, first_sound_ms);
}

// Processor seconds of a process alone (not its children), from /proc; -1 once
// it is gone.
double own_cpu_seconds(pid_t process)
{
    std::ifstream in("/proc/" + std::to_string(process) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos)
        return -1;
    std::istringstream fields(stat.substr(name_end + 2));
    std::string field;
    unsigned long long user = 0;
    unsigned long long system = 0;
    for (int n = 3; fields >> field; ++n) {
        if (n == 14)
            user = std::stoull(field);
        if (n == 15) {
            system = std::stoull(field);
            break;
        }
    }
    return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double children_cpu_seconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Processor time per second of speech: the program's whole tree (itself and
// every engine it ran, taken as the bench reaps it) against the engine alone
// making the lines the program gave it, one fresh process each, and the
// program's own threads.
int measure_cpu(const std::vector<std::string>& paragraphs, size_t first, const engine_settings& engine,
                double target_seconds, int runs)
{
    std::vector<std::string> chosen;
    std::vector<clip> clips;
    for (size_t i = first; i < paragraphs.size() && seconds_of(clips) < target_seconds; ++i) {
        chosen.push_back(paragraphs[i]);
        clips = clips_of(pieces_of(wrapped(chosen), true), engine);
    }
    // The lines the program gives the engine (the trial and the notice among
    // them), from a run through the recording engine, which is not measured.
    // One cache for every run, made by this first one: what the program keeps
    // from one run to the next is not a cost of each second of speech.
    std::string cache_pattern = (std::filesystem::temp_directory_path() / "velkorn-bench-cache-XXXXXX").string();
    if (mkdtemp(cache_pattern.data()) == nullptr)
        return 1;
    std::string cache = "XDG_CACHE_HOME=" + cache_pattern;
    std::vector<std::string> lines;
    {
        voice_session session;
        std::ofstream(session.file("text.txt"), std::ios::binary) << wrapped(chosen);
        session.start({"15", "text.txt"}, {"VELKORN_JTALK=" + recording_engine(session), cache});
        if (prompt_after_notice(session) < 0) {
            std::fprintf(stderr, "the start prompt or its notice never came\n");
            return 1;
        }
        session.type("\r");
        if (session.wait_exit(10 * target_seconds + 60) != 1) {
            std::fprintf(stderr, "the program did not end after the text\n");
            return 1;
        }
        lines = lines_given(session);
    }
    double speech = seconds_of(clips);
    std::vector<std::string> programs = programs_compared();
    std::vector<std::vector<double>> tree(programs.size()), own(programs.size());
    std::vector<double> alone;
    for (int i = 0; i < runs; ++i) {
        double before = children_cpu_seconds();
        for (const std::string& line : lines) {
            std::vector<int16_t> samples;
            synthesize(engine, line, samples, engine_bound_ms);
        }
        alone.push_back((children_cpu_seconds() - before) / speech);
        for (size_t p : run_order(programs.size(), i)) {
            voice_session session;
            session.program_path = programs[p];
            std::ofstream(session.file("text.txt"), std::ios::binary) << wrapped(chosen);
            double tree_before = children_cpu_seconds();
            session.start({"15", "text.txt"}, {cache});
            if (prompt_after_notice(session) < 0) {
                std::fprintf(stderr, "the start prompt or its notice never came\n");
                return 1;
            }
            session.type("\r");
            double own_seconds = 0;
            int status = -1;
            for (double until = session.now() + 10 * target_seconds + 60; status < 0 && session.now() < until;) {
                double seen = own_cpu_seconds(session.program());
                if (seen >= 0)
                    own_seconds = seen;
                status = session.wait_exit(0.05);
            }
            if (status != 1) {
                std::fprintf(stderr, "the program did not end after the text\n");
                return 1;
            }
            tree[p].push_back((children_cpu_seconds() - tree_before) / speech);
            own[p].push_back(own_seconds / speech);
        }
    }
    std::filesystem::remove_all(cache_pattern);
    std::printf("processor time per second of speech over %.1f s of speech, %zu lines, %d runs:\n", speech,
                lines.size(), runs);
    std::printf("  the engine alone: median %.4f s (%.4f-%.4f)\n", median(alone), quantile(alone, 0), worst(alone));
    for (size_t p = 0; p < programs.size(); ++p)
        std::printf("  %s: whole tree median %.4f s (%.4f-%.4f), %.2fx the engine's; its own threads median %.4f s "
                    "(%.4f-%.4f)\n",
                    programs[p].c_str(), median(tree[p]), quantile(tree[p], 0), worst(tree[p]),
                    median(tree[p]) / median(alone), median(own[p]), quantile(own[p], 0), worst(own[p]));
    return 0;
}

// The other ways out while the voice reads: the terminal closed, Ctrl-C and the
// ending signals, each mid-sentence; the time until the program has ended.
int measure_ends(const std::vector<std::string>& paragraphs, size_t first, int runs)
{
    struct way_out {
        const char* name;
        int signal;  // 0: the terminal closed
    };
    const way_out ways[] = {{"closed terminal", 0}, {"SIGINT", SIGINT}, {"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}};
    std::vector<std::string> chosen(paragraphs.begin() + static_cast<long>(first),
                                    paragraphs.begin() + std::min(paragraphs.size(), first + 3));
    for (const way_out& way : ways) {
        std::vector<double> to_end_ms;
        for (int i = 0; i < runs; ++i) {
            voice_session session;
            std::ofstream(session.file("text.txt"), std::ios::binary) << wrapped(chosen);
            session.start({"15", "text.txt"});
            if (prompt_after_notice(session) < 0) {
                std::fprintf(stderr, "the start prompt or its notice never came\n");
                return 1;
            }
            double key = session.now();
            session.type("\r");
            if (first_sound_after(session, key, 10) < 0) {
                std::fprintf(stderr, "the text was never heard\n");
                return 1;
            }
            voice_session::pause(1.0);
            double at = session.now();
            if (way.signal == 0)
                session.hang_up();
            else
                session.send_signal(way.signal);
            if (session.wait_exit(10) < 0) {
                std::fprintf(stderr, "%s did not end the run\n", way.name);
                return 1;
            }
            to_end_ms.push_back(1000.0 * (session.now() - at));
        }
        std::printf("%s mid-sentence to the end of the run over %zu runs: median %.1f ms, worst %.1f ms (aim: under "
                    "100 ms)\n",
                    way.name, to_end_ms.size(), median(to_end_ms), worst(to_end_ms));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    setvbuf(stdout, nullptr, _IOLBF, 0);
    const char* path = argc > 1 ? argv[1] : "samples/sample.txt";
    double target = argc > 2 ? std::atof(argv[2]) : 60;
    int runs = argc > 3 ? std::atoi(argv[3]) : 8;
    if (!engine_installed()) {
        std::fprintf(stderr, "Open JTalk is missing: scripts/setup.sh installs it\n");
        return 1;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> paragraphs = paragraphs_of(text);
    // The first paragraph of running prose: past a title page or a table of
    // contents (which, without empty lines, is one long block).
    size_t first = 0;
    while (first < paragraphs.size() && (full_stops(paragraphs[first]) < 3 || paragraphs[first].size() > 1500))
        ++first;
    if (first == paragraphs.size()) {
        std::fprintf(stderr, "%s has no paragraph of prose\n", path);
        return 1;
    }
    engine_settings engine{debian_engine, default_dictionary, default_voice_file, "1.0"};
    if (argc > 4 && std::string(argv[4]) == "continue")
        return measure_continue(paragraphs, first, runs);
    if (argc > 4 && std::string(argv[4]) == "ends")
        return measure_ends(paragraphs, first, runs);
    if (argc > 4 && std::string(argv[4]) == "keys")
        return measure_start_key(paragraphs, first, runs);
    if (argc > 4 && std::string(argv[4]) == "cpu")
        return measure_cpu(paragraphs, first, engine, target, runs);
    if (argc > 4 && std::string(argv[4]) == "first")
        return measure_first_pieces(paragraphs, first, engine, static_cast<size_t>(runs));
    int status = measure_reading(paragraphs, first, engine, target);
    status |= measure_keys(paragraphs, first, runs);
    status |= measure_first_pieces(paragraphs, first, engine, 120);
    status |= measure_ends(paragraphs, first, std::max(1, runs / 4));
    return measure_continue(paragraphs, first, std::max(1, runs / 4)) | status;
}
