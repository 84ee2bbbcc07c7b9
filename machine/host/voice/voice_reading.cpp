// The voice: the program's thread cuts what is shown into sentences and hands
// them to a worker thread, which has each one made by the engine and queued as
// a clip of the audio output, right behind the one being heard. The next
// sentence is made while the one before plays, and on a machine with cores to
// spare, while the one before is still being made; an engine is started ahead
// on a core that none at work needs, so that the words come as soon as the
// engine can make them and the one whose sound is waited for is never slowed by
// another that only loads. The
// program's thread keeps the display's pace by counting the sentences heard to
// their end; when it must wait for the voice it blocks on one event, written by
// the worker after each sentence and by the audio output after each clip
// played, and on the keys.
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "machine/host/keyboard/keyboard.h"
#include "machine/host/sound/sound.h"
#include "machine/host/system/wake_event.h"
#include "machine/host/system/worker_io.h"
#include "machine/host/ends/program_end.h"
#include "machine/host/system/wait.h"
#include "machine/host/system/messages.h"
#include "machine/host/voice/voice.h"
#include "machine/host/voice/voice_breath_groups.h"
#include "machine/host/voice/voice_cues.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_text.h"
#include "machine/host/voice/voice_worker.h"
#include "machine/host/voice/voice_words.h"
#include "machine/host/terminal/view.h"

namespace {

constexpr int rate = 48000;

struct voice_item {
    enum { words, rest, cue } kind;
    std::string text;        // what the engine is given (words), UTF-8
    int rest_ms = 0;         // silence after the words, or the whole rest
    paragraph_cue cue_kind = paragraph_cue::none;
    uint64_t sentence = 0;   // its number among the sentences shown (words only)
    uint64_t generation = 0;
    uint64_t serial = 0;     // its number among the items queued
};

// Shared by the program's thread and the worker, guarded by lock. Never freed:
// a way out may run while the worker is still at work.
struct voice_state {
    std::mutex lock;
    std::deque<voice_item> items;  // shown, not yet taken by the worker
    bool making = false;           // the worker has items it has not yet queued
    bool stopping = false;
    // Raised by each silence: an item of an older generation is dropped.
    uint64_t generation = 0;
    uint64_t clips_queued = 0;
    // For each sentence made: its number, and the clips queued once it was. The
    // sentence has been heard once that many clips have played.
    std::deque<std::pair<uint64_t, uint64_t>> sentence_marks;
    uint64_t sentences_heard = 0;
    uint64_t sentences_skipped = 0;  // the engine gave no sound for them, whatever it did instead
    // What a pause would say again: the items queued and not yet heard to their
    // end, and for each item made, its serial and the clips queued once it was.
    std::deque<voice_item> unheard;
    std::deque<std::pair<uint64_t, uint64_t>> item_marks;
};

voice_state& shared()
{
    static voice_state* state = new voice_state;
    return *state;
}

engine_settings engine;
std::thread* worker = nullptr;

// Written by the worker after each item and by the audio output after each
// clip played: what the program's thread waits on.
int voice_event = -1;
// Written by the program's thread when it has given the worker something to
// say or to stop: what the worker waits on, beside the engine it reads.
int work_event = -1;

// The program's thread alone.
voice_splitter splitter;
frame_reader frames;
std::vector<voice_piece> pieces;
uint64_t sentences_shown = 0;
uint64_t items_queued = 0;
// The time the reading was held for by pauses, on the calendar clock that the
// minute timer reads.
int64_t held_ns = 0;
bool reading_ended = false;   // an Escape ended the run: nothing more is read or waited for
// No key has been read yet: what is shown is the start screen, drawn whole at
// once. Its only words are the hidden notice, with no line on the screen for the
// voice to be behind, and the notice tells which key to press: it is read while
// that key is waited for.
bool on_start_screen = true;

// Typed while the voice still reads, it stops the voice and answers the key read.
constexpr int key_return = 0x0D;
constexpr int key_escape = 0x1B;
// Typed while the text is read, it holds the voice and the display; again, it
// goes on from the start of the sentence that was cut.
constexpr int key_space = 0x20;

void add_silence(std::vector<int16_t>& samples, int ms)
{
    samples.insert(samples.end(), static_cast<size_t>(rate / 1000 * ms), 0);
}

int rest_at_user_rate(int ms)
{
    return rest_at_rate(ms, std::strtod(engine.rate.c_str(), nullptr));
}

// An item the worker has taken: for words, the engine making them.
struct item_in_making {
    voice_item item;
    engine_process engine;
    bool started = false;            // its engine was started and given the words
    engine_deadline deadline;  // started once it is the next to be queued
};

// How many sentences are made at once: two where the program may run on a core
// for each (taskset may leave it one of many), so that a short first piece is
// followed at once by the rest of its sentence.
constexpr int most_engines_at_work = 2;

// The cores the program may run on (its affinity, which taskset sets), at
// least one.
int usable_cores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof cores, &cores) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&cores));
}

