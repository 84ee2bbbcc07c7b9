// How a Japanese reader says a Latin name: a word as the word it is (the
// user's own reading, the engine's dictionary in any case form, the loanword
// or the English sound), an initialism or an unknown word spelled, a name made
// of words said in its parts.
#pragma once

#include <string>

// The reading (UTF-8, mostly katakana) of one name of ASCII letters and digits
// (Debian, linux, PulseAudio, x86, dpkg). A name of digits alone is left as it
// is, for the engine to say as a number.
std::string latin_name_reading(const std::string& name);

// Whether a dictionary knows the word of letters as a word (not only spelled).
// Never waits for the loanwords: before they are read it knows fewer words.
bool is_known_word(const std::string& word);

// Whether a word of letters is taken for an initialism, which is spelled: in
// capitals and short (CPU, APT), or without a vowel (dpkg, gz).
bool is_initialism(const std::string& word);

// Each digit by its name (404 ヨンゼロヨン), as digits in a name are said.
std::string digits_one_by_one(const std::string& digits);

// Each letter by its name (CPU シーピーユー).
std::string letters_spelled(const std::string& letters);
