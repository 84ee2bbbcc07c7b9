// Conversions between encodings that both machines need. Every iconv converter
// the program uses is opened by open_conversion, so that one place asks iconv
// for its names.
#pragma once

#include <cstddef>
#include <iconv.h>
#include <string>

#include "machine/machine.h"

// What open_conversion gives when iconv cannot convert between the two.
inline const iconv_t no_conversion = reinterpret_cast<iconv_t>(-1);

// A converter from the encoding named from to the one named to (iconv's
// names), or no_conversion.
iconv_t open_conversion(const char* to, const char* from);

// Closes what open_conversion gave; no_conversion is let be.
void close_conversion(iconv_t converter);

// Appends code (a Unicode code point) to out in UTF-8.
void append_utf8(std::string& out, char32_t code);

// Reads code page 932 a character at a time: opened once for a loop over many
// characters, as a converter costs far more to open than to use.
struct cp932_decoder {
    iconv_t to_utf32 = no_conversion;
};

cp932_decoder open_cp932_decoder();
void close_cp932_decoder(cp932_decoder& decoder);

// The code point the character bytes (one or two bytes of code page 932) stands
// for, or 0 when it stands for none (or iconv has no code page 932).
char32_t cp932_character(cp932_decoder& decoder, const byte* bytes, size_t length);

// Appends the UTF-8 of bytes (one character of code page 932) to out; false,
// with nothing appended, when they are no character.
bool append_cp932_as_utf8(cp932_decoder& decoder, const byte* bytes, size_t length, std::string& out);
