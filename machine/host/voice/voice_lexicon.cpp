// The lexicon behind the voice: loaded once, on a thread of its own, then read
// by any thread without a lock, since it does not change once it is published.
#include "machine/host/voice/voice_lexicon.h"

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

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
std::mutex ready_lock;
std::condition_variable ready_signal;

void load()
{
    load_lexicon(lexicon_cache_file(), edict_path, cmu_dictionary_path, the_table());
    malloc_trim(0);  // what building took goes back to the system
    {
        std::lock_guard<std::mutex> hold(ready_lock);
        loaded.store(true, std::memory_order_release);
    }
    ready_signal.notify_all();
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
    std::call_once(started, [] { std::thread(load).detach(); });
}

bool lexicon_ready()
{
    return loaded.load(std::memory_order_acquire);
}

bool lexicon_wait_ready(int ms)
{
    std::unique_lock<std::mutex> hold(ready_lock);
    return ready_signal.wait_for(hold, std::chrono::milliseconds(ms), [] { return lexicon_ready(); });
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
