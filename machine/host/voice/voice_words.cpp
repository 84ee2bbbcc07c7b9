// A piece is read in runs: a run of ASCII without blanks (a word, a name, an
// address, a number with its signs) is said as a whole, the rest is handed on
// as it stands, but for the few signs the engine says wrongly or not at all.
#include "machine/host/voice/voice_words.h"

#include <algorithm>
#include <regex>
#include <vector>

#include "machine/common/code_conversion.h"
#include "machine/host/voice/voice_breath_groups.h"
#include "machine/host/system/messages.h"
#include "machine/host/voice/voice_engine_dictionary.h"
#include "machine/host/voice/voice_latin_reading.h"
#include "machine/host/voice/voice_letter_to_sound.h"
#include "machine/host/voice/voice_lexicon.h"
#include "machine/host/voice/voice_user_words.h"

namespace {

// English words said together with no pause between them, at the most.
constexpr size_t english_phrase_words = 4;

// Digits in an address past this many are no number a reader would say.
constexpr size_t longest_number_in_address = 4;

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alnum(char c) { return is_digit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The next code point of valid UTF-8 (what the converter gives); its length in
// length.
unsigned code_at(const std::string& text, size_t at, size_t& length)
{
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c < 0x80 || at + 1 >= text.size()) {
        length = 1;
        return c;
    }
    if (c < 0xE0) {
        length = 2;
        return (c & 0x1Fu) << 6 | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu);
    }
    if (c < 0xF0 && at + 2 < text.size()) {
        length = 3;
        return (c & 0x0Fu) << 12 | (static_cast<unsigned char>(text[at + 1]) & 0x3Fu) << 6
            | (static_cast<unsigned char>(text[at + 2]) & 0x3Fu);
    }
    length = 1;
    return c;
}

bool is_wave_dash(unsigned code)
{
    return code == 0xFF5E || code == 0x301C;  // ～ 〜
}

// Signs the engine says wrongly or not at all, by what a reader calls them;
// box lines are layout and say nothing. Full-width letters and digits become
// ASCII, so that they are read as the same words. A wave dash between numbers
// is a range, written as the ASCII one so that it is read as one.
std::string signs_named(const std::string& text)
{
    std::string out;
    size_t at = 0;
    while (at < text.size()) {
        size_t length;
        unsigned code = code_at(text, at, length);
        bool after_digit = !out.empty() && is_digit(out.back());
        at += length;
        if (code >= 0x2460 && code <= 0x2473) {           // ① .. ⑳
            out += std::to_string(code - 0x2460 + 1);
        } else if (code >= 0x2190 && code <= 0x2193) {    // ← ↑ → ↓
            out += "やじるし";
        } else if (code == 0x21D2) {                      // ⇒
            out += "ならば";
        } else if (code == 0x203B) {                      // ※
            out += "こめじるし";
        } else if (code == 0xA9) {                        // ©
            out += "コピーライト";
        } else if (code >= 0x2500 && code <= 0x257F) {    // box drawing
            out.push_back(' ');
        } else if ((code >= 0xFF10 && code <= 0xFF19) || (code >= 0xFF21 && code <= 0xFF3A)
                   || (code >= 0xFF41 && code <= 0xFF5A)) {
            out.push_back(static_cast<char>(code - 0xFF00 + 0x20));
        } else if (is_wave_dash(code) && after_digit && at < text.size() && is_digit(text[at])) {
            out.push_back('-');
        } else {
            append_utf8(out, code);
        }
    }
    return out;
}

std::string without_leading_zeros(const std::string& digits)
{
    size_t at = digits.find_first_not_of('0');
    return at == std::string::npos ? "0" : digits.substr(at);
}

// A run of numbers and signs read as a reader reads it; "" when it is none.
std::string number_reading(const std::string& run)
{
    static const std::regex date(R"((\d{4})[-/](\d{1,2})[-/](\d{1,2}))");
    static const std::regex time(R"((\d{1,2}):(\d{2})(?::(\d{2}))?)");
    static const std::regex range(R"((\d+(?:\.\d+)?)-(\d+(?:\.\d+)?))");
    static const std::regex version(R"(\d+(?:\.\d+){2,})");
    static const std::regex thousands(R"(\d{1,3}(?:,\d{3})+)");
    static const std::regex decimal(R"(\d+\.\d+)");
    std::smatch m;
    if (std::regex_match(run, m, date)) {
        int month = std::stoi(m[2]), day = std::stoi(m[3]);
        if (month >= 1 && month <= 12 && day >= 1 && day <= 31)
            return m[1].str() + "年" + std::to_string(month) + "月" + std::to_string(day) + "日";
    }
    if (std::regex_match(run, m, time)) {
        int hours = std::stoi(m[1]), minutes = std::stoi(m[2]);
        int seconds = m[3].matched ? std::stoi(m[3]) : 0;
        if (hours <= 24 && minutes <= 59 && seconds <= 59) {
            std::string said = std::to_string(hours) + "時";
            if (minutes > 0 || seconds > 0)
                said += std::to_string(minutes) + "分";
            if (seconds > 0)
                said += std::to_string(seconds) + "秒";
            return said;
        }
    }
    if (std::regex_match(run, decimal))
        return run;  // the engine reads a decimal point as one
    if (std::regex_match(run, m, range))
        return m[1].str() + "から" + m[2].str();
    if (std::regex_match(run, version)) {
        std::string said;
        for (char c : run)
            if (c == '.')
                said += "てん";
            else
                said.push_back(c);
        return said;
    }
    if (std::regex_match(run, thousands)) {
        std::string said;
        for (char c : run)
            if (c != ',')
                said.push_back(c);
        return without_leading_zeros(said);
    }
    return {};
}

