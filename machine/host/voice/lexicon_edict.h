// Debian's edict, the Japanese-English dictionary (EUC-JP), read for the
// loanwords it lists: a katakana headword whose English gloss is one word
// (パッケージ /(n,vs) package/), or a headword that is the Latin word itself in
// full-width letters with a katakana reading (ＧＮＵ [グヌー]).
#pragma once

#include <functional>
#include <string>

// Where Debian installs it.
extern const char* const edict_path;

struct loanword {
    std::string word;       // the Latin word as the gloss or headword writes it (Python, key, GNU)
    std::string reading;    // katakana, UTF-8, without the ・ between words
    bool written_in_latin;  // the headword is the word itself (ＧＮＵ [グヌー])
    bool common;            // marked (P), a word in common use
    bool computing;         // the sense is marked (comp), the sense of the texts read here
    bool from_english;      // no other language is named as its source (ラング /language (fre: langue)/)
    int gloss;              // which gloss of the entry names the word, from 0
};

// Calls each for every loanword of the dictionary at path, leaving out those
// whose sense is marked as slang, dialect, archaic, obsolete, vulgar,
// colloquial, jocular, an abbreviation, an onomatopoeia, X-rated or music's
// (the notes: ソ /(music) so/), or whose headword is an irregular or old kana
// spelling (インスコ /(sl) install/, ハイサイ /(rkb:) hello/). False when it
// cannot be read.
bool read_edict(const std::string& path, const std::function<void(const loanword&)>& each);
