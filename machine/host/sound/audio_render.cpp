// The render thread: turns the queued beeper events and clips into the device's
// stream, period by period.
//
// Each frame of the stream stands for one moment of CLOCK_MONOTONIC. A period is
// rendered only once the moment of its last frame has passed (plus a guard), so
// every beeper event in it is known and lands on the frame of its own time stamp:
// tones are as long in the sound as they were in the program. Rendering waits for
// that moment on the clock, which is also what paces a device that takes all it
// is given at once. While nothing sounds for a while the thread stops the device
// and sleeps until the next event or clip.
#include <time.h>

#include <algorithm>
#include <optional>

#include "machine/host/sound/audio.h"
#include "machine/host/sound/sound_file.h"

namespace {

// Which moment each frame stands for: frame anchor_frame stands for anchor_ns.
struct stream_clock {
    int64_t anchor_ns = 0;
    int64_t anchor_frame = 0;
};

int64_t frame_time(const stream_clock& clock, int64_t frame)
{
    int64_t n = frame - clock.anchor_frame;
    return clock.anchor_ns + n / sample_rate * ns_per_second
        + n % sample_rate * ns_per_second / sample_rate;
}

// The first frame that stands for at_ns or a later moment.
int64_t frame_at(const stream_clock& clock, int64_t at_ns)
{
    int64_t d = at_ns - clock.anchor_ns;
    if (d <= 0)
        return clock.anchor_frame + d * sample_rate / ns_per_second;
    return clock.anchor_frame + d / ns_per_second * sample_rate
        + (d % ns_per_second * sample_rate + ns_per_second - 1) / ns_per_second;
}

struct render_state {
    stream_clock clock;
    int64_t next_frame = 0;        // the first frame of the next period
    bool active = false;           // the device is running and the loop is rendering
    int64_t last_sound_frame = 0;  // the end of the last period that held any sound
    long reference_delay = -1;     // the device's queue after a write, when the stream began
    beeper_wave wave;
    size_t period = 0;
    std::vector<beeper_event> events;       // those that fall into this period
    std::optional<beeper_event> following;  // the first one after them, if known
    std::vector<int32_t> mix;
    std::vector<int16_t> out;
};

// What a period took from the queues.
struct period_take {
    bool clip_sound = false;   // clip samples were mixed in
    bool clips_popped = false;
    bool more_events = false;  // events wait for later periods
    bool clips_left = false;
    bool stopping = false;
};

// The moment the first frame of a period due now stands for.
int64_t present_start_ns(const render_state& s)
{
    int64_t period_ns = static_cast<int64_t>(s.period) * ns_per_second / sample_rate;
    return monotonic_ns() - render_guard_ns - period_ns;
}

// Sleeps while nothing is to be heard; false when the thread is to end instead.
bool wait_for_sound(render_state& s)
{
    audio_queues& q = audio_shared();
    std::unique_lock<std::mutex> hold(q.lock);
    while (!q.stopping && (audio_silenced.load() || (q.events.empty() && q.clips.empty()))) {
        hold.unlock();
        wait_for_event(q.render_wake, no_deadline);
        hold.lock();
    }
    if (q.stopping)
        return false;
    // The device starts with a cushion of half its buffer, so that a late wake
    // of this thread does not run it dry. The cushion is the stream itself: its
    // first frames stand for moments that far back and are due at once, so a
    // clip is heard from the first frame written instead of after a cushion of
    // silence, while a tone keeps the same delay behind its call. When the
    // thread woke late, the stream starts at the oldest event instead, so that
    // none of it is cut short.
    int64_t cushion_ns = static_cast<int64_t>(device_buffer_frames() / 2) * ns_per_second / sample_rate;
    int64_t start_ns = present_start_ns(s) - cushion_ns;
    if (!q.events.empty())
        start_ns = std::min(start_ns, q.events.front().at_ns);
    hold.unlock();

    s.clock = {start_ns, 0};
    s.next_frame = 0;
    s.last_sound_frame = 0;
    s.reference_delay = -1;
    s.wave = {};
    s.active = true;
    device_begin();
    return true;
}

// The program's thread woke late from a wait whose deadline falls in this period
// (a busy machine): its next beeper call belongs to that deadline, so the period
// waits for it while the device can wait. One that takes its sound at once (the
// null and file plugins) can until longest_late_wake_ns after the deadline; one
// that plays, while it has more than a period queued, so it never runs dry.
void wait_for_late_program(const render_state& s, int64_t period_end_ns)
{
    int64_t deadline = program_deadline.load();
    if (deadline == 0 || deadline > period_end_ns)
        return;
    long queued = device_delay_frames();
    if (queued < 0)
        return;
    int64_t give_up = deadline + longest_late_wake_ns;
    if (queued > 0) {
        int64_t spare_ns = (queued - static_cast<long>(s.period)) * ns_per_second / sample_rate;
        give_up = std::min(give_up, monotonic_ns() + spare_ns);
    }
    constexpr int64_t look_every_ns = 500'000;
    for (int64_t now = monotonic_ns(); program_deadline.load() == deadline && now < give_up; now = monotonic_ns())
        poll_until(nullptr, 0, std::min(give_up, now + look_every_ns));
}

// Moves this period's events out of the queue and mixes in its clip samples.
period_take take_period(render_state& s)
{
    audio_queues& q = audio_shared();
    int64_t end_frame = s.next_frame + static_cast<int64_t>(s.period);
    period_take take;
    std::lock_guard<std::mutex> hold(q.lock);
    s.events.clear();
    while (!q.events.empty() && frame_at(s.clock, q.events.front().at_ns) < end_frame) {
        s.events.push_back(q.events.front());
        q.events.pop_front();
    }
    s.following.reset();
    if (!q.events.empty())
        s.following = q.events.front();
    take.clip_sound = clips_mix_locked(q, s.mix.data(), s.period);
    take.clips_popped = q.clips_popped;
    q.clips_popped = false;
    take.more_events = !q.events.empty();
    take.clips_left = !q.clips.empty();
    take.stopping = q.stopping;
    return take;
}

// An on followed at once by an off is a reset, no tone: the PC-98's speaker does
// not sound for it either.
bool is_reset(const render_state& s, size_t i)
{
    const beeper_event& event = s.events[i];
    const beeper_event* next = i + 1 < s.events.size() ? &s.events[i + 1]
        : s.following ? &*s.following : nullptr;
    return event.on && next != nullptr && !next->on && next->at_ns - event.at_ns < shortest_tone_ns;
}

// Renders the beeper over the period, each event at its own frame; true when the
// beeper sounded in any of it.
bool render_beeper(render_state& s)
{
    int64_t done = s.next_frame;
    int64_t end = s.next_frame + static_cast<int64_t>(s.period);
    bool sounded = false;
    auto render_to = [&](int64_t frame) {
        if (frame <= done)
            return;
        sounded = sounded || s.wave.sounding;
        beeper_render(s.wave, s.mix.data() + (done - s.next_frame), static_cast<size_t>(frame - done));
        done = frame;
    };
    for (size_t i = 0; i < s.events.size(); ++i) {
        render_to(std::clamp(frame_at(s.clock, s.events[i].at_ns), done, end));
        if (!is_reset(s, i))
            beeper_apply(s.wave, s.events[i]);
    }
    render_to(end);
    return sounded;
}

void write_period(render_state& s)
{
    for (size_t i = 0; i < s.period; ++i)
        s.out[i] = static_cast<int16_t>(std::clamp<int32_t>(s.mix[i], INT16_MIN, INT16_MAX));
    device_write(s.out.data(), s.period);
    sound_file_write(s.out.data(), s.period, frame_time(s.clock, s.next_frame));
    s.next_frame += static_cast<int64_t>(s.period);
}

// Tells those waiting for clips how far the device has got with them.
void report_clips(const period_take& take)
{
    if (!take.clips_popped)
        return;
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.clip_tail_writing = false;
    }
    wake_clip_waiters();
}

