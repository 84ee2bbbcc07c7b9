// What the engine is given for a piece of text: the same words, written as a
// Japanese reader says them. Latin words become the words they are (or are
// spelled when they are initialisms or unknown); URLs, paths, e-mail addresses,
// options and file names are said as their words with short joins; dates,
// times, ranges and versions as numbers are read; signs by their names, and
// signs that are only layout not at all. Only the voice hears this: the
// display, the speech device and the redirected records keep the text as it is.
#pragma once

#include <string>

// Reads the user's own pronunciations, opens the engine's dictionary and starts
// reading the loanword dictionaries; call once the voice is on.
void voice_words_start(const std::string& engine_dictionary);

// The text to give the engine for one piece (UTF-8 in, UTF-8 out).
std::string spoken_text(const std::string& utf8);