// The worker's alone.
int cores = 1;
int at_once = 1;
// One engine started ahead, loaded while the sentence before is heard: the
// next sentence finds it waiting. One is enough: when a first piece and the
// rest of its sentence come together, the rest's engine loads while the first
// piece is heard.
engine_process spare;

// How many engines may be busy now, each on a core of its own: while nothing is
// heard, the listener waits for the first engine at work, so one core is kept
// for the program's own threads (the display, the sound) and no other engine
// shares the cores with it; once there is sound, every core.
int engines_allowed()
{
    if (audio_clips_pending() == 0)
        return std::max(1, cores - 1);
    return cores;
}

int engines_working(const std::deque<item_in_making>& making)
{
    int n = 0;
    for (const item_in_making& m : making)
        n += m.started && m.engine.pid >= 0 ? 1 : 0;
    return n;
}

// A spare is started only on a core that no engine at work needs: one loading
// never slows the engine whose sound is waited for.
void keep_spare(const std::deque<item_in_making>& making)
{
    if (spare.pid < 0 && engines_working(making) + 1 <= engines_allowed())
        engine_begin(engine, spare);
}

// Sets the engine of a sentence to work, on the engine started ahead when there
// is one; false when none could be started.
bool start_making(item_in_making& m)
{
    m.engine = std::exchange(spare, engine_process{});
    if (m.engine.pid < 0 && !engine_begin(engine, m.engine))
        return false;
    m.started = true;
    engine_give(m.engine, m.item.text);
    return true;
}

// Sets the sentences' engines to work in their order, as many as there are
// cores for. One that cannot be started (no descriptor or no memory to spare)
// holds back those after it, which would take what it lacks once the engines
// before it end; the spare comes last, once every sentence has its engine.
void start_engines(std::deque<item_in_making>& making)
{
    int allowed = engines_allowed();
    int working = engines_working(making);
    for (item_in_making& m : making) {
        if (m.item.kind != voice_item::words || m.started)
            continue;
        if (working >= allowed || !start_making(m))
            return;
        ++working;
    }
    keep_spare(making);
}

// Ends the engines of the items a silence has dropped, at once, and lets them
// go; whether there were any.
bool drop_silenced(std::deque<item_in_making>& making, uint64_t generation)
{
    size_t before = making.size();
    for (item_in_making& m : making)
        if (m.item.generation != generation)
            engine_discard(m.engine);
    std::erase_if(making, [&](const item_in_making& m) { return m.item.generation != generation; });
    return making.size() != before;
}

// The item's sound; for words, whether the engine failed to give it (could not
// be started, failed, was too slow or wrote too much) in lost.
std::vector<int16_t> sound_of(item_in_making& m, bool& lost)
{
    std::vector<int16_t> samples;
    lost = false;
    switch (m.item.kind) {
    case voice_item::words:
        lost = engine_end(m.engine, samples) != engine_result::sound;
        if (!samples.empty())
            add_silence(samples, rest_at_user_rate(m.item.rest_ms));
        break;
    case voice_item::rest:
        add_silence(samples, rest_at_user_rate(m.item.rest_ms));
        break;
    case voice_item::cue:
        samples = cue_samples(m.item.cue_kind);
        add_silence(samples, rest_at_user_rate(rest_after_cue_ms));
        break;
    }
    return samples;
}

