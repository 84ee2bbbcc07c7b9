// The lexicon behind the voice: loaded once, on a thread of its own, then read
// by any thread without a lock, since it does not change once it is published.
#include "machine/host/voice/voice_lexicon.h"

#include <malloc.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>

#include "machine/host/system/monotonic.h"
#include "machine/host/system/threads.h"
#include "machine/host/system/wake_event.h"
#include "machine/host/voice/lexicon_cmu.h"
#include "machine/host/voice/lexicon_edict.h"
#include "machine/host/voice/lexicon_table.h"
#include "machine/host/voice/word_text.h"

namespace {

// Kept to the program's end: the loading thread is not waited for when the
// program ends, so nothing it uses may be destroyed before.
lexicon_table& the_table()
{
    static lexicon_table* table = new lexicon_table;
    return *table;
}

std::atomic<bool> loaded{false};
std::once_flag started;
// Readable once the lexicon is loaded, and left so: every waiter, now or later,
// sees it through the workers' one wait. -1 before the start.
int ready_fd = -1;

void load()
{
    load_lexicon(lexicon_cache_file(), edict_path, cmu_dictionary_path, the_table());
    malloc_trim(0);  // what building took goes back to the system
    loaded.store(true, std::memory_order_release);
    wake_event(ready_fd);
}

bool is_all_capitals(const std::string& word)
{
    for (char c : word)
        if (c < 'A' || c > 'Z')
            return false;
    return word.size() >= 2;
}

}  // namespace

void lexicon_start()
{
    std::call_once(started, [] {
        ready_fd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        // Signals are the program's thread's to take; the loader is never waited for at the end.
        std::thread* loader = ready_fd >= 0 ? start_thread_taking_no_signals(load) : nullptr;
        if (loader != nullptr)
            loader->detach();
        delete loader;
    });
}

bool lexicon_ready()
{
    return loaded.load(std::memory_order_acquire);
}

bool lexicon_wait_ready(int ms)
{
    if (lexicon_ready())
        return true;
    int64_t deadline = monotonic_ns() + static_cast<int64_t>(ms) * 1'000'000;
    pollfd ready{ready_fd, POLLIN, 0};
    while (!lexicon_ready() && monotonic_ns() < deadline)
        poll_until(&ready, ready_fd >= 0 ? 1 : 0, deadline);
    return lexicon_ready();
}

std::string lexicon_reading_as_written(const std::string& word)
{
    if (!lexicon_ready() || !is_ascii_letters(word))
        return "";
    return table_reading(the_table(), word);
}

std::string lexicon_reading(const std::string& word)
{
    if (!lexicon_ready() || !is_ascii_letters(word))
        return "";
    const lexicon_table& table = the_table();
    if (is_all_capitals(word)) {
        std::string reading = table_reading(table, word);  // IT アイティー, where it is イット
        if (!reading.empty())
            return reading;
    }
    return table_reading(table, ascii_lower_case(word));
}
