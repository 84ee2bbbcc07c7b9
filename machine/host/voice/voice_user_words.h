// The user's own pronunciations, as screen readers keep them: a plain file,
// $XDG_CONFIG_HOME/velkorn/words (~/.config/velkorn/words when unset), one
// word, a tab and how it is said in kana a line; a line that begins with # is a
// note. They come before every dictionary.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The most the file may hold, and a line of it: past them it was never meant
// as a list of words (/dev/zero, a log linked there by mistake).
constexpr size_t user_words_most_bytes = 1 << 20;
constexpr size_t user_words_longest_line = 1024;

// The file's path, "" when neither XDG_CONFIG_HOME nor HOME says where it is.
std::string user_words_path();

// Reads the file and gives what the user is to be told of it, a sentence
// each (none when all was taken, or there is no file). Only a regular file is
// read, opened so that nothing can hold the start up; one that cannot be read,
// or is past the bound, is no words, and said so. A line without a tab, or with
// nothing on one side of it, is passed over; a line whose reading is not kana
// (hiragana, katakana and the long-vowel mark) or that is too long is refused,
// and its number said.
std::vector<std::string> user_words_load(const std::string& path);

// The words of a file's text, as user_words_load takes them from the file.
std::vector<std::string> user_words_take(const std::string& path, const std::string& text);

// How the user says the word: the reading for it as written, else for the
// word in any case; "" when the file has neither.
std::string user_word_reading(const std::string& word);
