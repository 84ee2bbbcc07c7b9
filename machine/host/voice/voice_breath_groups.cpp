// The engine's accent phrases are foreseen from its own dictionary: a word
// that stands on its own begins one, and what leans on the word before it (a
// particle, an ending, a suffix, the second noun of a compound, する after a
// noun of action) goes with that word. A sign is a pause to the engine.
#include "machine/host/voice/voice_breath_groups.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "machine/host/voice/voice_engine_dictionary.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_technical_words.h"

namespace {

bool is_pause(const dictionary_word& word)
{
    return word.part == "記号";
}

// Whether the word goes on the accent phrase of the word before it, as the
// engine joins them (found against its own analysis of Debian's FAQ: it joins
// nouns into one compound, but not two names, two numbers, a noun that takes
// な, nor the noun after a suffix; a word that leans on another in meaning,
// いる of している, こと, の, begins a phrase of its own; a noun of action and
// its する are two).
bool leans_on(const dictionary_word& before, const dictionary_word& word)
{
    if (word.part == "助詞" || word.part == "助動詞" || word.detail == "接尾")
        return true;
    if (word.detail == "非自立")
        return false;
    if (before.part == "接頭詞")
        return true;
    bool noun_before = before.part == "名詞" || before.part == "フィラー";
    if (word.part == "フィラー")
        return noun_before;
    if (word.part != "名詞" || !noun_before)
        return false;
    if (before.detail == "形容動詞語幹" || word.detail == "形容動詞語幹")
        return false;
    if (before.detail == "接尾")
        return false;
    return before.detail != word.detail || (word.detail != "固有名詞" && word.detail != "数");
}

// How good a place for a breath the end of this word is: after a particle that
// ends a phrase (は, が, を, に, で, と, や, て, ば), after a verb's or an
// ending's joining form (し, であり), after の, or only between two phrases.
int breath_place(const dictionary_word& word)
{
    if (word.part == "助詞")
        return word.detail == "連体化" ? 1 : 3;
    if ((word.part == "動詞" || word.part == "助動詞" || word.part == "形容詞") && word.form.rfind("連用", 0) == 0)
        return 2;
    return 0;
}

constexpr int best_place = 3;

struct phrase_start {
    size_t at;  // where the phrase begins in the text
    int place;  // how good a breath is just before it; no_place inside a number
};

constexpr int no_place = -2;
// Between two katakana: perhaps inside a word, taken only where a stretch has
// no other place, as the engine's drawn-out sounds are worse.
constexpr int last_resort = -1;

// A word of katakana this long (twelve characters) may be an address said by its words.
constexpr size_t long_katakana_bytes = 36;

// Digits that the engine reads as one number (1998, せんきゅうひゃく...): some
// phrases long, one every few digits, and never cut.
constexpr int digits_per_phrase = 4;

bool is_digit_word(const std::string& text, const dictionary_word& word)
{
    return word.detail == "数" && text[word.from] >= '0' && text[word.from] <= '9';
}

// Whether the three bytes at at are a katakana or the long mark (UTF-8 E3 82
// A1 .. E3 83 BC).
bool katakana_at(const std::string& text, size_t at)
{
    if (at + 3 > text.size() || static_cast<unsigned char>(text[at]) != 0xE3)
        return false;
    unsigned code = static_cast<unsigned char>(text[at + 1]) << 8 | static_cast<unsigned char>(text[at + 2]);
    return (code >= 0x82A1 && code <= 0x83BA) || code == 0x83BC;
}

// Katakana meeting katakana may be inside a word the voice wrote (a loanword,
// a name said in its parts) that the dictionary cuts where it likes
// (パスワ|ード): a pause goes there only as a last resort, but before the
// name of a sign that joins the words of an address, which a reader may
// pause at.
bool at_katakana(const std::string& text, size_t at)
{
    return at >= 3 && katakana_at(text, at - 3) && katakana_at(text, at);
}

bool inside_katakana(const std::string& text, size_t at)
{
    if (at < 3 || !katakana_at(text, at - 3) || !katakana_at(text, at))
        return false;
    static const char* const joins[] = {"スラッシュ", "ドット", "アット", "ハイフン", "コロン", "イコール"};
    for (const char* join : joins)
        if (text.compare(at, std::strlen(join), join) == 0)
            return false;
    return true;
}

// What a cut costs: every one, more where the place is worse; and what a
// stretch of so many phrases costs: one or two phrases alone sound clipped.
int cut_cost(int place)
{
    return place == last_resort ? 60 : 4 + (best_place - place) * 3;
}

int stretch_cost(size_t phrases)
{
    return phrases == 1 ? 8 : phrases == 2 ? 3 : 0;
}

// The places, of a stretch with no pause, where pauses go so that no part of
// it holds more than the engine can say, the cheapest set (starts holds each
// phrase's start but the first's).
void choose_cuts(const std::vector<phrase_start>& starts, std::vector<size_t>& cuts)
{
    const size_t phrases = starts.size() + 1;
    const size_t most = static_cast<size_t>(most_phrases_in_breath);
    if (phrases <= most)
        return;
    // cost[j]: the cheapest way to say the first j phrases, a pause after them.
    std::vector<int> cost(phrases + 1, INT32_MAX);
    std::vector<size_t> from(phrases + 1, 0);
    cost[0] = 0;
    for (size_t j = 1; j <= phrases; ++j)
        for (size_t i = j > most ? j - most : 0; i < j; ++i) {
            if (cost[i] == INT32_MAX || (j < phrases && starts[j - 1].place == no_place))
                continue;
            int c = cost[i] + stretch_cost(j - i) + (j < phrases ? cut_cost(starts[j - 1].place) : 0);
            if (c < cost[j]) {
                cost[j] = c;
                from[j] = i;
            }
        }
    if (cost[phrases] == INT32_MAX)
        return;  // no place to cut: a number longer than a stretch
    std::vector<size_t> chosen;
    for (size_t j = from[phrases]; j > 0; j = from[j])
        chosen.push_back(starts[j - 1].at);
    cuts.insert(cuts.end(), chosen.rbegin(), chosen.rend());
}

}  // namespace

