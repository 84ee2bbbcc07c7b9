// What the first characters of a line say about the unit it begins: a list
// item's marker, a command prompt, a table's row or border. The splitter holds
// a line's first characters until they settle this (voice_text.cpp).
#pragma once

#include <cstddef>
#include <vector>

#include "machine/machine.h"

// One character at a line's start, as the console drew it.
struct held_character {
    byte bytes[2];
    unsigned char count;  // 1 or 2
    bool blank;           // an ASCII or full-width space, or a tab
};

enum class line_mark {
    none,
    bullet,  // a sign alone before a blank (* - + o ・ ●): not read, the item's words are
    number,  // 1. 1.2. A.1. 1) (1) ①: read with its item
    option,  // -a --all: the term of an option list
    prompt,  // $ # % before a blank: a command, a line of its own
    table,   // | at the start: a table's row, a line of its own
    rule,    // +--- |--- ===: a table's border, not read
};

struct line_start {
    line_mark mark = line_mark::none;
    size_t word_columns = 0;   // columns of the line's first word (all held, if it is longer)
    bool first_latin = false;  // the first character is ASCII
    byte first = 0;            // its first byte
    size_t marker_characters = 0;  // held characters the marker takes (a bullet's with its blanks)
};

// Held characters that settle the line's start: its first word is complete, or
// long enough that nothing changes with more.
bool line_start_settled(const std::vector<held_character>& held);
line_start read_line_start(const std::vector<held_character>& held);
// A character that may go on a table's border, which is not read.
bool is_rule_sign(byte b);
