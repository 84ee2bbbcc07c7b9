// How near two sounds are, roughly: enough to tell a loanword of an English
// word (パイソン for python) from a native word glossed by it (ニシキヘビ).
#pragma once

#include <cstddef>
#include <string>

// A rough sound of katakana, or of an English word's letters: one letter a
// sound, voiced and voiceless consonants alike (k for カ and ガ; t for ツ and
// チ, as loanwords write an English t: tool ツール, team チーム), vowels as a, i,
// u, e, o, length and doubling left out.
std::string rough_sound_of_katakana(const std::string& katakana);
std::string rough_sound_of_letters(const std::string& word);

// 0 for the same rough sound, 1 for nothing alike: the edits from one to the
// other, a vowel's counting half a consonant's, over the longer's weight.
double sound_distance(const std::string& rough_a, const std::string& rough_b);

// How many katakana must change to make one spelling the other (メソード and
// メソッド: one), for choosing between spellings that sound alike.
size_t kana_edits(const std::string& a, const std::string& b);
