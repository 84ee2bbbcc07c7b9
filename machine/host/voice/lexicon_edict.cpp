// Reading edict line by line: EUC-JP converted to UTF-8 by iconv in blocks
// that end at a line end, each line's headword, reading and glosses taken
// apart as the format sets them out: HEADWORD [READING] /gloss/gloss/.../
#include "machine/host/voice/lexicon_edict.h"

#include <cerrno>
#include <cstdio>
#include <vector>

#include "machine/common/code_conversion.h"
#include "machine/host/voice/word_text.h"

const char* const edict_path = "/usr/share/edict/edict";

namespace {

// The code point of the UTF-8 character at s[k], which is then after it.
char32_t next_code_point(const std::string& s, size_t& k)
{
    unsigned char lead = static_cast<unsigned char>(s[k++]);
    if (lead < 0x80)
        return lead;
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : 1;
    char32_t code = lead & (0x3F >> extra);
    for (int n = 0; n < extra && k < s.size(); ++n)
        code = (code << 6) | (static_cast<unsigned char>(s[k++]) & 0x3F);
    return code;
}

// The katakana without its ・, or "" when text holds anything but katakana.
std::string katakana_only(const std::string& text)
{
    std::string kana;
    for (size_t k = 0; k < text.size();) {
        size_t from = k;
        char32_t c = next_code_point(text, k);
        if (c == U'・')
            continue;
        if (!((c >= U'ァ' && c <= U'ヺ') || c == U'ー'))
            return "";
        kana.append(text, from, k - from);
    }
    return kana;
}

// The ASCII of a headword in full-width Latin letters, or "".
std::string latin_of_full_width(const std::string& text)
{
    std::string latin;
    for (size_t k = 0; k < text.size();) {
        char32_t c = next_code_point(text, k);
        if (c >= U'Ａ' && c <= U'Ｚ')
            latin += static_cast<char>('A' + (c - U'Ａ'));
        else if (c >= U'ａ' && c <= U'ｚ')
            latin += static_cast<char>('a' + (c - U'ａ'));
        else
            return "";
    }
    return latin;
}

bool is_latin_and_katakana(const std::string& text)
{
    for (size_t k = 0; k < text.size();) {
        char32_t c = next_code_point(text, k);
        bool latin = (c >= U'Ａ' && c <= U'Ｚ') || (c >= U'ａ' && c <= U'ｚ');
        if (!latin && !((c >= U'ァ' && c <= U'ヺ') || c == U'ー' || c == U'・'))
            return false;
    }
    return true;
}

// Registers a reader of technical text does not mean, and the field of the
// solfège notes (ド, レ, ソ glossed do, re, so).
bool is_rejected_tag(const std::string& tag)
{
    static const char* const rejected[] = {"sl", "male-sl", "dial", "arch", "obs", "obsc", "vulg", "col", "joc",
                                           "abbr", "X", "on-mim", "ik", "ok", "oK", "iK", "io", "derog", "rare",
                                           "music"};
    if (!tag.empty() && tag.back() == ':')  // a dialect: (ksb:), (rkb:)
        return true;
    for (const char* r : rejected)
        if (tag == r)
            return true;
    return false;
}

bool is_sense_number(const std::string& tag)
{
    return !tag.empty() && tag.find_first_not_of("0123456789") == std::string::npos;
}

// One gloss: its leading tags ((n), (1), (comp)) and its text, without the
// explanation in brackets after it (key (lock, keyboard, ...)).
struct gloss_parts {
    std::vector<std::string> tags_before_number;
    bool has_number = false;
    std::vector<std::string> tags_after_number;
    std::string text;
    bool from_english = true;
};

// Whether the gloss names a language other than English as the loanword's
// source, as in "(fre: langue)" or "(ger: Heim)"; "wasei:" is English made
// in Japan.
bool names_other_source(const std::string& text)
{
    for (size_t open = text.find('('); open != std::string::npos; open = text.find('(', open + 1)) {
        size_t colon = text.find(':', open);
        if (colon == std::string::npos || colon - open != 4)
            continue;
        std::string language = text.substr(open + 1, 3);
        if (language.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos && language != "eng")
            return true;
    }
    return false;
}

gloss_parts parse_gloss(const std::string& gloss)
{
    gloss_parts parts;
    size_t k = 0;
    while (k < gloss.size() && gloss[k] == '(') {
        size_t close = gloss.find(')', k);
        if (close == std::string::npos)
            break;
        std::string tag = gloss.substr(k + 1, close - k - 1);
        if (is_sense_number(tag))
            parts.has_number = true;
        else
            (parts.has_number ? parts.tags_after_number : parts.tags_before_number).push_back(tag);
        k = close + 1;
        while (k < gloss.size() && gloss[k] == ' ')
            ++k;
    }
    std::string text = gloss.substr(k);
    parts.from_english = !names_other_source(text);
    size_t bracket = text.find(" (");
    if (bracket != std::string::npos && text.back() == ')')
        text.erase(bracket);
    parts.text = text;
    return parts;
}

bool any_tag(const std::vector<std::string>& tags, bool (*is_one)(const std::string&))
{
    for (const std::string& tag : tags)
        for (size_t from = 0; from <= tag.size();) {  // (n,vs): each of the list
            size_t comma = tag.find(',', from);
            if (comma == std::string::npos)
                comma = tag.size();
            if (is_one(tag.substr(from, comma - from)))
                return true;
            from = comma + 1;
        }
    return false;
}

bool any_rejected(const std::vector<std::string>& tags)
{
    return any_tag(tags, is_rejected_tag);
}

bool is_computing_tag(const std::string& tag)
{
    return tag == "comp";
}

void read_line(const std::string& line, const std::function<void(const loanword&)>& each)
{
    size_t space = line.find(' ');
    size_t first_slash = line.find(" /");
    if (space == std::string::npos || first_slash == std::string::npos)
        return;
    std::string headword = line.substr(0, space);
    std::string reading;
    if (line.compare(space, 2, " [") == 0) {
        size_t close = line.find(']', space);
        if (close == std::string::npos)
            return;
        reading = line.substr(space + 2, close - space - 2);
    }
    std::string latin = latin_of_full_width(headword);
    // A headword of letters and katakana (Ｅメール [イーメール]) is a loanword too.
    bool spelled_in_kana = reading.empty() || !latin.empty() || is_latin_and_katakana(headword);
    std::string kana = !spelled_in_kana ? "" : katakana_only(reading.empty() ? headword : reading);
    if (kana.empty())
        return;
    std::vector<std::string> glosses;
    for (size_t from = first_slash + 2; from < line.size();) {
        size_t slash = line.find('/', from);
        if (slash == std::string::npos)
            break;
        glosses.push_back(line.substr(from, slash - from));
        from = slash + 1;
    }
    bool common = false;
    for (const std::string& g : glosses)
        common = common || g == "(P)";
    bool entry_rejected = false;
    bool sense_rejected = false;
    bool first_sense_rejected = false;
    bool computing = false;
    bool first_sense_computing = false;
    std::vector<loanword> found;
    for (size_t n = 0; n < glosses.size(); ++n) {
        gloss_parts parts = parse_gloss(glosses[n]);
        if (n == 0) {
            entry_rejected = any_rejected(parts.tags_before_number);
            sense_rejected = any_rejected(parts.tags_after_number);
            first_sense_rejected = sense_rejected;
        } else if (parts.has_number) {
            sense_rejected = any_rejected(parts.tags_before_number) || any_rejected(parts.tags_after_number);
        }
        if (n == 0 || parts.has_number)
            computing = any_tag(parts.tags_before_number, is_computing_tag)
                        || any_tag(parts.tags_after_number, is_computing_tag);
        if (n == 0)
            first_sense_computing = computing;
        bool rejected = entry_rejected || sense_rejected
                        || (!parts.has_number && n > 0 && any_rejected(parts.tags_before_number));
        if (latin.empty() && !rejected && is_ascii_letters(parts.text))
            each({parts.text, kana, false, common, computing, parts.from_english, static_cast<int>(n)});
    }
    if (!latin.empty() && !entry_rejected && !first_sense_rejected)
        each({latin, kana, true, common, first_sense_computing, true, 0});
}

}  // namespace

