/*
 * Binds MeCab's C functions to a table of pointers at run time, once for the whole process, and
 * gives every caller a reference to that one table.
 */
#include "machine/host/voice/mecab_library.h"

#include "machine/host/system/shared_library.h"

namespace {

mecab_library loaded_table()
{
    mecab_library m;
    // Each row ties a pointer to its symbol's name as a string, which the compiler cannot check
    // against the pointer's type; a function added to the struct needs its row here, or it stays
    // nullptr.
    m.loaded = library_load("libmecab.so.2", "libmecab2",
                            {
                                {library_slot(m.model_new), "mecab_model_new", nullptr},
                                {library_slot(m.model_new_tagger), "mecab_model_new_tagger", nullptr},
                                {library_slot(m.model_new_lattice), "mecab_model_new_lattice", nullptr},
                                {library_slot(m.model_destroy), "mecab_model_destroy", nullptr},
                                {library_slot(m.destroy), "mecab_destroy", nullptr},
                                {library_slot(m.lattice_destroy), "mecab_lattice_destroy", nullptr},
                                {library_slot(m.lattice_set_sentence), "mecab_lattice_set_sentence", nullptr},
                                {library_slot(m.parse_lattice), "mecab_parse_lattice", nullptr},
                                {library_slot(m.lattice_get_bos_node), "mecab_lattice_get_bos_node", nullptr},
                                {library_slot(m.lattice_get_sentence), "mecab_lattice_get_sentence", nullptr},
                            },
                            m.error);
    return m;
}

}  // namespace

const mecab_library& mecab()
{
    // A local static is initialized by the first caller while other threads wait, so a failed load
    // is kept too and not tried again.
    static const mecab_library table = loaded_table();
    return table;
}