// What a sign inside an address or a command is said as; "" for one that only
// joins (a hyphen, an underscore) or only marks (brackets, quotes).
const char* sign_name(char c)
{
    switch (c) {
    case '.': return "ドット";
    case '/': return "スラッシュ";
    case '@': return "アット";
    case '~': return "チルダ";
    case '+': return "プラス";
    case '#': return "シャープ";
    case '=': return "イコール";
    case '\\': return "バックスラッシュ";
    case '&': return "アンド";
    case '%': return "パーセント";
    case '*': return "アスタリスク";
    default: return "";
    }
}

// A run that is only a ruler or a table's frame: ----, ====, +---+, |.
bool is_layout(const std::string& run)
{
    for (char c : run)
        if (std::string("-=_*+~#|.:").find(c) == std::string::npos)
            return false;
    return run.size() >= 3 || run == "|" || run == "||";
}

size_t count_of(const std::string& text, char c)
{
    size_t n = 0;
    for (char x : text)
        n += x == c ? 1 : 0;
    return n;
}

// Names and the signs between them, the names by their words: sources.list,
// /usr/share/doc, debian-faq, user@example.org.
std::string address_reading(const std::string& address)
{
    // A single slash between two words (GNU/Linux, and/or) is heard as the
    // pair it joins; a path says its slashes.
    bool says_slashes = count_of(address, '/') != 1 || address[0] == '/' || address[0] == '~' || address[0] == '.'
        || address.back() == '/';
    std::string said;
    size_t at = 0;
    while (at < address.size()) {
        if (is_alnum(address[at])) {
            size_t end = at;
            while (end < address.size() && is_alnum(address[end]))
                ++end;
            std::string part = address.substr(at, end - at);
            // A long number in an address is an id or a date stamp, read out
            // digit by digit, not as trillions.
            bool long_number = part.size() > longest_number_in_address
                && part.find_first_not_of("0123456789") == std::string::npos;
            said += long_number ? digits_one_by_one(part) : latin_name_reading(part);
            at = end;
            continue;
        }
        char c = address[at++];
        bool last = at == address.size();
        if ((c == '.' || c == '/') && last && !said.empty())
            continue;  // a closing dot or slash says nothing
        if (c == '/' && !says_slashes)
            continue;
        // Numbers are said as numbers: a sign between two of them must keep
        // them apart (1.2 is not 12).
        if (*sign_name(c) == '\0' && !said.empty() && is_digit(said.back()) && !last && is_digit(address[at]))
            said += "、";
        // A point between numbers is a decimal's or a version's (0.9.12): てん.
        if (c == '.' && !said.empty() && is_digit(said.back()) && !last && is_digit(address[at]))
            said += "てん";
        else
            said += sign_name(c);
    }
    return said;
}

bool is_url(const std::string& run, size_t& rest)
{
    static const std::regex scheme(R"(^[A-Za-z][A-Za-z0-9+.-]*://)");
    std::smatch m;
    rest = 0;
    if (std::regex_search(run, m, scheme))
        rest = static_cast<size_t>(m.length(0));
    if (run.compare(rest, 4, "www.") == 0 || run.compare(rest, 4, "WWW.") == 0)
        return rest += 4, true;
    return rest > 0;
}

// Removes footnote marks (^[61]), which a reader passes over.
std::string without_footnote_marks(const std::string& run)
{
    static const std::regex mark(R"(\^\[\d+\])");
    return std::regex_replace(run, mark, "");
}

