#include "machine/common/code_conversion.h"

#include <bit>

namespace {

// The code points bytes decode to (at most two: a pair whose first byte is no
// lead byte is two single-byte characters); how many, or 0 when they are no
// character or are cut off.
size_t decode(cp932_decoder& decoder, const byte* bytes, size_t length, char32_t (&out)[2])
{
    if (decoder.to_utf32 == no_conversion || length > 2)
        return 0;
    char in[2] = {};
    for (size_t i = 0; i < length; ++i)
        in[i] = static_cast<char>(bytes[i]);
    char* in_p = in;
    char* out_p = reinterpret_cast<char*>(out);
    size_t in_left = length;
    size_t out_left = sizeof out;
    iconv(decoder.to_utf32, nullptr, nullptr, nullptr, nullptr);
    if (iconv(decoder.to_utf32, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1) || in_left != 0)
        return 0;
    return (sizeof out - out_left) / sizeof out[0];
}

}  // namespace

iconv_t open_conversion(const char* to, const char* from)
{
    return iconv_open(to, from);
}

void close_conversion(iconv_t converter)
{
    if (converter != no_conversion)
        iconv_close(converter);
}

void append_utf8(std::string& out, char32_t code)
{
    if (code < 0x80) {
        out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
        out.push_back(static_cast<char>(0xC0 | code >> 6));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | code >> 12));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | code >> 18));
        out.push_back(static_cast<char>(0x80 | (code >> 12 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
}

cp932_decoder open_cp932_decoder()
{
    // UTF-32 in the machine's byte order, so that a code point is read as it is.
    return cp932_decoder{open_conversion(std::endian::native == std::endian::little ? "UTF-32LE" : "UTF-32BE",
                                         "CP932")};
}

void close_cp932_decoder(cp932_decoder& decoder)
{
    close_conversion(decoder.to_utf32);
    decoder.to_utf32 = no_conversion;
}

char32_t cp932_character(cp932_decoder& decoder, const byte* bytes, size_t length)
{
    char32_t out[2];
    return decode(decoder, bytes, length, out) == 1 ? out[0] : 0;
}

bool append_cp932_as_utf8(cp932_decoder& decoder, const byte* bytes, size_t length, std::string& out)
{
    char32_t characters[2];
    size_t count = decode(decoder, bytes, length, characters);
    for (size_t i = 0; i < count; ++i)
        append_utf8(out, characters[i]);
    return count > 0;
}
