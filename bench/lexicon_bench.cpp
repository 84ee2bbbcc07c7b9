// The lexicon of Latin words: how long until it answers, what it costs in
// memory, and how many of a text's Latin words it gives a reading for.
//
//   lexicon_bench start            time to the first answer, in ms, and memory in KiB
//   lexicon_bench cover TEXT...    the share of the texts' Latin words with a reading
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <thread>

#include "machine/host/voice/voice_lexicon.h"

namespace {

long status_kib(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(field, 0) == 0)
            return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

void wait_until_ready()
{
    while (!lexicon_ready())
        std::this_thread::sleep_for(std::chrono::microseconds(200));
}

// Initialisms (all capitals, or no vowel) are read before the lexicon is asked.
bool is_initialism(const std::string& word)
{
    bool capitals = true, vowel = false;
    for (char c : word) {
        capitals = capitals && c >= 'A' && c <= 'Z';
        vowel = vowel || std::string("aeiouyAEIOUY").find(c) != std::string::npos;
    }
    return capitals || !vowel;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "start") {
        long before = status_kib("VmRSS");
        auto start = std::chrono::steady_clock::now();
        lexicon_start();
        wait_until_ready();
        std::string reading = lexicon_reading("package");
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        std::printf("%.2f %ld %ld %ld %s\n", ms, before, status_kib("VmRSS"), status_kib("VmHWM"), reading.c_str());
        return reading.empty();
    }
    if (mode != "cover")
        return 2;
    lexicon_start();
    wait_until_ready();
    std::map<std::string, long> counts;
    std::regex latin("[A-Za-z]{2,}");
    for (int k = 2; k < argc; ++k) {
        std::ifstream in(argv[k]);
        std::string line;
        while (std::getline(in, line))
            for (std::sregex_iterator it(line.begin(), line.end(), latin), end; it != end; ++it)
                ++counts[it->str()];
    }
    long all = 0, read = 0, words = 0, words_read = 0;
    std::multimap<long, std::string, std::greater<>> unread;
    for (const auto& [word, n] : counts) {
        if (is_initialism(word))
            continue;
        std::string reading = lexicon_reading(word);
        all += n;
        ++words;
        if (!reading.empty()) {
            read += n;
            ++words_read;
            std::cout << "read\t" << n << '\t' << word << '\t' << reading << '\n';
        } else {
            unread.emplace(n, word);
        }
    }
    for (const auto& [n, word] : unread)
        std::cout << "unread\t" << n << '\t' << word << '\n';
    std::printf("words that are no initialism: %ld occurrences, %ld with a reading (%.1f %%); %ld distinct, %ld with a "
                "reading (%.1f %%)\n",
                all, read, 100.0 * read / all, words, words_read, 100.0 * words_read / words);
}
