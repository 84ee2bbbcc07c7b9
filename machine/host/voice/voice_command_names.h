// The names of Unix commands, files and tools as engineers say them aloud:
// a kept list of those said by custom (git ギット, chmod チェンジモード), and
// the rule for a name that begins with letters no English word begins with
// (fstab エフエスタブ: its first letter by name, then the rest as a word).
#pragma once

#include <string>

// The customary reading (katakana, UTF-8) of a name exactly as written, or ""
// when the list has none.
std::string command_name_reading(const std::string& name);

// Whether the name's first two letters are no start of an English word (fs,
// zc, ct, pb, dq, gf), so that a reader says its first letter apart.
bool begins_with_no_english_onset(const std::string& name);