// The device's clock and CLOCK_MONOTONIC drift apart by a few parts in 100,000,
// which over minutes of sound would run its queue dry or fill it up. While the
// beeper is silent, frames may stand for a moment one sample later or earlier
// without changing any tone, so the queue is kept where it was when the stream
// began. A device that cannot tell its queue, or takes everything at once, is
// paced by the clock alone.
void follow_device_clock(render_state& s)
{
    long delay = device_delay_frames();
    if (delay <= 0)
        return;
    if (s.reference_delay < 0) {
        s.reference_delay = delay;
        return;
    }
    long drift = delay - s.reference_delay;
    long tolerance = static_cast<long>(s.period);
    if (drift > tolerance)
        s.clock.anchor_frame -= 1;  // the queue grows: write later
    else if (drift < -tolerance)
        s.clock.anchor_frame += 1;  // the queue shrinks: write sooner
}

// Applies the events of the span the thread missed without sounding them, and
// lets the next period stand for the present.
void skip_to_present(render_state& s)
{
    audio_queues& q = audio_shared();
    std::lock_guard<std::mutex> hold(q.lock);
    int64_t start_ns = present_start_ns(s);
    while (!q.events.empty() && q.events.front().at_ns < start_ns) {
        beeper_apply(s.wave, q.events.front());
        q.events.pop_front();
    }
    s.clock = {start_ns, s.next_frame};
    s.reference_delay = -1;
}