bool read_edict(const std::string& path, const std::function<void(const loanword&)>& each)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr)
        return false;
    iconv_t converter = open_conversion("UTF-8", "EUC-JP");
    if (converter == no_conversion) {
        std::fclose(file);
        return false;
    }
    std::string pending;  // EUC-JP bytes of a line not yet complete
    std::vector<char> block(1 << 16);
    std::string utf8;
    auto convert_lines = [&](size_t length) {
        utf8.resize(length * 3 / 2 + 16);
        char* from = pending.data();
        size_t from_left = length;
        char* to = utf8.data();
        size_t to_left = utf8.size();
        while (from_left > 0) {
            if (iconv(converter, &from, &from_left, &to, &to_left) != static_cast<size_t>(-1))
                continue;
            if (errno == E2BIG)
                break;
            ++from;  // a byte that is no EUC-JP: the line it is in is lost anyway
            --from_left;
        }
        utf8.resize(utf8.size() - to_left);
        for (size_t start = 0; start < utf8.size();) {
            size_t end = utf8.find('\n', start);
            if (end == std::string::npos)
                end = utf8.size();
            read_line(utf8.substr(start, end - start), each);
            start = end + 1;
        }
        pending.erase(0, length);
    };
    size_t got;
    while ((got = std::fread(block.data(), 1, block.size(), file)) > 0) {
        pending.append(block.data(), got);
        size_t last_line_end = pending.rfind('\n');
        if (last_line_end != std::string::npos)
            convert_lines(last_line_end + 1);
    }
    bool read_all = !std::ferror(file);
    if (!pending.empty())
        convert_lines(pending.size());
    close_conversion(converter);
    std::fclose(file);
    return read_all;
}
