// Making the lexicon. The CMU dictionary's readings come first, since they
// also check edict's loanwords: a native word that edict glosses with the
// English one (カギ /key/, エセ /false/) sounds nothing like it.
#include "machine/host/voice/lexicon_build.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "machine/host/voice/lexicon_cmu.h"
#include "machine/host/voice/lexicon_edict.h"
#include "machine/host/voice/lexicon_sound.h"
#include "machine/host/voice/word_text.h"

namespace {

// How far a loanword's sound may be from the word's: beyond it lie native
// words (カギ and キー are 0.5 apart), within it loanwords that took their
// vowels from the spelling (ウイルス for virus, 0.43).
const double farthest_loanword = 0.45;

bool is_all_capitals(const std::string& word)
{
    if (word.size() < 2)
        return false;
    for (char c : word)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

// English words of one or two letters whose capitals edict reads as an
// initialism (ＩＴ [アイティー], ＵＳ [ユーエス]): in lower case they stay English.
bool is_english_short_word(const std::string& word)
{
    static const char* const words[] = {"a",  "am", "an", "as", "at", "be", "by", "do", "go", "he", "i",  "if", "in",
                                        "is", "it", "me", "my", "no", "of", "on", "or", "so", "to", "up", "us", "we"};
    for (const char* w : words)
        if (word == w)
            return true;
    return false;
}


struct chosen {
    loanword entry;
    double distance;
    bool ends_as_heard;  // ends in ー where the CMU reading does, or not where it does not
    size_t length;       // its bytes
    size_t edits_from_heard;  // katakana that differ from the CMU reading's
};

// A loanword this much nearer the word's sound than another is the better
// one, however the two are marked (ホーム, not the German ハイム, for home;
// クリア, not キレイ, for clear); and the CMU reading is better than a loanword
// this far from it that lacks two of its consonants or more, which is then a
// loanword of a shorter form of the word (リムーブ for removing, セッティング
// for installing), where a vowel's difference (ザ, not ゼ, for the) or a
// consonant's (ペンギン, not ペングワン, for penguin) is the loanword's own.
const double clearly_nearer = 0.2;
const double other_form = 0.3;

// Whether a is the better loanword for its word: the word's own headword,
// then the clearly nearer sound, a loanword from English (ランゲージ, not the
// French ラング), a word in common use, a computing sense (インストレーション,
// not the art's インスタレーション), an earlier gloss (the entry's main sense).
// Of two spellings of one loanword, the one whose end is as heard (サーバー,
// not サーバ, since the CMU reading ends in ー), then the nearer sound
// (リナックス, not リニクス), then the shorter (デフォルト, not デフォールト),
// then the one nearer the CMU reading letter by letter (メソッド, not メソード).
bool better(const chosen& a, const chosen& b)
{
    if (a.entry.written_in_latin != b.entry.written_in_latin)
        return a.entry.written_in_latin;
    if (a.distance + clearly_nearer <= b.distance || b.distance + clearly_nearer <= a.distance)
        return a.distance < b.distance;
    if (a.entry.from_english != b.entry.from_english)
        return a.entry.from_english;
    if (a.entry.common != b.entry.common)
        return a.entry.common;
    if (a.entry.computing != b.entry.computing)
        return a.entry.computing;
    if (a.entry.gloss != b.entry.gloss)
        return a.entry.gloss < b.entry.gloss;
    if (a.ends_as_heard != b.ends_as_heard)
        return a.ends_as_heard;
    if (a.distance != b.distance)
        return a.distance < b.distance;
    if (a.length != b.length)
        return a.length < b.length;
    return a.edits_from_heard < b.edits_from_heard;
}

bool ends_in_long_mark(const std::string& katakana)
{
    static const std::string long_mark = "ー";
    return katakana.size() >= long_mark.size()
           && katakana.compare(katakana.size() - long_mark.size(), long_mark.size(), long_mark) == 0;
}

std::string consonants_of(const std::string& katakana)
{
    std::string consonants;
    for (char c : rough_sound_of_katakana(katakana))
        if (std::string("aiueo").find(c) == std::string::npos)
            consonants += c;
    return consonants;
}

double distance_to_word(const std::string& reading, const std::string& word, const std::string& cmu_reading)
{
    std::string expected = cmu_reading.empty() ? rough_sound_of_letters(word) : rough_sound_of_katakana(cmu_reading);
    return sound_distance(rough_sound_of_katakana(reading), expected);
}

// How near the reading of a headword in capitals must be to the word to be a
// word's reading: letter names, their long vowels left out, come to 0.44 of
// did (ディーアイディー).
const double said_as_a_word = 0.3;

// Whether the reading of a headword in capitals (ＧＮＵ [グヌー], ＩＤ [アイディー])
// is also the word's in lower case: when the word is no English word, when it
// is said as a word (グヌー, ベイシック), or, for two letters, unless it is one
// of English's own short words. Else it is only the capitals' (ＤＩＤ
// [ディーアイディー], not did; ＥＴＣ [イーティーシー], not etc).
bool is_initialism_too(const std::string& reading, const std::string& word, const std::string& cmu_reading)
{
    if (word.size() <= 2)
        return !is_english_short_word(word);
    double nearest = std::min(distance_to_word(reading, word, cmu_reading), distance_to_word(reading, word, ""));
    return cmu_reading.empty() || nearest <= said_as_a_word;
}

}  // namespace

bool sounds_like(const std::string& reading, const std::string& word, const std::string& cmu_reading)
{
    return distance_to_word(reading, word, cmu_reading) <= farthest_loanword;
}

std::string build_lexicon(const std::string& edict_file, const std::string& cmu_file)
{
    // The CMU readings as lines in one block, sorted through their offsets:
    // a tenth of the memory a map of strings would take.
    std::string cmu_lines;
    std::vector<std::uint32_t> cmu_starts;
    read_cmu(cmu_file, [&](const std::string& word, const std::vector<phoneme>& sound) {
        std::string reading = katakana_of_phonemes(word, sound);
        if (reading.empty())
            return;
        cmu_starts.push_back(static_cast<std::uint32_t>(cmu_lines.size()));
        cmu_lines += word + '\t' + reading + '\n';
    });
    auto line_at = [&](std::uint32_t start) {
        std::string_view rest = std::string_view(cmu_lines).substr(start);
        return rest.substr(0, rest.find('\n') + 1);
    };
    auto key_at = [&](std::uint32_t start) {
        std::string_view line = line_at(start);
        return line.substr(0, line.find('\t'));
    };
    auto reading_at = [&](std::uint32_t start) {
        std::string_view line = line_at(start);
        return line.substr(line.find('\t') + 1, line.size() - line.find('\t') - 2);
    };
    std::sort(cmu_starts.begin(), cmu_starts.end(),
              [&](std::uint32_t x, std::uint32_t y) { return key_at(x) < key_at(y); });
    auto cmu_reading_of = [&](const std::string& word) {
        auto found = std::lower_bound(cmu_starts.begin(), cmu_starts.end(), word,
                                      [&](std::uint32_t x, const std::string& w) { return key_at(x) < w; });
        return found != cmu_starts.end() && key_at(*found) == word ? std::string(reading_at(*found)) : std::string();
    };

    std::unordered_map<std::string, chosen> loanwords;
    auto offer = [&](const std::string& key, const chosen& candidate) {
        auto held = loanwords.find(key);
        if (held == loanwords.end())
            loanwords.emplace(key, candidate);
        else if (better(candidate, held->second))
            held->second = candidate;
    };
    read_edict(edict_file, [&](const loanword& entry) {
        std::string key = ascii_lower_case(entry.word);
        bool capitals = is_all_capitals(entry.word);
        if (!entry.written_in_latin && capitals)
            return;  // ワス /WAS/: an initialism's reading, not the word's
        std::string cmu_reading = cmu_reading_of(key);
        chosen candidate{entry, distance_to_word(entry.reading, key, cmu_reading),
                         cmu_reading.empty() || ends_in_long_mark(entry.reading) == ends_in_long_mark(cmu_reading),
                         entry.reading.size(), kana_edits(entry.reading, cmu_reading)};
        if (!entry.written_in_latin && candidate.distance > farthest_loanword)
            return;
        // The capitals have a line of their own, for a word written so.
        if (entry.written_in_latin && capitals)
            offer(entry.word, candidate);
        if (!(entry.written_in_latin && capitals) || is_initialism_too(entry.reading, key, cmu_reading))
            offer(key, candidate);
    });
    std::vector<std::pair<std::string, std::string>> chosen_loanwords;
    chosen_loanwords.reserve(loanwords.size());
    for (const auto& [word, pick] : loanwords) {
        std::string cmu_reading = cmu_reading_of(word);
        bool other_form_of_word = !pick.entry.written_in_latin && !cmu_reading.empty() && pick.distance >= other_form
                                  && consonants_of(pick.entry.reading).size() + 2 <= consonants_of(cmu_reading).size();
        if (!other_form_of_word)
            chosen_loanwords.emplace_back(word, pick.entry.reading);
    }
    loanwords.clear();
    std::sort(chosen_loanwords.begin(), chosen_loanwords.end());

    // The two sorted lists merged, a loanword in place of the CMU reading.
    std::string text;
    text.reserve(cmu_lines.size() + chosen_loanwords.size() * 24);
    auto next_cmu = cmu_starts.begin();
    for (const auto& [word, reading] : chosen_loanwords) {
        for (; next_cmu != cmu_starts.end() && key_at(*next_cmu) < word; ++next_cmu)
            text += line_at(*next_cmu);
        if (next_cmu != cmu_starts.end() && key_at(*next_cmu) == word)
            ++next_cmu;
        text += word + '\t' + reading + '\n';
    }
    for (; next_cmu != cmu_starts.end(); ++next_cmu)
        text += line_at(*next_cmu);
    return text;
}