// A signal asked for silence: drop what is queued and what the device holds.
void fall_silent(render_state& s)
{
    device_stop();
    s.active = false;
    s.wave = {};
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.events.clear();
        clips_clear_locked(q);
    }
    wake_clip_waiters();
}

// Renders periods until the thread is to end; true when the device is then to
// play out what it holds.
bool render_until_stopped(render_state& s)
{
    for (;;) {
        if (!s.active && !wait_for_sound(s))
            return false;
        int64_t end_frame = s.next_frame + static_cast<int64_t>(s.period);
        int64_t due_ns = frame_time(s.clock, end_frame) + render_guard_ns;
        sleep_until_ns(due_ns);
        if (monotonic_ns() - due_ns > longest_backlog_ns)
            skip_to_present(s);
        if (audio_silenced.load()) {
            fall_silent(s);
            continue;
        }
        wait_for_late_program(s, frame_time(s.clock, end_frame));
        std::fill(s.mix.begin(), s.mix.end(), 0);
        period_take take = take_period(s);
        bool had_events = !s.events.empty();
        bool sounded = render_beeper(s) || take.clip_sound || s.wave.sounding;
        write_period(s);
        report_clips(take);
        if (sounded)
            s.last_sound_frame = s.next_frame;
        // audio_shutdown queued an off at its own moment: once that is rendered,
        // everything the program asked for has been heard.
        if (take.stopping && !take.more_events)
            return true;
        bool beeper_quiet = !s.wave.sounding && !had_events && !take.more_events;
        if (beeper_quiet)
            follow_device_clock(s);
        int64_t quiet_ns = frame_time(s.clock, s.next_frame) - frame_time(s.clock, s.last_sound_frame);
        if (beeper_quiet && !take.clips_left && quiet_ns >= idle_after_ns) {
            device_stop();  // it holds nothing but silence
            s.active = false;
        }
    }
}

}  // namespace

// Sleeps for what is left, again and again until the clock says so: an absolute
// sleep is what this means, but a clock shifter (libfaketime, in the tests of a
// time-up) fails those at once, and then the thread would spin. No one sleep is
// longer than a slice: when the shifter's clock steps back (its file read at a
// bad moment), the thread looks again soon instead of sleeping out the step.
void sleep_until_ns(int64_t at_ns)
{
    constexpr int64_t longest_slice_ns = 20'000'000;
    for (int64_t left = at_ns - monotonic_ns(); left > 0; left = at_ns - monotonic_ns()) {
        poll_until(nullptr, 0, monotonic_ns() + std::min(left, longest_slice_ns));
    }
}


void render_audio()
{
    render_state s;
    s.period = device_period_frames();
    s.mix.resize(s.period);
    s.out.resize(s.period);
    bool play_out = render_until_stopped(s);
    device_close(play_out && !audio_silenced.load());
    audio_queues& q = audio_shared();
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.render_done = true;
    }
    wake_event(q.render_ended);
}
