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
    for (const known_encoding& e : converted_encodings)
        if (strcasecmp(name.c_str(), e.uchardet) == 0 && (at_start || std::strcmp(e.iconv, "UTF-16") != 0) &&
            decodes_cleanly(e.iconv, sample, length))
            return e.iconv;
    return {};
}
