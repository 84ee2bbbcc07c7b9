// How Latin words sound in Japanese, from the dictionaries Debian installs:
// edict's katakana loanwords (package パッケージ) and, for a word no loanword
// is listed for, the CMU pronouncing dictionary's English sound written in
// katakana as Japanese loanwords write it. Both are read only when the voice is
// on, away from the program's thread, so that they never hold up the first
// sound: the lexicon made from them is kept in a cache file
// ($XDG_CACHE_HOME/velkorn/lexicon), which later starts only map.
#pragma once

#include <string>

// Starts reading the dictionaries in the background; call once the voice is on
// (calls after the first do nothing). A dictionary that is missing or
// unreadable is left out.
void lexicon_start();

// The katakana (UTF-8) a Japanese reader says for one Latin word (ASCII
// letters, as written: Debian, debian, DEBIAN), or "" when no dictionary knows
// it. Never waits: while the dictionaries are still being read (about a second,
// the first time only), every word gets "". Safe to call from any thread.
std::string lexicon_reading(const std::string& word);

// The reading of the word exactly as written, where a dictionary lists that
// form of it (GNU グヌー, which edict lists in capitals, against gnu ヌー).
std::string lexicon_reading_as_written(const std::string& word);

// Whether the dictionaries have been read, for those that would rather wait.
bool lexicon_ready();
// Waits up to ms for them to be read; whether they are. The first start builds
// the cache (about a second); every later one only maps it.
bool lexicon_wait_ready(int ms);