// Units of size after a number, as a reader says them (10M じゅうメガ, 3.5 GB
// さんてんごギガバイト).
const char* unit_reading(const std::string& unit)
{
    static const struct {
        const char* unit;
        const char* reading;
    } units[] = {
        {"K", "キロ"}, {"k", "キロ"}, {"M", "メガ"}, {"G", "ギガ"}, {"T", "テラ"}, {"P", "ペタ"},
        {"KB", "キロバイト"}, {"kB", "キロバイト"}, {"MB", "メガバイト"}, {"GB", "ギガバイト"},
        {"TB", "テラバイト"}, {"PB", "ペタバイト"}, {"KiB", "キビバイト"}, {"MiB", "メビバイト"},
        {"GiB", "ギビバイト"}, {"TiB", "テビバイト"}, {"Kbps", "キロビーピーエス"},
        {"Mbps", "メガビーピーエス"}, {"Gbps", "ギガビーピーエス"}, {"KHz", "キロヘルツ"}, {"kHz", "キロヘルツ"},
        {"MHz", "メガヘルツ"}, {"GHz", "ギガヘルツ"}, {"Hz", "ヘルツ"}, {"ms", "ミリ秒"},
    };
    for (const auto& u : units)
        if (unit == u.unit)
            return u.reading;
    return nullptr;
}

// A number said as the engine says numbers: a decimal or a whole number as it
// stands, "" for anything else.
bool is_plain_number(const std::string& run)
{
    static const std::regex number(R"(\d+(?:\.\d+)?)");
    return std::regex_match(run, number);
}

// Numbers with what follows them: a size (10M, 3.5GB), a share (0.015%), a time
// of day with am or pm (2:15pm), a product (10*1024), a crontab range with a
// step (0-23/2); "" when the run is none of these.
std::string measure_reading(const std::string& run)
{
    static const std::regex size(R"((\d+(?:\.\d+)?)([A-Za-z]{1,4}))");
    static const std::regex share(R"((\d+(?:\.\d+)?)%)");
    static const std::regex clock(R"((\d{1,2})(?::(\d{2}))?([AaPp])\.?[Mm]\.?)");
    static const std::regex product(R"(\d+(?:\*\d+)+)");
    static const std::regex stepped(R"((\d+)-(\d+)/(\d+))");
    static const std::regex every(R"(\*/(\d+))");
    std::smatch m;
    if (std::regex_match(run, m, size) && unit_reading(m[2]) != nullptr)
        return m[1].str() + unit_reading(m[2]);
    if (std::regex_match(run, m, share))
        return m[1].str() + "パーセント";
    if (std::regex_match(run, m, clock)) {
        int hours = std::stoi(m[1]);
        int minutes = m[2].matched ? std::stoi(m[2]) : 0;
        if (hours >= 1 && hours <= 12 && minutes <= 59) {
            std::string said = (m[3] == "a" || m[3] == "A" ? "午前" : "午後") + std::to_string(hours) + "時";
            if (minutes > 0)
                said += std::to_string(minutes) + "分";
            return said;
        }
    }
    if (std::regex_match(run, product)) {
        std::string said;
        for (char c : run)
            if (c == '*')
                said += "かける";
            else
                said.push_back(c);
        return said;
    }
    if (std::regex_match(run, m, stepped))
        return m[1].str() + "から" + m[2].str() + "まで" + m[3].str() + "おき";
    if (std::regex_match(run, m, every))
        return "アスタリスク、" + m[1].str() + "おき";
    return {};
}

// A sign standing alone: at a piece's start it only marks (a bullet, a
// footnote star, a prompt) and says nothing; inside a command line or a
// crontab line it carries meaning and is said by its name. A rule or a
// table's frame says nothing anywhere.
const char* lone_sign_reading(const std::string& sign, bool first, bool last)
{
    static const struct {
        const char* sign;
        const char* reading;
    } signs[] = {
        {"*", "アスタリスク"}, {"#", "シャープ"}, {">", "ダイナリ"}, {"<", "ショーナリ"}, {">>", "ダイナリダイナリ"},
        {"|", "パイプ"}, {"||", "オアオア"}, {"&", "アンド"}, {"&&", "アンドアンド"}, {"~", "チルダ"},
        {"2>", "ニダイナリ"}, {"2>&1", "ニダイナリアンドイチ"},
    };
    for (const auto& s : signs)
        if (sign == s.sign)
            return first || (last && (sign == "|" || sign == "||")) ? "" : s.reading;
    return nullptr;
}

