// The user's words file under any bytes, as a file on disk and as its text.
//   - Reading the file takes the same words as reading its text, and says the
//     same (a file past the size bound is no words, said in one sentence).
//   - A reading taken is kana alone: never a control byte, an escape, a Latin
//     letter, a digit or a byte that is not part of a kana's UTF-8.
//   - What the user is told is one line of text each, with no control byte.
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/host/voice/voice_user_words.h"
#include "machine/host/voice/word_text.h"

namespace {

void check(bool holds, int line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "user_words: the check at line %d failed\n", line);
    std::abort();
}

// Kana, by a plain reading of the UTF-8 of U+3041-U+30FE and U+FF66-U+FF9F.
bool kana_alone(const std::string& reading)
{
    if (reading.empty())
        return false;
    for (size_t i = 0; i < reading.size(); i += 3) {
        if (i + 3 > reading.size())
            return false;
        auto b0 = static_cast<unsigned char>(reading[i]);
        auto b1 = static_cast<unsigned char>(reading[i + 1]);
        auto b2 = static_cast<unsigned char>(reading[i + 2]);
        if ((b1 & 0xC0) != 0x80 || (b2 & 0xC0) != 0x80)
            return false;
        unsigned code = (b0 & 0x0Fu) << 12 | (b1 & 0x3Fu) << 6 | (b2 & 0x3Fu);
        if (b0 != 0xE3 && b0 != 0xEF)
            return false;
        if (!((code >= 0x3041 && code <= 0x30FE) || (code >= 0xFF66 && code <= 0xFF9F)))
            return false;
    }
    return true;
}

bool one_clean_line(const std::string& sentence)
{
    for (char c : sentence) {
        auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F)
            return false;
    }
    return !sentence.empty();
}

// The words of the text's lines, as a reader of the file's format finds them.
std::vector<std::string> words_in(const std::string& text)
{
    std::vector<std::string> words;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        from = end + 1;
        size_t tab = line.find('\t');
        if (tab != std::string::npos)
            words.push_back(trimmed(line.substr(0, tab)));
    }
    return words;
}

std::string file_path()
{
    static std::string path = [] {
        char name[] = "/tmp/velkorn-words-fuzz-XXXXXX";
        int fd = mkstemp(name);
        check(fd >= 0);
        close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> words = words_in(text);

    std::vector<std::string> told = user_words_take("/w", text);
    std::vector<std::string> readings;
    for (const std::string& word : words) {
        std::string reading = user_word_reading(word);
        check(reading.empty() || kana_alone(reading));
        readings.push_back(reading);
    }
    for (const std::string& sentence : told)
        check(one_clean_line(sentence));

    std::string path = file_path();
    FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr);
    check(std::fwrite(text.data(), 1, text.size(), file) == text.size());
    std::fclose(file);
    std::vector<std::string> told_of_file = user_words_load(path);
    check(told_of_file.size() == told.size());
    for (size_t i = 0; i < words.size(); ++i)
        check(user_word_reading(words[i]) == readings[i]);
    for (const std::string& sentence : told_of_file)
        check(one_clean_line(sentence));
    return 0;
}
