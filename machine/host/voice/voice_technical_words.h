// The words of technical Japanese that the engine's dictionary reads as
// everyday words (行 as a line of text is ぎょう, not くだり; 値 is あたい, not
// the price ね): the readings that manuals take, given to the engine in
// katakana in place of the written word.
#pragma once

#include <string>
#include <vector>

#include "machine/host/voice/voice_engine_dictionary.h"

// Replaces, in words (as the engine's dictionary cut text), each technical
// word by its reading; the words replaced become one noun. The text is
// rewritten to match: each word's from and length stay true of it.
void with_technical_readings(std::string& text, std::vector<dictionary_word>& words);