// One run of ASCII without blanks; first and last: whether anything is said
// before it in its piece, and after it.
std::string run_reading(const std::string& whole, bool first, bool last)
{
    std::string run = without_footnote_marks(whole);
    // Brackets, quotes and sentence signs around a run belong to the sentence,
    // where the engine pauses at them as it should.
    static const std::string leading = "([{<\"'`";
    static const std::string trailing = ")]}>\"'`,;:!?.";
    size_t from = 0;
    while (from < run.size() && leading.find(run[from]) != std::string::npos)
        ++from;
    size_t to = run.size();
    while (to > from && trailing.find(run[to - 1]) != std::string::npos)
        --to;
    std::string before = run.substr(0, from), after = run.substr(to);
    std::string core = run.substr(from, to - from);
    if (core.empty()) {
        const char* named = lone_sign_reading(run, first, last);
        return named != nullptr ? std::string(named) : run;
    }
    if (const char* named = lone_sign_reading(core, first, last))
        return before + named + after;
    if (is_layout(core) || core == "$")
        return before + after;
    std::string said = measure_reading(core);
    if (said.empty())
        said = number_reading(core);
    if (!said.empty())
        return before + said + after;
    size_t rest;
    if (is_url(core, rest))
        return before + address_reading(core.substr(rest)) + after;
    if (core[0] == '-' && core.size() > 1 && core.find_first_not_of('-') != std::string::npos) {
        // An option: its dashes said once each, then its words.
        size_t dashes = core.find_first_not_of('-');
        for (size_t i = 0; i < dashes; ++i)
            said += "ハイフン";
        return before + said + address_reading(core.substr(dashes)) + after;
    }
    return before + address_reading(core) + after;
}

bool in_run(char c)
{
    return c > ' ' && c < 0x7F;
}

// A word of English prose: letters only, perhaps with an apostrophe (don't),
// and no initialism. A sign around it ends the phrase it is in, as the engine
// pauses there.
bool is_english_word(const std::string& run)
{
    if (run.empty())
        return false;
    for (char c : run)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\''))
            return false;
    // An initialism is spelled: letters' names run together would blur.
    return run == "a" || run == "A" || run == "I" || (run.size() > 1 && !is_initialism(run));
}

// Words a reader of English takes a breath before.
bool begins_english_phrase(const std::string& word)
{
    static const char* const starts[] = {
        "and", "or", "but", "that", "which", "who", "when", "where", "if", "because", "to", "of", "in",
        "for", "with", "on", "at", "by", "from", "into", "as", "the", "a", "an", "is", "are", "was", "were",
    };
    std::string lower;
    for (char c : word)
        lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    for (const char* s : starts)
        if (lower == s)
            return true;
    return false;
}

}  // namespace

void voice_words_start(const std::string& engine_dictionary)
{
    for (const std::string& sentence : user_words_load(user_words_path()))
        say_before_start(sentence);
    engine_dictionary_open(engine_dictionary);
    letter_to_sound_load(letter_to_sound_rules);
    lexicon_start();
}

std::string spoken_text(const std::string& utf8)
{
    std::string text = signs_named(utf8);
    std::string out;
    size_t at = 0;
    size_t words_in_phrase = 0;  // English words said together since the last pause
    bool last_run_english = false;
    bool last_run_number = false;
    size_t first_sign = text.find_first_not_of(' ');
    bool table_row = first_sign != std::string::npos && (text[first_sign] == '|' || text[first_sign] == '+');
    while (at < text.size()) {
        if (text[at] == ' ') {
            while (at < text.size() && text[at] == ' ')
                ++at;
            size_t end = at;
            while (end < text.size() && in_run(text[end]))
                ++end;
            // English is said in phrases of a few words: the blanks inside one
            // are no pause, and a phrase ends before a word that begins one
            // (a preposition, a conjunction, an article).
            std::string next = end > at ? text.substr(at, end - at) : std::string();
            // A unit after its number is one word with it (10 MB).
            if (last_run_number && unit_reading(next) != nullptr && std::string(unit_reading(next)).size() > 6)
                continue;
            if (last_run_english && is_english_word(next) && words_in_phrase < english_phrase_words
                && !(words_in_phrase >= 2 && begins_english_phrase(next)))
                continue;
            // The engine pauses at a blank as at a comma, and dies on a line
            // with some fifty blanks: it is given the comma. Around a run that
            // says nothing, one pause is enough.
            static const std::string pause = "、";
            if (!out.empty() && out.compare(out.size() - std::min(out.size(), pause.size()), pause.size(), pause) != 0)
                out += pause;
            words_in_phrase = 0;
            continue;
        }
        if (!in_run(text[at])) {
            out.push_back(text[at++]);
            last_run_english = false;
            last_run_number = false;
            words_in_phrase = 0;
            continue;
        }
        size_t end = at;
        while (end < text.size() && in_run(text[end]))
            ++end;
        std::string run = text.substr(at, end - at);
        bool last = text.find_first_not_of(' ', end) == std::string::npos;
        if (run == "|" && table_row)
            ;  // a table's column line
        else if (last_run_number && unit_reading(run) != nullptr)
            out += unit_reading(run);
        else
            out += run_reading(run, out.empty(), last);
        last_run_number = is_plain_number(run);
        last_run_english = is_english_word(run);
        words_in_phrase = last_run_english ? words_in_phrase + 1 : 0;
        at = end;
    }
    return in_breath_groups(out);
}
