// The CMU pronouncing dictionary as Festival ships it (Debian's festlex-cmu):
// one Scheme line a word, ("package" n (((p ae) 1) ((k ax jh) 0))), the
// syllables' phonemes with their stress.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "machine/host/voice/lexicon_phonemes.h"

// Where Debian installs it.
extern const char* const cmu_dictionary_path;

// Calls each for every word of ASCII letters (lower case) in the dictionary at
// path, once, with the sound of the variant a technical text most likely
// means: the noun's (object オブジェクト, not the verb's), else the one without
// a part of speech, the adjective's, the verb's. False when it cannot be read.
bool read_cmu(const std::string& path,
              const std::function<void(const std::string& word, const std::vector<phoneme>& sound)>& each);