std::string in_breath_groups(const std::string& spoken)
{
    std::string text = spoken;
    std::vector<dictionary_word> words = engine_dictionary_words(text);
    if (words.empty())
        return text;
    with_technical_readings(text, words);
    std::vector<size_t> cuts;
    std::vector<phrase_start> starts;  // of the stretch since the last pause
    // A sign is a pause, but what leans on the word before it (a suffix, a
    // particle: ハルト）時に) goes on that word's phrase, and the stretch goes
    // on with it.
    bool in_stretch = false;
    bool after_sign = false;
    int digits = 0;  // of the number the last word is in
    const dictionary_word* before = nullptr;  // the last word that is no sign
    for (const dictionary_word& word : words) {
        if (is_pause(word)) {
            after_sign = in_stretch;
            continue;
        }
        if (after_sign && !leans_on(*before, word)) {
            choose_cuts(starts, cuts);
            starts.clear();
            in_stretch = false;
        }
        after_sign = false;
        bool in_number = before != nullptr && in_stretch && is_digit_word(text, *before) && is_digit_word(text, word);
        digits = in_number ? digits + 1 : 1;
        if (!in_stretch)
            in_stretch = true;
        else if (in_number && digits % digits_per_phrase == 1)
            starts.push_back({word.from, no_place});
        else if (!in_number && !leans_on(*before, word))
            starts.push_back({word.from, inside_katakana(text, word.from) ? last_resort
                                         : at_katakana(text, word.from) ? 0 : breath_place(*before)});
        // An address the voice said by its words may reach the dictionary as
        // one long word, which the engine still says in several phrases: each
        // sign's name in it is taken to begin one, and a place for a pause.
        if (word.length >= long_katakana_bytes)
            for (size_t at = word.from + 3; at < word.from + word.length; at += 3)
                if (katakana_at(text, at) && !inside_katakana(text, at))
                    starts.push_back({at, 0});
        before = &word;
    }
    choose_cuts(starts, cuts);
    static const std::string pause = "、";
    std::string out;
    size_t copied = 0;
    for (size_t at : cuts) {
        out.append(text, copied, at - copied);
        out += pause;
        copied = at;
    }
    out.append(text, copied, std::string::npos);
    return out;
}

