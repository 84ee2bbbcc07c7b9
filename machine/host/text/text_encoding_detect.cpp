// Telling a text's encoding: uchardet's judgement, taken only when the sample
// is valid in that encoding. Shift-JIS text is the program's own and must never
// be converted by mistake, so anything doubtful is taken as Shift-JIS.
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <strings.h>
#include <uchardet.h>
#include <vector>

#include "machine/common/code_conversion.h"
#include "machine/host/text/iso_2022_jp.h"
#include "machine/host/text/text_encoding.h"

namespace {

// The decoder for each encoding uchardet names that the program converts: an
// iconv name, or ISO-2022-JP for the program's own reading of it. EUC-JP is
// read as eucJP-ms, its superset with the NEC and IBM rows of code page 932.
struct known_encoding {
    const char* uchardet;
    const char* iconv;
};
constexpr known_encoding converted_encodings[] = {
    {"UTF-8", "UTF-8"},
    {"EUC-JP", "EUC-JP-MS"},
    {"ISO-2022-JP", "ISO-2022-JP"},
    {"UTF-16", "UTF-16"},  // only at the start, after its byte order mark
};

// Whether sample decodes in encoding without an invalid sequence (a character
// cut off by the sample's end is fine).
bool decodes_cleanly(const char* encoding, const byte* sample, size_t length)
{
    if (std::strcmp(encoding, "ISO-2022-JP") == 0) {
        std::vector<byte> euc(2 * length + 16);
        jis_reading reading;
        euc.resize(iso_2022_jp_to_euc_jp(reading, sample, length, euc.data(), false));
        return decodes_cleanly("EUC-JP-MS", euc.data(), euc.size());
    }
    iconv_t decoder = open_conversion("WCHAR_T", encoding);
    if (decoder == no_conversion)
        return false;
    char* in = reinterpret_cast<char*>(const_cast<byte*>(sample));
    size_t in_left = length;
    bool clean = true;
    while (in_left > 0) {
        wchar_t wide[1024];
        char* out = reinterpret_cast<char*>(wide);
        size_t out_left = sizeof wide;
        if (iconv(decoder, &in, &in_left, &out, &out_left) != static_cast<size_t>(-1))
            break;
        if (errno == EILSEQ)
            clean = false;
        if (errno != E2BIG)
            break;
    }
    close_conversion(decoder);
    return clean;
}

// Below this many bytes uchardet has too little to go on: a few characters
// of UTF-8 or Shift-JIS are often valid in the other encoding too, and its
// guess is often wrong (13 of 300 UTF-8 texts of 1 to 6 characters kept as
// Shift-JIS, 164 of 200 short Shift-JIS texts that are valid UTF-8 as well
// converted; bench/short_text_detection.sh).
constexpr size_t short_sample = 256;

// The text in code page 932 when sample decodes in encoding (empty: code page
// 932 itself) with no invalid sequence and no character cut off at its end; a
// character code page 932 lacks becomes 80h, a byte that reads as nothing.
bool read_as_cp932(const std::string& encoding, const byte* sample, size_t length, std::string& out)
{
    const char* from = encoding.empty() ? "CP932" : encoding.c_str();
    iconv_t decoder = open_conversion("WCHAR_T", from);
    iconv_t encoder = open_conversion("CP932", "WCHAR_T");
    bool clean = decoder != no_conversion && encoder != no_conversion;
    std::vector<wchar_t> wide(length + 1);
    char* in = reinterpret_cast<char*>(const_cast<byte*>(sample));
    size_t in_left = length;
    char* to = reinterpret_cast<char*>(wide.data());
    size_t to_left = wide.size() * sizeof(wchar_t);
    if (clean && iconv(decoder, &in, &in_left, &to, &to_left) == static_cast<size_t>(-1))
        clean = false;
    size_t characters = static_cast<size_t>(reinterpret_cast<wchar_t*>(to) - wide.data());
    out.clear();
    if (clean && !encoding.empty()) {
        for (size_t i = 0; i < characters; ++i) {
            char bytes[8];
            char* w = reinterpret_cast<char*>(&wide[i]);
            size_t w_left = sizeof(wchar_t);
            char* b = bytes;
            size_t b_left = sizeof bytes;
            iconv(encoder, nullptr, nullptr, nullptr, nullptr);
            if (iconv(encoder, &w, &w_left, &b, &b_left) == static_cast<size_t>(-1))
                out += "\x80";  // no character here: one that reads as nothing
            else
                out.append(bytes, static_cast<size_t>(b - bytes));
        }
    } else if (clean) {
        out.assign(reinterpret_cast<const char*>(sample), length);
    }
    close_conversion(decoder);
    close_conversion(encoder);
    return clean;
}

// How much text in code page 932 reads as Japanese, as points per character
// that is not ASCII: kana 2, half-width katakana, the common kanji (JIS level
// 1) and the punctuation 1, anything else (the rare kanji, Latin, Greek and
// Cyrillic letters, signs, a character code page 932 lacks) nothing. Japanese
// is mostly kana; a text read in the wrong encoding falls apart into rare
// kanji, half-width katakana and foreign letters.
struct japanese_reading {
    long points = 0;
    long characters = 0;
};

japanese_reading how_japanese(const std::string& text)
{
    japanese_reading r;
    for (size_t i = 0; i < text.size();) {
        auto b = static_cast<byte>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        ++r.characters;
        if (!((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) || i + 1 == text.size()) {
            r.points += b >= 0xA1 && b <= 0xDF ? 1 : 0;
            ++i;
            continue;
        }
        int code = b << 8 | static_cast<byte>(text[i + 1]);
        i += 2;
        if ((code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396))
            r.points += 2;
        else if ((code >= 0x8140 && code <= 0x81AC) || (code >= 0x889F && code <= 0x9872))
            r.points += 1;
    }
    return r;
}

bool reads_better(const japanese_reading& a, const japanese_reading& b)
{
    // a.points / a.characters > b.points / b.characters, none of them 0 characters.
    return a.points * b.characters > b.points * a.characters;
}

// Of the encodings a short text decodes cleanly in, the one in which it reads
// most as Japanese; Shift-JIS, the program's own, where none reads better.
std::string most_japanese_reading(const byte* sample, size_t length)
{
    std::string chosen;  // empty: Shift-JIS
    std::string text;
    bool read = read_as_cp932("", sample, length, text);
    japanese_reading best = read ? how_japanese(text) : japanese_reading{};
    for (const char* encoding : {"UTF-8", "EUC-JP-MS"}) {
        if (!read_as_cp932(encoding, sample, length, text))
            continue;
        japanese_reading r = how_japanese(text);
        if (!read || reads_better(r, best)) {
            chosen = encoding;
            best = r;
            read = true;
        }
    }
    return chosen;
}

}  // namespace

std::string uchardet_name(const byte* sample, size_t length)
{
    uchardet_t detector = uchardet_new();
    if (detector == nullptr)
        return {};
    uchardet_handle_data(detector, reinterpret_cast<const char*>(sample), length);
    uchardet_data_end(detector);
    std::string name = uchardet_get_charset(detector);
    uchardet_delete(detector);
    return name;
}

std::string detect_text_encoding(const byte* sample, size_t length, bool at_start)
{
    if (at_start && length >= 3 && std::memcmp(sample, "\xEF\xBB\xBF", 3) == 0)
        return "UTF-8";
    std::string name = uchardet_name(sample, length);
    bool short_text = length < short_sample;
    for (const known_encoding& e : converted_encodings) {
        // In a short text only the encodings that say so themselves: the
        // escapes of ISO-2022-JP, the byte order mark of UTF-16.
        bool marked = std::strcmp(e.iconv, "ISO-2022-JP") == 0 || std::strcmp(e.iconv, "UTF-16") == 0;
        if (strcasecmp(name.c_str(), e.uchardet) == 0 && (at_start || std::strcmp(e.iconv, "UTF-16") != 0) &&
            (marked || !short_text) && decodes_cleanly(e.iconv, sample, length))
            return e.iconv;
    }
    return short_text ? most_japanese_reading(sample, length) : std::string();
}
