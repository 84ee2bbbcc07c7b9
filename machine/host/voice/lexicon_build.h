// The lexicon made from the two dictionaries: for each Latin word the reading
// a Japanese reader says, edict's loanword where it lists one that sounds like
// the word, else the CMU dictionary's sound in katakana.
#pragma once

#include <string>

// The lexicon as text: one "word\treading\n" line a word, sorted by the word's
// bytes. Words are lower case; a word that edict lists in capitals (ＧＮＵ,
// ＩＴ) has a line for its capitals too, which may differ from the lower
// case's (IT アイティー, it イット). A dictionary that cannot be read is left out.
std::string build_lexicon(const std::string& edict_file, const std::string& cmu_file);

// Whether a loanword reading sounds near enough to the word (in lower case):
// to the CMU dictionary's sound of it when there is one (cmu_reading), else
// to its letters.
bool sounds_like(const std::string& reading, const std::string& word, const std::string& cmu_reading);
