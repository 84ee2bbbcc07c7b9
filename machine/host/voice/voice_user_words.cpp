/*
 * Keeps the user's own readings for words and answers what kana a given word is to be read as. A
 * load reads the whole file within a size bound, cuts it into lines of word, tab and reading, and
 * fills two tables: one keyed by the word as written, one by its lower-cased form. Lookups try the
 * first and then the second, under the lock that the filling also takes. What goes wrong comes
 * back as sentences for the user, and a line or file that cannot be used is passed over, not
 * treated as a failure.
 */
#include "machine/host/voice/voice_user_words.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <unordered_map>

#include "machine/host/system/messages.h"
#include "machine/host/voice/word_text.h"

namespace {

// Guards both tables below, which are cleared and filled together.
std::mutex words_lock;
std::unordered_map<std::string, std::string> as_written;
std::unordered_map<std::string, std::string> any_case;

// The next UTF-8 character of text from at, or -1 when the bytes there are none.
long next_character(const std::string& text, size_t& at)
{
    // Past the end this gives 0, which is no continuation byte, so a character cut off by the end
    // of text comes out as -1.
    auto b = [&](size_t i) { return i < text.size() ? static_cast<unsigned char>(text[i]) : 0u; };
    unsigned char lead = b(at);
    if (lead < 0x80)
        return at++, static_cast<long>(lead);
    if (lead < 0xE0 || lead > 0xEF || (b(at + 1) & 0xC0) != 0x80 || (b(at + 2) & 0xC0) != 0x80)
        return -1;  // kana are all three bytes long
    // For example E3 81 82 gives 0x3000 | 0x40 | 0x02 = 0x3042, a hiragana letter.
    long code = (lead & 0x0F) << 12 | (b(at + 1) & 0x3F) << 6 | (b(at + 2) & 0x3F);
    at += 3;
    return code;
}

// Hiragana, katakana (with their iteration marks), the long-vowel mark, and
// half-width katakana: what the engine says as it is written.
bool is_kana(long c)
{
    // The gaps are meant: the middle dot 0x30FB, between the two katakana ranges, is not kana
    // here.
    return (c >= 0x3041 && c <= 0x3096) || c == 0x309D || c == 0x309E || (c >= 0x30A1 && c <= 0x30FA)
        || (c >= 0x30FC && c <= 0x30FE) || (c >= 0xFF66 && c <= 0xFF9F);
}

// True for an empty reading, so the caller has to turn that away first. On -1 the position does
// not move, but -1 is not kana either, so the loop ends there.
bool all_kana(const std::string& reading)
{
    for (size_t at = 0; at < reading.size();)
        if (!is_kana(next_character(reading, at)))
            return false;
    return true;
}

// "line 3", "lines 3 and 7", "lines 3, 7, 9 and 12 more".
std::string lines_named(const std::vector<size_t>& numbers)
{
    constexpr size_t named = 5;
    std::string text = numbers.size() == 1 ? "line " : "lines ";
    size_t shown = std::min(numbers.size(), named);
    for (size_t i = 0; i < shown; ++i) {
        if (i > 0)
            text += i + 1 == shown && numbers.size() <= named ? " and " : ", ";
        text += std::to_string(numbers[i]);
    }
    if (numbers.size() > named)
        text += " and " + std::to_string(numbers.size() - named) + " more";
    return text;
}

std::string kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a regular file";
}

