#include "tests/host/wav_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace {

uint32_t little_endian(const unsigned char* p, int bytes)
{
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = value << 8 | p[i];
    return value;
}

// Samples quieter than this share of the loudest are silence.
constexpr int quiet_share = 16;
// Silence shorter than this (in samples at 48 kHz, scaled) does not end a run.
constexpr double shortest_gap_ms = 1.0;
// Neighbouring half-cycles of one tone differ by less than this share.
constexpr double same_pitch = 0.04;

struct half_cycles {
    std::vector<double> crossings;  // in samples, interpolated
};

struct pitch_group {
    size_t first;  // first crossing
    size_t last;   // last crossing (the group's half-cycles lie between them)
    double origin = 0;  // fitted: crossing k at origin + k * half_length
    double half_length = 0;
};

std::vector<double> find_crossings(const std::vector<int16_t>& x, size_t start, size_t end)
{
    std::vector<double> crossings;
    for (size_t i = start; i + 1 < end; ++i) {
        if ((x[i] < 0) == (x[i + 1] < 0))
            continue;
        double a = x[i];
        double b = x[i + 1];
        crossings.push_back(static_cast<double>(i) + a / (a - b));
    }
    return crossings;
}

// Groups consecutive half-cycles of one pitch.
std::vector<pitch_group> group_by_pitch(const std::vector<double>& c)
{
    std::vector<pitch_group> groups;
    size_t first = 0;
    double sum = 0;
    for (size_t k = 0; k + 1 < c.size(); ++k) {
        double h = c[k + 1] - c[k];
        size_t count = k - first;
        if (count > 0 && std::abs(h - sum / count) > same_pitch * sum / count) {
            groups.push_back({first, k});
            first = k;
            sum = 0;
        }
        sum += h;
    }
    if (c.size() >= 2)
        groups.push_back({first, c.size() - 1});
    return groups;
}

// Least-squares line through the group's crossings, leaving out its end ones
// (which may belong to a half-cycle shared with the next tone) when it has
// enough.
void fit_group(const std::vector<double>& c, pitch_group& g)
{
    size_t from = g.first;
    size_t to = g.last;
    if (to - from >= 4) {
        ++from;
        --to;
    }
    double n = static_cast<double>(to - from + 1);
    double sk = 0, sc = 0, skk = 0, skc = 0;
    for (size_t k = from; k <= to; ++k) {
        double kd = static_cast<double>(k);
        sk += kd;
        sc += c[k];
        skk += kd * kd;
        skc += kd * c[k];
    }
    double denominator = n * skk - sk * sk;
    g.half_length = denominator != 0 ? (n * skc - sk * sc) / denominator : 0;
    g.origin = (sc - g.half_length * sk) / n;
}

// Whether half-cycle length h can belong where tone a meets tone b: a wave that
// changes pitch without a break has its mixed half-cycle between the two.
bool fits_between(double h, const pitch_group& a, const pitch_group& b)
{
    double low = std::min(a.half_length, b.half_length) * (1 - same_pitch);
    double high = std::max(a.half_length, b.half_length) * (1 + same_pitch);
    return h >= low && h <= high;
}

int count_irregular(const std::vector<double>& c, const std::vector<pitch_group>& all,
                    const std::vector<pitch_group>& tones)
{
    int irregular = 0;
    // Inside a tone, its half-cycles keep its pitch; the ones at its edges, and
    // any between two tones, lie between the two pitches.
    for (size_t t = 0; t < tones.size(); ++t) {
        const pitch_group& g = tones[t];
        for (size_t k = g.first; k < g.last; ++k) {
            double h = c[k + 1] - c[k];
            bool ok = std::abs(h - g.half_length) <= same_pitch * g.half_length;
            if (k == g.first && t > 0)
                ok = fits_between(h, tones[t - 1], g);
            if (k + 1 == g.last && t + 1 < tones.size())
                ok = fits_between(h, g, tones[t + 1]);
            irregular += ok ? 0 : 1;
        }
    }
    for (const pitch_group& g : all) {
        if (g.last - g.first > 2)
            continue;
        // The tones before and after this short group (the same one at a run's ends).
        size_t next = 0;
        while (next < tones.size() && tones[next].first < g.last)
            ++next;
        const pitch_group& before = tones[next > 0 ? next - 1 : 0];
        const pitch_group& after = tones[next < tones.size() ? next : tones.size() - 1];
        for (size_t k = g.first; k < g.last; ++k)
            irregular += fits_between(c[k + 1] - c[k], before, after) ? 0 : 1;
    }
    return irregular;
}

