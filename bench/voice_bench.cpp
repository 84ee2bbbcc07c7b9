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
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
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
        while (engine_follow(loaded, no_deadline, -1)) {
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

// The continue key: a run of one minute fed through a FIFO; once the minute
// has passed while the voice is quiet, the next line end stops at the continue
// prompt, with the paragraph waiting in the FIFO behind it, and the key lets
// the display go on into it. (The real clock: under a clock shifter the audio
// output's own timing is not the one a listener has.)
int measure_continue(const std::vector<std::string>& paragraphs, size_t first, int runs)
{
    std::vector<double> first_sound_ms;
    for (int i = 0; i < runs && first + static_cast<size_t>(i) < paragraphs.size(); ++i) {
        voice_session session;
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
        if (heard < 0) {
            std::fprintf(stderr, "nothing was heard after the continue key\n");
            return 1;
        }
        first_sound_ms.push_back(1000.0 * (heard - key));
    }
    std::printf("continue key to first sound over %zu runs: median %.0f ms, worst %.0f ms (aim: under 300 ms)\n",
                first_sound_ms.size(), median(first_sound_ms), worst(first_sound_ms));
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
    if (argc > 4 && std::string(argv[4]) == "first")
        return measure_first_pieces(paragraphs, first, engine, static_cast<size_t>(runs));
    int status = measure_reading(paragraphs, first, engine, target);
    status |= measure_keys(paragraphs, first, runs);
    status |= measure_first_pieces(paragraphs, first, engine, 120);
    status |= measure_ends(paragraphs, first, std::max(1, runs / 4));
    return measure_continue(paragraphs, first, std::max(1, runs / 4)) | status;
}