// The file's bytes, or false with the sentence that says why there are none
// ("" when there is simply no file). Opened without blocking, so that a FIFO
// or a device never holds the start up; only a regular file is read.
bool read_words_file(const std::string& path, std::string& text, std::string& why)
{
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        // Kept at once, since later calls may change errno.
        int error = errno;
        // Leaves why empty, by which the caller tells a missing file from one that cannot be read.
        if (error == ENOENT || error == ENOTDIR)
            return false;
        std::string shortage = shortage_named(error);
        why = "cannot be read: " + (shortage.empty() ? std::string(error == EACCES ? "permission denied"
                                                                                   : "it cannot be opened")
                                                     : shortage);
        return false;
    }
    struct stat status {};
    bool regular = fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (!regular) {
        why = "is " + kind_of(status.st_mode) + ", not a file of words";
        close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(status.st_size) > user_words_most_bytes) {
        why = "is larger than " + std::to_string(user_words_most_bytes / 1024) + " KB";
        close(fd);
        return false;
    }
    // It may still grow while it is read: no more than the bound is taken.
    text.resize(user_words_most_bytes + 1);
    size_t have = 0;
    // read may give less than was asked for, so it goes on until the end of the file or a full
    // buffer.
    while (have < text.size()) {
        ssize_t n = read(fd, text.data() + have, text.size() - have);
        if (n > 0) {
            have += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            why = errno == EISDIR ? "is a directory, not a file of words" : "cannot be read";
            close(fd);
            return false;
        }
        break;
    }
    close(fd);
    // The buffer has one byte more than the bound, so a file of just the bound passes and a longer
    // one shows itself by filling that byte.
    if (have > user_words_most_bytes) {
        why = "is larger than " + std::to_string(user_words_most_bytes / 1024) + " KB";
        return false;
    }
    text.resize(have);
    return true;
}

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

std::vector<std::string> user_words_take(const std::string& path, const std::string& text)
{
    // Held from the clearing to the end of the filling, so a lookup on another thread never meets
    // half a table.
    std::lock_guard<std::mutex> hold(words_lock);
    as_written.clear();
    any_case.clear();
    std::vector<size_t> not_kana;
    std::vector<size_t> too_long;
    size_t number = 0;
    for (size_t from = 0; from < text.size();) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(from, end - from);
        // Without a final newline this lands one past the end, which also ends the loop.
        from = end + 1;
        // Counted before any line is skipped, so that the numbers told match the lines of the
        // file.
        ++number;
        if (line.size() > user_words_longest_line) {
            too_long.push_back(number);
            continue;
        }
        if (line.empty() || line[0] == '#')
            continue;
        // Only the first tab divides the line; another one between kana makes the reading not
        // kana.
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string word = trimmed(line.substr(0, tab));
        std::string reading = trimmed(line.substr(tab + 1));
        if (word.empty() || reading.empty())
            continue;
        if (!all_kana(reading)) {
            not_kana.push_back(number);
            continue;
        }
        // emplace keeps an entry that is already there, so the first of several lines for a word
        // wins. In any_case the same holds for words that differ only in case.
        as_written.emplace(word, reading);
        any_case.emplace(ascii_lower_case(word), reading);
    }
    std::vector<std::string> told;
    std::string file = "the words file " + shown_safely(path) + ": ";
    if (!not_kana.empty()) {
        bool one = not_kana.size() == 1;
        told.push_back(file + (one ? "the reading on " : "the readings on ") + lines_named(not_kana)
                       + (one ? " is" : " are") + " not kana (hiragana, katakana and the long-vowel mark alone), so "
                       + (one ? "that line is" : "those lines are") + " passed over.");
    }
    if (!too_long.empty()) {
        bool one = too_long.size() == 1;
        told.push_back(file + lines_named(too_long) + (one ? " is" : " are") + " longer than "
                       + std::to_string(user_words_longest_line) + " bytes, so " + (one ? "it is" : "they are")
                       + " passed over.");
    }
    return told;
}

std::vector<std::string> user_words_load(const std::string& path)
{
    std::string text;
    std::string why;
    if (path.empty() || !read_words_file(path, text, why)) {
        // Empties both tables, so that words from an earlier load do not outlive a file that is
        // gone or cannot be read.
        user_words_take(path, "");
        if (why.empty())
            return {};
        return {"the words file " + shown_safely(path) + " " + why + ", and is passed over."};
    }
    return user_words_take(path, text);
}

// The exact spelling goes first: with lines for "US" and then "us", each gets its own reading,
// while "Us" gets that of "US". An empty result means there is no reading, as empty ones are never
// stored.
std::string user_word_reading(const std::string& word)
{
    std::lock_guard<std::mutex> hold(words_lock);
    auto exact = as_written.find(word);
    if (exact != as_written.end())
        return exact->second;
    auto folded = any_case.find(ascii_lower_case(word));
    return folded == any_case.end() ? std::string() : folded->second;
}
