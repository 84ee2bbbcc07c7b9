// The host's encodings: the locale's character set, what kind it is, and text
// converted between it, code page 932 (the program's own) and UTF-8. The C and
// POSIX locales count as UTF-8 throughout: a terminal today sends UTF-8 even
// where the locale was never set.
#pragma once

#include <string>

#include "machine/common/code_conversion.h"

enum class encoding_kind { utf8, shift_jis, other };

// Whether name is code page 932 under one of its names.
bool names_shift_jis(const char* name);

// What kind the character set codeset (as nl_langinfo names it) is.
encoding_kind kind_of_codeset(const char* codeset);

// What kind the locale's character set is.
encoding_kind locale_encoding();

// iconv's name for the locale's character set.
const char* locale_iconv_name();

// text in UTF-8; the bytes that are no character of code page 932 are left out.
// Safe from any thread.
std::string cp932_to_utf8(const std::string& text);

// Whether iconv here converts code page 932 to UTF-8 at all.
bool cp932_to_utf8_available();

// text in the locale's character set (as it is in a Shift-JIS locale, in UTF-8
// where iconv knows no such set); a character the set lacks becomes "?".
std::string cp932_to_locale(const std::string& text);

// text from the locale's character set in code page 932 (as it is in a
// Shift-JIS locale); a byte that is no character of the set, and a character
// code page 932 lacks, become "?".
std::string locale_to_cp932(const std::string& text);
