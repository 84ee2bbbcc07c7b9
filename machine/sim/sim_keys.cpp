// The scripted keyboard: key codes queued by the test, each typed at a virtual time.
#include <deque>

#include "machine/sim/sim_state.h"

namespace {

struct typed_key {
    uint64_t ms;  // when it is typed
    int code;
};
std::deque<typed_key> keys;  // in the order they are typed

void queue(uint64_t ms, int code)
{
    auto at = keys.end();
    while (at != keys.begin() && (at - 1)->ms > ms)
        --at;
    keys.insert(at, typed_key{ms, code & 0xFF});
}

}  // namespace

void sim_reset_keys()
{
    keys.clear();
}

void sim_type(std::string_view codes)
{
    for (char c : codes)
        queue(sim_now_ms(), static_cast<byte>(c));
}

void sim_type_at(uint64_t ms, int code)
{
    queue(ms, code);
}

size_t sim_keys_left()
{
    return keys.size();
}

int read_key()
{
    if (keys.empty())
        sim_fail("read_key with no key left");
    typed_key key = keys.front();
    keys.pop_front();
    if (key.ms > sim_now_ms())
        sim_advance(key.ms - sim_now_ms());
    sim_count_event(sim_key_reads);
    return key.code;
}

bool key_waiting()
{
    return !keys.empty() && keys.front().ms <= sim_now_ms();
}
