// The beeper's sound: a square wave, as the PC-98's timer makes it, at the pitch
// its counter can give.
#include <algorithm>
#include <cmath>

#include "machine/host/sound/audio.h"

namespace {

constexpr double phase_turn = 4294967296.0;  // 2^32: one cycle of the phase
// Above this the PC-98's tone would be out of hearing and ours would fold back
// into it.
constexpr double highest_pitch_hz = 20'000.0;

uint32_t phase_step(uint16_t hz)
{
    double pitch = beeper_pitch_hz(hz);
    if (pitch >= highest_pitch_hz)
        return 0;
    return static_cast<uint32_t>(std::lround(pitch / sample_rate * phase_turn));
}

// Smooths a step of the wave over the samples next to it, so the square's
// overtones above half the sample rate do not fold back as a rough buzz
// (polynomial band-limited step); t and dt in cycles.
double step_correction(double t, double dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

double beeper_pitch_hz(uint16_t hz)
{
    // The counter divides by at most 65536 (it takes 0 as that): below its lowest
    // pitch, and for 0 Hz, the nearest it can give is that lowest pitch.
    constexpr uint32_t largest_count = 65536;
    uint32_t count = hz == 0 ? largest_count : std::min(beeper_clock_hz / hz, largest_count);
    return static_cast<double>(beeper_clock_hz) / count;
}

void beeper_apply(beeper_wave& wave, const beeper_event& event)
{
    if (!event.on) {
        wave.sounding = false;
        return;
    }
    wave.hz = event.hz;
    wave.step = phase_step(event.hz);
    if (!wave.sounding) {
        // One step into the cycle: the tone's first sample is already at full height.
        wave.phase = wave.step;
        wave.sounding = true;
    }
}

void beeper_render(beeper_wave& wave, int32_t* mix, size_t frames)
{
    if (!wave.sounding || wave.step == 0)
        return;
    double dt = wave.step / phase_turn;
    for (size_t i = 0; i < frames; ++i) {
        double t = wave.phase / phase_turn;
        double half_turned = t < 0.5 ? t + 0.5 : t - 0.5;
        double value = (t < 0.5 ? 1.0 : -1.0) + step_correction(t, dt)
            - step_correction(half_turned, dt);
        mix[i] += static_cast<int32_t>(std::lround(value * beeper_level));
        wave.phase += wave.step;
    }
}
