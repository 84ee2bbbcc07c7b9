// The English sound of a word no dictionary lists, from the letter-to-sound
// rules that come with the CMU pronouncing dictionary (Debian's festlex-cmu):
// one decision tree per letter, asking about the letters around it.
#pragma once

#include <string>
#include <vector>

// Where Debian installs them.
inline constexpr char letter_to_sound_rules[] = "/usr/share/festival/dicts/cmu/cmu_lts_rules.scm";

// Reads the rules from that file (festival's form); false when it cannot be
// read, and every word then has no sound.
bool letter_to_sound_load(const std::string& path);

// The phonemes of a word of ASCII letters (any case) in the dictionary's own
// symbols, vowels with their stress digit (p ae1 k ih0 jh); empty when the
// rules are not loaded or the word holds other bytes.
std::vector<std::string> letter_to_sound(const std::string& word);