sound_run analyse_run(const wav_sound& sound, size_t start, size_t end)
{
    double ms_per_sample = 1000.0 / sound.rate;
    sound_run run{start * ms_per_sample, end * ms_per_sample, {}, 0};
    std::vector<double> c = find_crossings(sound.samples, start, end);
    std::vector<pitch_group> all = group_by_pitch(c);
    // Groups of one or two half-cycles are where the pitch changed mid-cycle.
    std::vector<pitch_group> tones;
    for (pitch_group g : all) {
        if (g.last - g.first <= 2)
            continue;
        fit_group(c, g);
        tones.push_back(g);
    }
    if (tones.empty()) {
        run.tones.push_back({run.start_ms, run.end_ms, 0});
        return run;
    }
    double begin = static_cast<double>(start);
    for (size_t t = 0; t < tones.size(); ++t) {
        double finish = static_cast<double>(end);
        if (t + 1 < tones.size()) {
            // Where crossing number k of the one tone and of the next fall
            // together: their cycles meet there.
            const pitch_group& a = tones[t];
            const pitch_group& b = tones[t + 1];
            double meet = (a.origin * b.half_length - b.origin * a.half_length)
                / (b.half_length - a.half_length);
            finish = std::clamp(meet, c[a.last] - a.half_length, c[b.first] + b.half_length);
        }
        run.tones.push_back({begin * ms_per_sample, finish * ms_per_sample,
                             sound.rate / (2 * tones[t].half_length)});
        begin = finish;
    }
    run.irregular_half_cycles = count_irregular(c, all, tones);
    return run;
}

}  // namespace

bool read_wav(const std::string& path, wav_sound& sound)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0
        || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    bool format_ok = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const unsigned char* chunk = bytes.data() + at;
        size_t size = little_endian(chunk + 4, 4);
        size_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16 && body + 16 <= bytes.size()) {
            const unsigned char* f = bytes.data() + body;
            format_ok = little_endian(f, 2) == 1 && little_endian(f + 2, 2) == 1
                && little_endian(f + 14, 2) == 16;
            sound.rate = static_cast<int>(little_endian(f + 4, 4));
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!format_ok || sound.rate <= 0)
                return false;
            size = std::min(size, bytes.size() - body) / 2;
            sound.samples.resize(size);
            for (size_t i = 0; i < size; ++i)
                sound.samples[i] = static_cast<int16_t>(little_endian(bytes.data() + body + 2 * i, 2));
            return true;
        }
        at = body + size + (size & 1);
    }
    return false;
}

std::vector<sound_run> find_sound_runs(const wav_sound& sound)
{
    const std::vector<int16_t>& x = sound.samples;
    int peak = 0;
    for (int16_t v : x)
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    int threshold = std::max(peak / quiet_share, 1);
    size_t shortest_gap = static_cast<size_t>(std::lround(shortest_gap_ms * sound.rate / 1000));
    std::vector<sound_run> runs;
    size_t i = 0;
    while (i < x.size()) {
        if (std::abs(static_cast<int>(x[i])) < threshold) {
            ++i;
            continue;
        }
        size_t start = i;
        size_t end = i + 1;  // one past the last loud sample
        for (; i < x.size() && i < end + shortest_gap; ++i)
            if (std::abs(static_cast<int>(x[i])) >= threshold)
                end = i + 1;
        runs.push_back(analyse_run(sound, start, end));
    }
    return runs;
}
