// The user's own pronunciations, as screen readers keep them: a plain file,
// $XDG_CONFIG_HOME/velkorn/words (~/.config/velkorn/words when unset), one
// word, a tab and how it is said a line; a line that begins with # is a note.
// They come before every dictionary.
#pragma once

#include <string>

// The file's path, "" when neither XDG_CONFIG_HOME nor HOME says where it is.
std::string user_words_path();

// Reads the file; a missing or unreadable file is no words. Lines without a
// tab, or with nothing on one side of it, are passed over.
void user_words_load(const std::string& path);

// How the user says the word: the reading for it as written, else for the
// word in any case; "" when the file has neither.
std::string user_word_reading(const std::string& word);
