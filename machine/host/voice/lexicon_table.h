// The lexicon as its sorted "word\treading\n" lines, kept in a cache file
// that is mapped and searched where it lies, so that a lexicon built once
// costs neither time nor memory to load again.
#pragma once

#include <string>

struct lexicon_table {
    const char* lines = nullptr;  // the sorted lines
    size_t size = 0;
    std::string built;            // the lines, when they live here and not in a mapped file
    void* mapping = nullptr;      // the mapped cache file, or nullptr
    size_t mapping_size = 0;
};

// Where the lexicon was found.
enum class lexicon_origin {
    cache,   // a cache file made from the same dictionaries
    built,   // built from the dictionaries, and the cache file written
    unsaved, // built, but the cache file could not be written
};

// The cache file: $XDG_CACHE_HOME/velkorn/lexicon, or ~/.cache/velkorn/lexicon;
// "" when there is no home to put it in.
std::string lexicon_cache_file();

// Fills table from cache_file when it was made from the dictionaries as they
// are now (their size and time of change) and is whole; else builds it from
// them and writes cache_file anew (a temporary file renamed over it). A cache
// that cannot be written, or cache_file "", means only that the next start
// builds it again.
lexicon_origin load_lexicon(const std::string& cache_file, const std::string& edict_file, const std::string& cmu_file,
                            lexicon_table& table);

// The reading on word's line, or "" when there is none; word as it is keyed.
std::string table_reading(const lexicon_table& table, const std::string& word);

void close_lexicon(lexicon_table& table);
