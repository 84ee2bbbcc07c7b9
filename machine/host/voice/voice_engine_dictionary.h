// The engine's own dictionary, looked into directly: a Latin word it lists is
// said with the engine's own reading, and one it lists only in another case
// (linux, LINUX for Linux) is found too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// Opens the dictionary of that directory (MeCab's format, as the engine
// reads it); false when it cannot be opened, and every word is then unknown.
bool engine_dictionary_open(const std::string& directory);

// The engine's katakana reading (UTF-8) of one ASCII word exactly as written,
// when its dictionary lists the whole word as one entry; "" otherwise (a word
// the engine would cut in pieces, non → n + on, is not listed).
std::string engine_dictionary_reading(const std::string& word);

// One word of a text as the engine's dictionary cuts it.
struct dictionary_word {
    size_t from = 0;      // where it begins in the text, in bytes
    size_t length = 0;    // its bytes in the text
    std::string part;     // its part of speech (名詞, 助詞, 記号 ...)
    std::string detail;   // the first refinement of that (一般, 係助詞, 読点 ...)
    std::string form;     // its inflected form (連用形 ...), or ""
    std::string reading;  // its katakana reading, or "" where the dictionary gives none
};

// The words of a text (UTF-8) as the engine's dictionary cuts them, the text's
// ASCII taken as the full-width letters the engine makes of it; empty when the
// dictionary is not open.
std::vector<dictionary_word> engine_dictionary_words(const std::string& text);
