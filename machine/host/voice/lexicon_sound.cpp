// Rough sounds compared by a weighted edit distance. The consonants carry a
// word's identity across languages (package, パッケージ: p k s), its vowels
// less so, since loanwords take them from the spelling as often as from the
// sound.
#include "machine/host/voice/lexicon_sound.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

bool is_rough_vowel(char c)
{
    return std::strchr("aiueo", c) != nullptr;
}

// The rough sound of each katakana: its consonant (or none) and its vowel
// (or none, for ン, ッ, ー and the small vowels after a consonant).
struct kana_sound {
    const char* kana;
    const char* rough;
};

const kana_sound kana_sounds[] = {
    {"ア", "a"}, {"イ", "i"}, {"ウ", "u"}, {"エ", "e"}, {"オ", "o"}, {"ァ", "a"}, {"ィ", "i"}, {"ゥ", "u"},
    {"ェ", "e"}, {"ォ", "o"}, {"カ", "ka"}, {"キ", "ki"}, {"ク", "ku"}, {"ケ", "ke"}, {"コ", "ko"}, {"ガ", "ka"},
    {"ギ", "ki"}, {"グ", "ku"}, {"ゲ", "ke"}, {"ゴ", "ko"}, {"サ", "sa"}, {"シ", "si"}, {"ス", "su"}, {"セ", "se"},
    {"ソ", "so"}, {"ザ", "sa"}, {"ジ", "si"}, {"ズ", "su"}, {"ゼ", "se"}, {"ゾ", "so"}, {"タ", "ta"}, {"チ", "ti"},
    {"ツ", "tu"}, {"テ", "te"}, {"ト", "to"}, {"ダ", "ta"}, {"ヂ", "ti"}, {"ヅ", "su"}, {"デ", "te"}, {"ド", "to"},
    {"ナ", "na"}, {"ニ", "ni"}, {"ヌ", "nu"}, {"ネ", "ne"}, {"ノ", "no"}, {"ハ", "ha"}, {"ヒ", "hi"}, {"フ", "hu"},
    {"ヘ", "he"}, {"ホ", "ho"}, {"バ", "pa"}, {"ビ", "pi"}, {"ブ", "pu"}, {"ベ", "pe"}, {"ボ", "po"}, {"パ", "pa"},
    {"ピ", "pi"}, {"プ", "pu"}, {"ペ", "pe"}, {"ポ", "po"}, {"マ", "ma"}, {"ミ", "mi"}, {"ム", "mu"}, {"メ", "me"},
    {"モ", "mo"}, {"ヤ", "ya"}, {"ユ", "yu"}, {"ヨ", "yo"}, {"ャ", "ya"}, {"ュ", "yu"}, {"ョ", "yo"}, {"ラ", "ra"},
    {"リ", "ri"}, {"ル", "ru"}, {"レ", "re"}, {"ロ", "ro"}, {"ワ", "wa"}, {"ヰ", "i"}, {"ヱ", "e"}, {"ヲ", "o"},
    {"ン", "n"}, {"ヴ", "pu"}, {"ッ", ""}, {"ー", ""}, {"・", ""},
};

// What one English letter sounds like, roughly, given the letters around it.
std::string rough_letter(const std::string& word, size_t k)
{
    char c = word[k];
    char next = k + 1 < word.size() ? word[k + 1] : '\0';
    switch (c) {
    case 'a': case 'e': case 'i': case 'o': case 'u':
        return std::string(1, c);
    case 'y':
        return k == 0 ? "y" : "i";
    case 'c':
        return next == 'e' || next == 'i' || next == 'y' ? "s" : "k";
    case 'g': case 'q':
        return "k";
    case 'x':
        return "ks";
    case 'j': case 'z':
        return "s";
    case 'd':
        return "t";
    case 'b': case 'v':
        return "p";
    case 'f':
        return "h";
    case 'l':
        return "r";
    default:
        return std::string(1, c);
    }
}

double weight(char c)
{
    return is_rough_vowel(c) ? 0.5 : 1.0;
}

}  // namespace

std::string rough_sound_of_katakana(const std::string& katakana)
{
    std::string rough;
    for (size_t k = 0; k < katakana.size();) {
        const kana_sound* found = nullptr;
        for (const kana_sound& ks : kana_sounds)
            if (katakana.compare(k, std::strlen(ks.kana), ks.kana) == 0) {
                found = &ks;
                break;
            }
        if (found == nullptr) {
            ++k;
            continue;
        }
        k += std::strlen(found->kana);
        std::string sound = found->rough;
        // A small kana after a consonant's kana is that consonant's vowel
        // (ファ is ha, キャ kya): the vowel of the kana before it goes.
        bool small = std::strstr("ァィゥェォャュョ", found->kana) != nullptr;
        if (small && rough.size() >= 2 && is_rough_vowel(rough.back()) && !is_rough_vowel(rough[rough.size() - 2]))
            rough.pop_back();
        rough += sound;
    }
    return rough;
}

size_t kana_edits(const std::string& a, const std::string& b)
{
    // Katakana are three bytes each in UTF-8: compared three bytes at a time.
    size_t n = a.size() / 3, m = b.size() / 3;
    std::vector<size_t> row(m + 1), previous(m + 1);
    for (size_t j = 0; j <= m; ++j)
        previous[j] = j;
    for (size_t i = 1; i <= n; ++i) {
        row[0] = i;
        for (size_t j = 1; j <= m; ++j) {
            bool same = a.compare((i - 1) * 3, 3, b, (j - 1) * 3, 3) == 0;
            row[j] = std::min({previous[j - 1] + (same ? 0 : 1), previous[j] + 1, row[j - 1] + 1});
        }
        std::swap(row, previous);
    }
    return previous[m];
}

std::string rough_sound_of_letters(const std::string& word)
{
    std::string rough;
    for (size_t k = 0; k < word.size(); ++k) {
        char c = word[k];
        if (k > 0 && (c == word[k - 1] || (c == 'k' && word[k - 1] == 'c')) && !is_rough_vowel(c))
            continue;  // a doubled consonant is one sound (ck, pp)
        if (c == 'h' && k > 0 && std::strchr("cpstgw", word[k - 1]) != nullptr)
            continue;  // ch, ph, sh, th: the letter before says it
        if (c == 'e' && k + 1 == word.size() && k > 1)
            continue;  // a final e is silent
        rough += rough_letter(word, k);
    }
    return rough;
}

double sound_distance(const std::string& a, const std::string& b)
{
    std::vector<double> row(b.size() + 1), previous(b.size() + 1);
    for (size_t j = 1; j <= b.size(); ++j)
        previous[j] = previous[j - 1] + weight(b[j - 1]);
    for (size_t i = 1; i <= a.size(); ++i) {
        row[0] = previous[0] + weight(a[i - 1]);
        for (size_t j = 1; j <= b.size(); ++j) {
            double change = a[i - 1] == b[j - 1] ? 0.0 : std::max(weight(a[i - 1]), weight(b[j - 1]));
            row[j] = std::min({previous[j - 1] + change, previous[j] + weight(a[i - 1]), row[j - 1] + weight(b[j - 1])});
        }
        std::swap(row, previous);
    }
    double longest = 0, length_a = 0, length_b = 0;
    for (char c : a)
        length_a += weight(c);
    for (char c : b)
        length_b += weight(c);
    longest = std::max(length_a, length_b);
    return longest == 0 ? 0.0 : previous[b.size()] / longest;
}