// Waits for the next item's engine to write, or for more work; false once
// there is no more to wait for: the engine has written all, or has been given
// up on for taking too long or writing too much, or there is none.
bool follow_engine(item_in_making& m)
{
    if (m.deadline.at == no_deadline)
        engine_deadline_start(m.deadline, int64_t{engine_bound_ms} * 1'000'000);
    bool writing = engine_follow(m.engine, m.deadline, work_event);
    eventfd_t ignored;
    eventfd_read(work_event, &ignored);
    return writing;
}

void work()
{
    voice_state& v = shared();
    std::deque<item_in_making> making;
    cores = usable_cores();
    at_once = std::min(cores, most_engines_at_work);
    keep_spare(making);
    bool ended_one = false;  // an engine has ended since the engines were last started
    for (;;) {
        size_t taken = making.size();
        uint64_t generation;
        {
            std::lock_guard<std::mutex> hold(v.lock);
            if (v.stopping)
                break;
            while (making.size() < static_cast<size_t>(at_once) && !v.items.empty()) {
                making.emplace_back();
                making.back().item = std::move(v.items.front());
                v.items.pop_front();
            }
            v.making = !making.empty();
            generation = v.generation;
        }
        // What a silence dropped is ended here, by the worker that started it.
        if (drop_silenced(making, generation)) {
            ended_one = true;
            {
                std::lock_guard<std::mutex> hold(v.lock);
                v.making = !making.empty() || !v.items.empty();
            }
            wake_event(voice_event);
        }
        if (taken < making.size() || ended_one)
            start_engines(making);
        ended_one = false;
        if (making.empty()) {
            wait_for_event(work_event, no_deadline);
            continue;
        }
        item_in_making& next = making.front();
        if (next.item.kind == voice_item::words && !next.started) {
            // No engine is at work before it, and it still has none: the spare
            // gives up what it holds for one more try.
            engine_discard(spare);
            start_making(next);
        }
        if (follow_engine(next))
            continue;
        bool lost = false;
        std::vector<int16_t> samples = sound_of(next, lost);
        ended_one = true;
        {
            std::lock_guard<std::mutex> hold(v.lock);
            // A silence ends the engines of what it drops: those are not lost.
            if (!v.stopping && next.item.generation == v.generation) {
                if (lost)
                    ++v.sentences_skipped;
                if (!samples.empty()) {
                    audio_play_clip(samples.data(), samples.size());
                    ++v.clips_queued;
                }
                if (next.item.kind == voice_item::words && next.item.sentence != 0)
                    v.sentence_marks.emplace_back(next.item.sentence, v.clips_queued);
                v.item_marks.emplace_back(next.item.serial, v.clips_queued);
            }
            making.pop_front();
            v.making = !making.empty() || !v.items.empty();
        }
        wake_event(voice_event);
    }
    for (item_in_making& m : making)
        engine_discard(m.engine);
    engine_discard(spare);
}

// With lock held: drops from unheard the items heard to their end, as every
// look at how far the voice has got does, so that it holds only what a pause
// may have to say again.
void forget_heard_locked(voice_state& v)
{
    uint64_t played = v.clips_queued - audio_clips_pending();
    uint64_t heard = 0;
    while (!v.item_marks.empty() && v.item_marks.front().second <= played) {
        heard = v.item_marks.front().first;
        v.item_marks.pop_front();
    }
    while (!v.unheard.empty() && v.unheard.front().serial <= heard)
        v.unheard.pop_front();
}

// With lock held: how many sentences have been heard to their end.
uint64_t heard_locked(voice_state& v)
{
    forget_heard_locked(v);
    uint64_t played = v.clips_queued - audio_clips_pending();
    while (!v.sentence_marks.empty() && v.sentence_marks.front().second <= played) {
        v.sentences_heard = v.sentence_marks.front().first;
        v.sentence_marks.pop_front();
    }
    return v.sentences_heard;
}

