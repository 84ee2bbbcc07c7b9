// English phonemes to katakana by the rules Japanese loanwords follow: a
// consonant without a vowel takes u (t and d take o: ト, ド), a long vowel and a
// final -er take ー, an r after a vowel lengthens it, a short vowel before a
// final stop doubles it (ッ). Where the sound leaves a choice open, as with an
// unstressed vowel, loanwords follow the spelling, and so does this.
#include "machine/host/voice/lexicon_phonemes.h"

#include <cstring>

namespace {

enum vowel_letter { a, i, u, e, o };

// A consonant's kana before a, i, u, e and o, and without a vowel.
struct kana_row {
    const char* consonant;
    const char* before[5];
    const char* alone;
    const char* glide;  // before y: キ of キャ
};

const kana_row rows[] = {
    {"", {"ア", "イ", "ウ", "エ", "オ"}, "", ""},
    {"k", {"カ", "キ", "ク", "ケ", "コ"}, "ク", "キ"},
    {"g", {"ガ", "ギ", "グ", "ゲ", "ゴ"}, "グ", "ギ"},
    {"s", {"サ", "シ", "ス", "セ", "ソ"}, "ス", "シ"},
    {"z", {"ザ", "ジ", "ズ", "ゼ", "ゾ"}, "ズ", "ジ"},
    {"th", {"サ", "シ", "ス", "セ", "ソ"}, "ス", "シ"},
    {"dh", {"ザ", "ジ", "ズ", "ゼ", "ゾ"}, "ズ", "ジ"},
    {"t", {"タ", "ティ", "トゥ", "テ", "ト"}, "ト", "チ"},
    {"d", {"ダ", "ディ", "ドゥ", "デ", "ド"}, "ド", "デ"},
    {"n", {"ナ", "ニ", "ヌ", "ネ", "ノ"}, "ン", "ニ"},
    {"hh", {"ハ", "ヒ", "フ", "ヘ", "ホ"}, "", "ヒ"},
    {"f", {"ファ", "フィ", "フ", "フェ", "フォ"}, "フ", "フ"},
    {"b", {"バ", "ビ", "ブ", "ベ", "ボ"}, "ブ", "ビ"},
    {"v", {"バ", "ビ", "ブ", "ベ", "ボ"}, "ブ", "ビ"},
    {"p", {"パ", "ピ", "プ", "ペ", "ポ"}, "プ", "ピ"},
    {"m", {"マ", "ミ", "ム", "メ", "モ"}, "ム", "ミ"},
    {"y", {"ヤ", "イ", "ユ", "イェ", "ヨ"}, "イ", ""},
    {"r", {"ラ", "リ", "ル", "レ", "ロ"}, "ル", "リ"},
    {"l", {"ラ", "リ", "ル", "レ", "ロ"}, "ル", "リ"},
    {"w", {"ワ", "ウィ", "ウ", "ウェ", "ウォ"}, "ウ", "ウ"},
    {"sh", {"シャ", "シ", "シュ", "シェ", "ショ"}, "シュ", ""},
    {"ch", {"チャ", "チ", "チュ", "チェ", "チョ"}, "チ", ""},
    {"jh", {"ジャ", "ジ", "ジュ", "ジェ", "ジョ"}, "ジ", ""},
    {"zh", {"ジャ", "ジ", "ジュ", "ジェ", "ジョ"}, "ジュ", ""},
    {"ng", {"ンガ", "ンギ", "ング", "ンゲ", "ンゴ"}, "ング", "ンギ"},
};

const kana_row& row_of(const std::string& consonant)
{
    for (const kana_row& row : rows)
        if (consonant == row.consonant)
            return row;
    return rows[0];
}

// The small kana a glide (キャ, リュ) ends in.
const char* small_vowel(int v)
{
    static const char* const small[5] = {"ャ", "", "ュ", "ェ", "ョ"};
    return small[v];
}

bool is_vowel_letter(char c)
{
    return std::strchr("aeiouy", c) != nullptr;
}

// The vowel letters of the word that one vowel phoneme is written with.
struct vowel_group {
    size_t start;
    size_t length;
};

// The vowel groups of the spelling (a y before a vowel is a consonant).
std::vector<vowel_group> vowel_groups(const std::string& word)
{
    std::vector<vowel_group> groups;
    for (size_t k = 0; k < word.size();) {
        bool vowel = is_vowel_letter(word[k]) && !(word[k] == 'y' && k + 1 < word.size() && is_vowel_letter(word[k + 1])
                                                   && (k == 0 || !is_vowel_letter(word[k - 1])));
        if (!vowel) {
            ++k;
            continue;
        }
        size_t start = k;
        while (k < word.size() && is_vowel_letter(word[k]))
            ++k;
        groups.push_back({start, k - start});
    }
    return groups;
}

// Matches the vowel groups to the vowel phonemes one to one, leaving out a
// silent e (make, files) or splitting a group said as two vowels (media);
// empty when they cannot be matched so.
std::vector<vowel_group> aligned_groups(const std::string& word, size_t vowels)
{
    std::vector<vowel_group> groups = vowel_groups(word);
    auto silent_e = [&](size_t end) {
        return groups.size() > vowels && groups.size() > 1 && groups.back().length == 1
               && word[groups.back().start] == 'e' && groups.back().start + 1 + end == word.size();
    };
    if (silent_e(0))
        groups.pop_back();
    if (silent_e(1) && (word.back() == 's' || word.back() == 'd'))
        groups.pop_back();
    for (size_t k = 0; k < groups.size() && groups.size() < vowels; ++k)
        if (groups[k].length == 2 && word[groups[k].start] != word[groups[k].start + 1]) {
            groups.insert(groups.begin() + k + 1, {groups[k].start + 1, 1});
            groups[k].length = 1;
            ++k;
        }
    if (groups.size() != vowels)
        groups.clear();
    return groups;
}

struct sounded {
    phoneme sound;
    std::string spelled;  // the vowel letters it is written with, "" when not known
    size_t spelled_at;    // where they stand in the word
};

bool is_short(const sounded& s)
{
    const std::string& n = s.sound.name;
    if (n == "ao")
        return s.spelled == "o";
    return n == "ae" || n == "eh" || n == "ih" || n == "aa" || n == "ah" || n == "uh" || n == "ax";
}

bool is_consonant(const std::vector<sounded>& p, size_t k)
{
    return k < p.size() && !is_vowel_phoneme(p[k].sound.name);
}

bool is_vowel_at(const std::vector<sounded>& p, size_t k)
{
    return k < p.size() && is_vowel_phoneme(p[k].sound.name);
}

bool is_named(const std::vector<sounded>& p, size_t k, const char* name)
{
    return k < p.size() && p[k].sound.name == name;
}

// The vowel phonemes with their spelling, an er before a vowel written as the
// vowel its spelling shows and an r (directory ディレクトリー), the vowel of a
// final -le left out (stable ステーブル), and that of some final -en.
std::vector<sounded> spelled_phonemes(const std::string& word, const std::vector<phoneme>& phonemes)
{
    size_t vowels = 0;
    for (const phoneme& ph : phonemes)
        vowels += is_vowel_phoneme(ph.name);
    std::vector<vowel_group> groups = aligned_groups(word, vowels);
    std::vector<sounded> p;
    size_t v = 0;
    for (size_t k = 0; k < phonemes.size(); ++k) {
        sounded s{phonemes[k], "", 0};
        if (is_vowel_phoneme(s.sound.name)) {
            if (!groups.empty()) {
                s.spelled = word.substr(groups[v].start, groups[v].length);
                s.spelled_at = groups[v].start;
            }
            ++v;
            bool before_vowel = k + 1 < phonemes.size() && is_vowel_phoneme(phonemes[k + 1].name);
            if (s.sound.name == "er" && before_vowel) {
                s.sound.name = "ax";
                p.push_back(s);
                p.push_back({{"r", -1}, "", 0});
                continue;
            }
            size_t at = s.spelled_at;
            bool final_le = s.sound.name == "ax" && s.spelled == "e" && at >= 2 && word[at - 1] == 'l'
                            && !is_vowel_letter(word[at - 2]) && at + 2 >= word.size() && !p.empty()
                            && !is_vowel_phoneme(p.back().sound.name) && k + 1 < phonemes.size()
                            && phonemes[k + 1].name == "l";
            // and that of a final -en after a lip or back consonant (open オープン, token トークン).
            bool final_en = s.sound.name == "ax" && s.spelled == "e" && at >= 1 && at + 2 == word.size() && word.back() == 'n'
                            && !p.empty() && k + 2 == phonemes.size() && phonemes[k + 1].name == "n"
                            && std::strchr("pkbvfgch", word[at - 1]) != nullptr;
            if (final_le || final_en)
                continue;
        }
        p.push_back(s);
    }
    return p;
}

// Whether the vowel at k is the a of a final -age (package パッケージ,
// images イメージズ).
bool is_age(const std::string& word, const std::vector<sounded>& p, size_t k)
{
    const sounded& s = p[k];
    bool written = s.spelled == "a" && word.compare(s.spelled_at, 3, "age") == 0 && s.spelled_at + 4 >= word.size();
    if (!written || (s.sound.name != "ax" && s.sound.name != "ih") || !is_named(p, k + 1, "jh"))
        return false;
    size_t rest = p.size() - (k + 2);
    bool ending = rest > 0 && (is_named(p, p.size() - 1, "z") || is_named(p, p.size() - 1, "d"));
    return rest == 0 || (ending && (rest == 1 || (rest == 2 && is_vowel_at(p, k + 2))));
}

struct vowel_sound {
    int letter;
    std::string tail;  // ー, イ, ウ or nothing after the vowel's kana
};

int letter_of_spelling(const std::string& spelled, int otherwise)
{
    if (spelled.empty())
        return otherwise;
    if (spelled == "ou")
        return a;
    if (spelled == "io")
        return o;
    switch (spelled[0]) {
    case 'a':
    case 'u':
        return a;
    case 'e':
        return e;
    case 'i':
    case 'y':
        return i;
    default:
        return o;
    }
}

vowel_sound vowel_of(const std::string& word, const std::vector<sounded>& p, size_t k)
{
    const sounded& s = p[k];
    const std::string& n = s.sound.name;
    bool final = k + 1 == p.size();
    bool before_vowel = is_vowel_at(p, k + 1);
    bool after_vowel = k > 0 && is_vowel_at(p, k - 1);
    bool shortened = before_vowel || (s.sound.stress == 0 && !final);
    // The -es after a hissing sound is イズ (sources ソーシズ, packages パッケージズ).
    bool final_es = (n == "ax" || n == "ih") && s.spelled == "e" && k + 2 == p.size() && is_named(p, k + 1, "z")
                    && word.size() >= 2 && word.compare(word.size() - 2, 2, "es") == 0;
    if (final_es)
        return {i, ""};
    if (is_age(word, p, k))
        return {e, "ー"};
    if (n == "aa")
        return {s.spelled.find('o') != std::string::npos || s.spelled.empty() ? o : a, ""};
    if (n == "ae" || n == "ah")
        return {a, ""};
    if (n == "ao")
        return {o, s.spelled == "o" ? "" : "ー"};
    if (n == "aw")
        return {a, "ウ"};
    if (n == "ay")
        return {a, "イ"};
    if (n == "oy")
        return {o, "イ"};
    if (n == "eh") {
        // -ary is アリー (binary バイナリー, library ライブラリー).
        bool ary = s.spelled == "a" && is_named(p, k + 1, "r") && is_vowel_at(p, k + 2);
        return {ary ? a : e, ""};
    }
    if (n == "ey") {
        bool closed_by_k = k + 2 == p.size() && p[k + 1].sound.name == "k";
        bool ain = s.spelled == "ai" && is_named(p, k + 1, "n");  // main メイン, domain ドメイン
        return {e, final || before_vowel || closed_by_k || ain ? "イ" : "ー"};
    }
    if (n == "ih") {
        // re- is リ (return リターン), an i written e is エ otherwise (default デフォルト).
        if (s.spelled == "e" && !(s.spelled_at == 1 && word[0] == 'r'))
            return {e, ""};
        return {i, ""};
    }
    if (n == "iy")
        return {i, shortened ? "" : "ー"};
    if (n == "uw")
        return {u, shortened ? "" : "ー"};
    if (n == "uh")
        return {u, ""};
    if (n == "ow" && final && s.sound.stress == 0 && s.spelled == "o" && word.back() == 'o')
        return {o, ""};  // info インフォ, demo デモ
    if (n == "ow") {
        // An o before two consonants is short (host ホスト, program プログラム),
        // and so is pro- (protocol プロトコル).
        size_t after = s.spelled_at + 1;
        bool closed = s.spelled == "o" && after + 1 < word.size() && !is_vowel_letter(word[after])
                      && !is_vowel_letter(word[after + 1]);
        bool pro = s.spelled == "o" && s.spelled_at == 2 && word.rfind("pro", 0) == 0;
        return {o, after_vowel || closed || pro ? "" : "ー"};
    }
    if (n == "er")
        return {a, "ー"};
    // ax: the schwa, which loanwords write as spelled (system システム).
    return {letter_of_spelling(s.spelled, a), ""};
}

// Whether the consonant at k doubles the one before it (ッ): after a short
// vowel at the word's end (stop ストップ, linux リナックス), and inside the word
// where the spelling doubles it (package パッケージ, apple アップル, message
// メッセージ) or where an up- ends (update アップデート).
bool doubles(const std::string& word, const std::vector<sounded>& p, size_t k)
{
    if (k == 0 || !is_vowel_at(p, k - 1) || !is_short(p[k - 1]))
        return false;
    const std::string& c = p[k].sound.name;
    bool at_end = k + 1 == p.size()
                  || (k + 2 == p.size() && (is_named(p, k + 1, "s") || is_named(p, k + 1, "z")));
    if (at_end)
        return !is_age(word, p, k - 1)
               && (c == "k" || c == "p" || c == "t" || c == "ch" || c == "sh" || c == "jh" || c == "d");
    const sounded& vowel = p[k - 1];
    if (vowel.sound.stress == 0)
        return vowel.spelled == "u" && c == "p" && is_consonant(p, k + 1);
    size_t after = vowel.spelled_at + vowel.spelled.size();
    auto spelled_next = [&](const char* letters) {
        return !vowel.spelled.empty() && word.compare(after, std::strlen(letters), letters) == 0;
    };
    bool before_w = is_named(p, k + 1, "w");  // network ネットワーク, bookworm ブックワーム
    if (c == "k")
        return (spelled_next("ck") && !spelled_next("cket")) || before_w;
    if (c == "p")
        return spelled_next("pp") || (vowel.spelled == "u" && is_consonant(p, k + 1)) || before_w;
    if (c == "s")
        return spelled_next("ss") && is_vowel_at(p, k + 1);
    if (c == "ch")
        return true;
    if (c == "t")
        return before_w;
    if (c == "sh")
        return vowel.sound.name != "ih" && vowel.sound.name != "ax";
    return false;
}

// The tail of a vowel lengthened by the r after it (car カー, share シェア).
std::string tail_before_r(const vowel_sound& v, const std::string& name)
{
    if (v.letter == a || v.letter == o || name == "er")
        return "ー";
    if (v.tail == "イ" || v.tail == "ウ")
        return v.tail + "ア";
    return "ア";
}

// A y joins the vowel after the i of ey, ay and oy (player プレイヤー).
bool glides_into(const std::vector<sounded>& p, size_t k)
{
    if (k == 0)
        return false;
    const std::string& before = p[k - 1].sound.name;
    return before == "ey" || before == "ay" || before == "oy";
}

// Whether n, t or d before this u is said with a y, as loanwords keep it
// (new ニュー, student スチューデント): where it is written u or ew.
bool yod_before(const std::string& word, const std::vector<sounded>& p, size_t k)
{
    const std::string& c = p[k].sound.name;
    if ((c != "n" && c != "t" && c != "d") || !is_named(p, k + 1, "uw"))
        return false;
    const sounded& vowel = p[k + 1];
    if (vowel.spelled_at >= 2 && word.compare(vowel.spelled_at - 2, 2, "gn") == 0)
        return false;  // gnu ヌー
    return vowel.spelled.rfind("u", 0) == 0 || (vowel.spelled == "e" && word.compare(vowel.spelled_at, 2, "ew") == 0);
}

}  // namespace

