/*
 * Keeps the user's words in two tables, keyed by the spelling as written and by its ASCII lower
 * case. A load refills both under one lock that lookups also take, so a lookup waits for a running
 * load and never sees half a table.
 */
#include "machine/host/voice/voice_user_words.h"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <unordered_map>

#include "machine/host/voice/word_text.h"

namespace {

std::mutex words_lock;
std::unordered_map<std::string, std::string> as_written;
std::unordered_map<std::string, std::string> any_case;

}  // namespace

std::string user_words_path()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // A relative XDG path is to be ignored, as the base directory rules say.
    if (config != nullptr && config[0] == '/')
        return std::string(config) + "/velkorn/words";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] != '\0')
        return std::string(home) + "/.config/velkorn/words";
    return {};
}

void user_words_load(const std::string& path)
{
    std::lock_guard<std::mutex> hold(words_lock);
    // Emptied before the path is checked, so an empty path or a file that fails to open also drops
    // the earlier words.
    as_written.clear();
    any_case.clear();
    if (path.empty())
        return;
    std::ifstream file(path);
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string word = trimmed(line.substr(0, tab));
        std::string reading = trimmed(line.substr(tab + 1));
        if (word.empty() || reading.empty())
            continue;
        // emplace keeps a key's first entry: with US, then us in the file, as_written holds both,
        // but any_case holds only the reading of US, which Us then gets.
        as_written.emplace(word, reading);
        any_case.emplace(ascii_lower_case(word), reading);
    }
}

std::string user_word_reading(const std::string& word)
{
    std::lock_guard<std::mutex> hold(words_lock);
    auto exact = as_written.find(word);
    if (exact != as_written.end())
        return exact->second;
    auto folded = any_case.find(ascii_lower_case(word));
    return folded == any_case.end() ? std::string() : folded->second;
}
