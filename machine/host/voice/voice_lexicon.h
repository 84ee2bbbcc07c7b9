// How Latin words sound in Japanese, from the dictionaries Debian installs:
// edict's katakana loanwords (package パッケージ) and, for a word no loanword
// is listed for, the CMU pronouncing dictionary's English sound written in
// katakana as Japanese loanwords write it. Both are read only when the voice is
// on, away from the program's thread, so that they never hold up the first
// sound.
#pragma once

#include <string>

// Starts reading the dictionaries in the background; call once the voice is on.
// A dictionary that is missing or unreadable is left out.
void lexicon_start();

// The katakana (UTF-8) a Japanese reader says for one Latin word (ASCII
// letters, as written), or "" when no dictionary knows it. Waits until the
// dictionaries are read, if they are still being read.
std::string lexicon_reading(const std::string& word);