bool caught_up_locked(voice_state& v)
{
    forget_heard_locked(v);
    return v.items.empty() && !v.making && audio_clips_pending() == 0;
}

// The worker starts with the first thing to say, so that a start-up that ends
// early leaves no thread behind. Signals go to the program's thread, whose
// waits act on them.
void start_worker()
{
    sigset_t all;
    sigset_t before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    worker = new std::thread(work);
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

void queue_item(voice_item item)
{
    if (worker == nullptr)
        start_worker();
    if (item.serial == 0)
        item.serial = ++items_queued;
    voice_state& v = shared();
    {
        std::lock_guard<std::mutex> hold(v.lock);
        item.generation = v.generation;
        v.unheard.push_back(item);
        v.items.push_back(std::move(item));
    }
    wake_event(work_event);
}

// Each piece goes to the engine as what it will say: a piece with nothing to
// say is no sentence and starts no engine, and one that says more than the
// engine can make within its bound goes in several lines, the sentence heard
// once its last line is.
void hand_over_pieces()
{
    for (voice_piece& p : pieces) {
        if (p.paragraph_pause) {
            voice_item item;
            item.kind = voice_item::rest;
            item.rest_ms = paragraph_rest_ms;
            queue_item(std::move(item));
            continue;
        }
        std::vector<std::string> lines = engine_lines(spoken_text(utf8_of_cp932(p.text)));
        for (size_t i = 0; i < lines.size(); ++i) {
            voice_item item;
            item.kind = voice_item::words;
            item.text = std::move(lines[i]);
            bool last = i + 1 == lines.size();
            item.rest_ms = last ? rest_after_ms(p.end) : rest_after_comma_ms;
            item.sentence = last ? ++sentences_shown : 0;
            queue_item(std::move(item));
        }
    }
    pieces.clear();
}

// An Escape typed while the text is read ends the run as the program ends it
// (status 1, nothing more shown); the voice falls silent first.
[[noreturn]] void end_for_escape()
{
    voice_silence();
    reading_ended = true;
    end_as_program();
}

int64_t calendar_ns()
{
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// A Space typed while the text is read: the voice falls silent and the display
// waits with it, until Space again, when the voice begins again at the start of
// the sentence it was on. Other keys are taken and dropped meanwhile; Escape
// ends the run.
void hold_reading()
{
    voice_state& v = shared();
    std::deque<voice_item> again;
    uint64_t heard;
    {
        std::lock_guard<std::mutex> hold(v.lock);
        heard = heard_locked(v);
        again = v.unheard;
    }
    voice_silence();
    int64_t held_from = calendar_ns();
    for (int key = keyboard_read_key(); key != key_space; key = keyboard_read_key())
        if (key == key_escape)
            end_for_escape();
    held_ns += std::max<int64_t>(calendar_ns() - held_from, 0);
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.sentences_heard = heard;
    }
    for (voice_item& item : again)
        queue_item(std::move(item));
}

// Blocks until the voice has moved on (the worker or the audio output wrote the
// event), a key is typed, or a signal arrives; ending signals end the program.
void wait_for_voice_event()
{
    pollfd fds[2] = {{voice_event, POLLIN, 0}, {keyboard_wait_fd(), POLLIN, 0}};
    if (wait_for(fds, 2, no_deadline) == woke::signal)
        view_after_continue_or_resize();
}

// Waits until ready says so (true), or until answered says that the keys typed
// answer the wait (false); an Escape typed meanwhile ends the run.
template <typename condition, typename key_check>
bool wait_for_voice(condition ready, key_check answered)
{
    voice_state& v = shared();
    for (;;) {
        eventfd_t ignored;
        eventfd_read(voice_event, &ignored);
        {
            std::lock_guard<std::mutex> hold(v.lock);
            if (ready(v))
                return true;
        }
        if (keyboard_escape_waiting())
            end_for_escape();
        if (answered())
            return false;
        wait_for_voice_event();
    }
}

// The same while the text is read: a Space typed meanwhile holds the reading.
template <typename condition>
void wait_for_voice(condition ready)
{
    wait_for_voice(ready, [] {
        if (keyboard_take_key(key_space))
            hold_reading();
        return false;
    });
}

}  // namespace

