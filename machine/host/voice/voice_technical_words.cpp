// The readings are a table: each written form, as the dictionary cuts it into
// words, and what a reader of manuals says, with why. A form matches only
// whole words, so 行 in 銀行 or 行う, or 値 in 値段, is never touched.
#include "machine/host/voice/voice_technical_words.h"

#include <cstring>

namespace {

struct technical_word {
    const char* written;  // the words as written, joined
    const char* reading;  // katakana, as the engine says it
    const char* reason;
    bool not_after_noun = false;  // after a noun or a verb's stem it ends a compound the engine reads right
};

// Only what the engine misreads: where it already says a word as manuals do
// (改行, 行頭, 空行, 引数, 戻り値), its own reading keeps its own accent.
// Longer forms first: one that holds a shorter one is tried before it.
constexpr technical_word technical_words[] = {
    {"行末", "ギョーマツ", "the end of a line; the dictionary has only ゆくすえ, the future"},
    {"行番号", "ギョーバンゴー", "a line's number; くだりばんごう otherwise"},
    {"行単位", "ギョータンイ", "line by line"},
    {"各行", "カクギョー", "each line; the dictionary says かくこう"},
    {"先頭行", "セントーギョー", "the first line"},
    {"複数行", "フクスーギョー", "several lines"},
    {"最終行", "サイシューギョー", "the last line"},
    {"行", "ギョー", "a line of text (コマンド行, 次の行, 1行): the dictionary says くだり or ゆき"},
    {"値", "アタイ", "a value; the dictionary says ね, a price; after a noun or a verb's stem (初期値, 戻り値) ち, as it says", true},
    {"読込", "ヨミコミ", "reading in, as written without okurigana"},
    {"書込", "カキコミ", "writing, as written without okurigana"},
};

// What a word of the written form may be: a noun, or a prefix or a suffix.
bool may_be_technical(const dictionary_word& word)
{
    return word.part == "名詞" || word.part == "接頭詞" || word.part == "動詞" || word.part == "フィラー";
}

}  // namespace

void with_technical_readings(std::string& text, std::vector<dictionary_word>& words)
{
    std::string out;
    std::vector<dictionary_word> result;
    size_t copied = 0;  // bytes of text already in out
    for (size_t i = 0; i < words.size();) {
        bool replaced = false;
        for (const technical_word& t : technical_words) {
            size_t length = std::strlen(t.written);
            if (text.compare(words[i].from, length, t.written) != 0)
                continue;
            // The form must end where a word ends, and be made of words that may be technical.
            size_t j = i;
            size_t end = words[i].from;
            bool fits = true;
            while (j < words.size() && end < words[i].from + length) {
                fits = fits && may_be_technical(words[j]);
                end = words[j].from + words[j].length;
                ++j;
            }
            if (!fits || end != words[i].from + length)
                continue;
            // One kanji alone must be the noun, not a verb's stem (行った, 行われる).
            if (j == i + 1 && length <= 3 && words[i].part != "名詞")
                continue;
            if (t.not_after_noun && i > 0 && words[i - 1].from + words[i - 1].length == words[i].from
                && (words[i - 1].part == "名詞" || words[i - 1].part == "動詞" || words[i - 1].part == "接頭詞"))
                continue;
            out.append(text, copied, words[i].from - copied);
            dictionary_word merged = words[i];
            merged.from = out.size();
            merged.length = std::strlen(t.reading);
            merged.part = "名詞";
            merged.detail = "一般";
            merged.form.clear();
            merged.reading = t.reading;
            out += t.reading;
            result.push_back(merged);
            copied = end;
            i = j;
            replaced = true;
            break;
        }
        if (replaced)
            continue;
        out.append(text, copied, words[i].from + words[i].length - copied);
        dictionary_word kept = words[i];
        kept.from = out.size() - words[i].length;
        result.push_back(kept);
        copied = words[i].from + words[i].length;
        ++i;
    }
    out.append(text, copied, std::string::npos);
    text.swap(out);
    words.swap(result);
}