bool is_vowel_phoneme(const std::string& name)
{
    static const char* const vowels[] = {"aa", "ae", "ah", "ao", "aw", "ax", "ay", "eh", "er",
                                         "ey", "ih", "iy", "ow", "oy", "uh", "uw"};
    for (const char* v : vowels)
        if (name == v)
            return true;
    return false;
}

std::string katakana_of_phonemes(const std::string& word, const std::vector<phoneme>& phonemes)
{
    std::vector<sounded> p = spelled_phonemes(word, phonemes);
    std::string out;
    // Writes the vowel at k after the kana of onset (k is a consonant's row,
    // glide a y between them) and returns the index after it, an r that only
    // lengthens it included.
    auto write_vowel = [&](size_t k, const kana_row* onset, bool glide) {
        vowel_sound v = vowel_of(word, p, k);
        if (onset == nullptr && glides_into(p, k) && v.letter != i)
            onset = &row_of("y");
        if (onset == nullptr)
            onset = &rows[0];
        const std::string& c = onset->consonant;
        bool stressed_ae = p[k].sound.name == "ae" && p[k].sound.stress > 0;
        if (glide && *onset->glide != '\0')
            out += std::string(onset->glide) + small_vowel(v.letter);
        else if (stressed_ae && (c == "k" || c == "g"))
            out += std::string(onset->glide) + "ャ";  // cache キャッシュ
        else
            out += onset->before[v.letter];
        size_t next = k + 1;
        if (is_named(p, next, "r") && !is_vowel_at(p, next + 1)) {
            v.tail = tail_before_r(v, p[k].sound.name);
            ++next;
        }
        out += v.tail;
        return next;
    };
    for (size_t k = 0; k < p.size();) {
        const std::string& c = p[k].sound.name;
        if (is_vowel_phoneme(c)) {
            k = write_vowel(k, nullptr, false);
            continue;
        }
        bool cluster = (c == "t" && is_named(p, k + 1, "s")) || (c == "d" && is_named(p, k + 1, "z"));
        if (cluster && !is_vowel_at(p, k + 2)) {
            if (doubles(word, p, k))
                out += "ッ";
            out += c == "t" ? "ツ" : "ズ";
            k += 2;
            continue;
        }
        const kana_row& row = row_of(c);
        if (is_vowel_at(p, k + 1)) {
            if (doubles(word, p, k))
                out += "ッ";
            // After k, g and s a w before i or e is the vowel alone (quick
            // クイック, switch スイッチ), elsewhere ウィ (bandwidth バンドウィドス).
            bool after_kgs = k > 0 && (is_named(p, k - 1, "k") || is_named(p, k - 1, "g") || is_named(p, k - 1, "s"));
            const std::string& v = p[k + 1].sound.name;
            if (c == "w" && after_kgs && (v == "ih" || v == "iy" || v == "eh" || v == "ey"))
                k = write_vowel(k + 1, nullptr, false);
            else
                k = write_vowel(k + 1, &row, yod_before(word, p, k));
            continue;
        }
        if (is_named(p, k + 1, "y") && is_vowel_at(p, k + 2) && *row.glide != '\0') {
            k = write_vowel(k + 2, &row, true);  // value バリュー
            continue;
        }
        if (doubles(word, p, k))
            out += "ッ";
        bool before_lips = is_named(p, k + 1, "p") || is_named(p, k + 1, "b") || is_named(p, k + 1, "m");
        bool before_k = is_named(p, k + 1, "k") || is_named(p, k + 1, "g");
        bool before_ru = is_named(p, k + 1, "r") && is_named(p, k + 2, "uw");
        if (c == "m" && before_lips)
            out += "ン";
        else if (c == "ng" && before_k)
            out += "ン";
        else if ((c == "t" || c == "d") && before_ru)
            out += c == "t" ? "トゥ" : "ドゥ";  // true トゥルー
        else
            out += row.alone;
        ++k;
    }
    return out;
}
