// An English word's sound, as the CMU pronouncing dictionary gives it, written
// in katakana the way Japanese loanwords write it (stable ステーブル, server
// サーバー, package パッケージ).
#pragma once

#include <string>
#include <vector>

// One phoneme of the dictionary's set (aa, ae, ..., zh); stress 0, 1 or 2 on
// a vowel, -1 on a consonant.
struct phoneme {
    std::string name;
    int stress;
};

bool is_vowel_phoneme(const std::string& name);

// The katakana (UTF-8) for word (lower-case ASCII letters), said as phonemes.
// The spelling decides what the sound leaves open, as it does for loanwords:
// an unstressed vowel (system システム, python パイソン), the short or long o
// (long ロング, install インストール), a doubled consonant (package パッケージ).
std::string katakana_of_phonemes(const std::string& word, const std::vector<phoneme>& phonemes);