namespace {

// The next code point of valid UTF-8 at at, and its length in bytes.
unsigned code_at(const std::string& text, size_t at, size_t& length)
{
    unsigned char c = static_cast<unsigned char>(text[at]);
    length = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    if (at + length > text.size()) {
        length = 1;
        return c;
    }
    if (length == 1)
        return c;
    unsigned code = c & (0x7Fu >> length);
    for (size_t i = 1; i < length; ++i)
        code = code << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3Fu);
    return code;
}

bool is_kana(unsigned code)
{
    return (code >= 0x3041 && code <= 0x3096) || (code >= 0x30A1 && code <= 0x30FA);
}

bool is_small_kana(unsigned code)
{
    switch (code) {
    case 0x3083: case 0x3085: case 0x3087: case 0x3041: case 0x3043: case 0x3045: case 0x3047: case 0x3049:
    case 0x30E3: case 0x30E5: case 0x30E7: case 0x30A1: case 0x30A3: case 0x30A5: case 0x30A7: case 0x30A9:
        return true;
    default:
        return false;
    }
}

bool is_kanji(unsigned code)
{
    return code >= 0x4E00 && code <= 0x9FFF;
}

bool is_alphanumeric(unsigned code)
{
    return (code >= '0' && code <= '9') || (code >= 'A' && code <= 'Z') || (code >= 'a' && code <= 'z')
        || (code >= 0xFF10 && code <= 0xFF19) || (code >= 0xFF21 && code <= 0xFF3A)
        || (code >= 0xFF41 && code <= 0xFF5A);
}

// About how many morae the engine says for a character: a kana one (a small
// one none, the long mark one), a kanji two, a digit or a letter two.
int morae_of(unsigned code)
{
    if (is_kana(code))
        return is_small_kana(code) ? 0 : 1;
    if (code == 0x30FC)
        return 1;
    if (is_kanji(code) || is_alphanumeric(code))
        return 2;
    return 0;
}

bool is_pause_sign(unsigned code)
{
    return code == 0x3001 || code == 0x3002 || code == ',' || code == '.' || code == 0xFF0C;  // 、 。 , . ，
}

}  // namespace

bool has_words_to_say(const std::string& line)
{
    for (size_t at = 0, length = 0; at < line.size(); at += length) {
        unsigned code = code_at(line, at, length);
        if (is_kana(code) || code == 0x30FC || is_kanji(code) || is_alphanumeric(code) || code == 0x3005)
            return true;
    }
    return false;
}

std::vector<std::string> engine_lines(const std::string& line)
{
    std::vector<std::string> lines;
    size_t begin = 0;
    size_t last_pause = std::string::npos;  // just after the last pause of the line being made
    int morae = 0;
    int morae_at_pause = 0;
    for (size_t at = 0, length = 0; at < line.size(); at += length) {
        unsigned code = code_at(line, at, length);
        morae += morae_of(code);
        if (is_pause_sign(code)) {
            last_pause = at + length;
            morae_at_pause = morae;
        }
        if (morae < most_engine_line_morae)
            continue;
        size_t cut = last_pause != std::string::npos ? last_pause : at + length;
        lines.push_back(line.substr(begin, cut - begin));
        morae = cut == last_pause ? morae - morae_at_pause : 0;
        begin = cut;
        last_pause = std::string::npos;
    }
    if (begin < line.size())
        lines.push_back(line.substr(begin));
    std::erase_if(lines, [](const std::string& l) { return !has_words_to_say(l); });
    return lines;
}
