// MeCab's library, loaded when the voice first opens the engine's dictionary:
// a run that does not read aloud never maps it. Its functions are called
// through this table.
#pragma once

#include <mecab.h>

#include <string>

struct mecab_library {
    bool loaded = false;
    std::string error;  // why it is not, naming the Debian package
    decltype(&mecab_model_new) model_new = nullptr;
    decltype(&mecab_model_new_tagger) model_new_tagger = nullptr;
    decltype(&mecab_model_new_lattice) model_new_lattice = nullptr;
    decltype(&mecab_model_destroy) model_destroy = nullptr;
    decltype(&mecab_destroy) destroy = nullptr;
    decltype(&mecab_lattice_destroy) lattice_destroy = nullptr;
    decltype(&mecab_lattice_set_sentence) lattice_set_sentence = nullptr;
    decltype(&mecab_parse_lattice) parse_lattice = nullptr;
    decltype(&mecab_lattice_get_bos_node) lattice_get_bos_node = nullptr;
    decltype(&mecab_lattice_get_sentence) lattice_get_sentence = nullptr;
};

// The table, the library loaded on the first call (from any thread). Its
// functions are there only when loaded is true.
const mecab_library& mecab();
