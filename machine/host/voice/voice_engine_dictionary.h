// The engine's own dictionary, looked into directly: a Latin word it lists is
// said with the engine's own reading, and one it lists only in another case
// (linux, LINUX for Linux) is found too.
#pragma once

#include <string>

// Opens the dictionary of that directory (MeCab's format, as the engine
// reads it); false when it cannot be opened, and every word is then unknown.
bool engine_dictionary_open(const std::string& directory);

// The engine's katakana reading (UTF-8) of one ASCII word exactly as written,
// when its dictionary lists the whole word as one entry; "" otherwise (a word
// the engine would cut in pieces, non → n + on, is not listed).
std::string engine_dictionary_reading(const std::string& word);