void voice_worker_start(const engine_settings& settings)
{
    engine = settings;
    voice_event = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    work_event = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    audio_signal_clips_to(voice_event);
}

void voice_stream_bytes(const byte* bytes, size_t count)
{
    if (reading_ended)
        return;
    for (size_t i = 0; i < count; ++i) {
        bool starts = splitter_feed(splitter, bytes[i], pieces);
        hand_over_pieces();
        // The start screen is shown whole at once.
        if (!starts || on_start_screen)
            continue;
        // The sentence now beginning may be shown while the one before it is
        // heard, not while the one before that still is.
        uint64_t shown = sentences_shown;
        wait_for_voice([&](voice_state& v) { return heard_locked(v) + 1 >= shown; });
    }
}

void voice_catch_up()
{
    if (reading_ended)
        return;
    splitter_flush(splitter, pieces);
    hand_over_pieces();
    wait_for_voice([](voice_state& v) { return caught_up_locked(v); });
}

void voice_catch_up_to_draw()
{
    if (!on_start_screen)
        voice_catch_up();
}

int voice_read_key()
{
    on_start_screen = false;
    if (reading_ended)
        return keyboard_read_key();
    splitter_flush(splitter, pieces);
    hand_over_pieces();
    // The first key typed is taken as soon as it comes, so that Return can stop
    // the voice; any other stays taken until the voice has said everything, as
    // it would have stayed queued.
    int key = -1;
    bool heard_all = wait_for_voice([](voice_state& v) { return caught_up_locked(v); },
                                    [&] {
                                        if (key < 0 && keyboard_key_waiting())
                                            key = keyboard_read_key();
                                        // An Escape the check cannot see: one after
                                        // a late answer to the cursor query, which
                                        // the key read skips.
                                        if (key == key_escape)
                                            end_for_escape();
                                        return key == key_return;
                                    });
    if (!heard_all)
        voice_silence();
    return key >= 0 ? key : keyboard_read_key();
}

void voice_hear_device_byte(byte b)
{
    paragraph_cue cue = read_frame_byte(frames, b);
    if (cue == paragraph_cue::none || !voice_on || reading_ended)
        return;
    voice_item item;
    item.kind = voice_item::cue;
    item.cue_kind = cue;
    queue_item(std::move(item));
}

void voice_silence()
{
    voice_state& v = shared();
    {
        std::lock_guard<std::mutex> hold(v.lock);
        ++v.generation;
        v.items.clear();
        v.sentence_marks.clear();
        v.sentences_heard = sentences_shown;
        v.unheard.clear();
        v.item_marks.clear();
        audio_clear_clips();
    }
    // The worker ends the engines of what was dropped as soon as it wakes.
    wake_event(work_event);
}

void voice_shutdown()
{
    if (worker == nullptr)
        return;
    voice_silence();
    voice_state& v = shared();
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.stopping = true;
    }
    wake_event(work_event);
    worker->join();
    delete worker;
    worker = nullptr;
    uint64_t skipped;
    {
        std::lock_guard<std::mutex> hold(v.lock);
        skipped = v.sentences_skipped;
    }
    if (skipped == 0)
        return;
    // Said once, at the end, so that the reading itself is not broken up.
    std::string notice = "velkorn: the speech engine gave no sound for " + std::to_string(skipped)
        + (skipped == 1 ? " sentence, which was" : " sentences, which were")
        + " skipped (it could not be started, failed, took over " + std::to_string(engine_bound_ms / 1000)
        + " s, or wrote far more than a sentence's sound).";
    std::string shortage = shortage_named(engine_start_shortage());
    if (!shortage.empty())
        notice += " Engines could not be started: " + shortage + ".";
    notice += "\n";
    // Never waited for: a full or lost error stream must not hold up the end.
    int error = 0;
    write_what_is_taken(STDERR_FILENO, notice.data(), notice.size(), error);
}

int64_t voice_held_ns()
{
    return held_ns;
}
