// What a terminal sends on the keyboard's line, read one item at a time: a key
// (a byte, or the escape sequence of an arrow or a function key) or an answer
// to a query of the program's. Everything that reads the terminal's bytes, the
// keys' decoder, the look for a waiting Escape and the wait for an answer,
// reads them here, so all of them cut the bytes in the same places.
#pragma once

#include <cstddef>

#include "machine/machine.h"

enum class input_kind {
    key,                // key is its PC-98 code
    cursor_answer,      // ESC [ row ; column R: values[0] and values[1], 1-based (0 when unreadable)
    background_answer,  // ESC ] 11 ; rgb:R/G/B and BEL or ST: values 0-65535, or -1 when unreadable
    dropped,            // the rest of an answer past the bound (or bytes that cannot be anything): no key
    incomplete,         // the bytes end inside a sequence that may go on
};

// What the bytes after an item go on with: an answer past the length bound
// is taken up to the bound, and the rest of it, however long, is dropped as
// it comes, up to its terminator.
enum class answer_rest {
    none,
    string,    // of ESC ]: up to BEL, ESC \ or the C1 ST (9Ch), or an ESC before ESC or [ (what comes next)
    sequence,  // of ESC [: up to its final byte
};

// The answers the program waits for, and where the bytes stand in one.
struct answers_awaited {
    bool background = false;  // ESC ] may begin the answer to the background query (else it is Alt with ])
    bool cursor = false;      // ESC [ ... R may be the cursor's answer
    answer_rest rest = answer_rest::none;  // the bytes go on with an answer past the bound
};

struct input_item {
    input_kind kind;
    size_t length;   // the bytes the item takes (0 for dropped: the answer ended just before)
    int key;         // the key it is; for an answer, the key it is when no query was made
    int values[3];
    answer_rest rest = answer_rest::none;  // what the bytes after this item go on with
};

// What a key's sequence with no PC-98 code of its own gives: none of Escape,
// Ctrl-Z and space, so that no arrow or function key ends a prompt by surprise.
constexpr int other_key = 0x00;

// The most bytes an item takes: a control sequence longer than that is one
// other key of that many bytes, or an answer past its bound, so that an item
// cut by the end of a read can always be carried whole to the next (else the
// reads would cut it elsewhere than the decoder does). Answers are far
// shorter (ESC ] 11 ; rgb:RRRR/GGGG/BBBB ESC \ is 28 bytes).
constexpr size_t longest_item = 64;

// The item that starts at bytes[0] (count at least 1), from a terminal.
// at_end: nothing more is coming, so a sequence cut short is the key it stands
// as (a lone ESC is Escape), and an answer cut short is the answer as it stands
// (its final ESC included: never an Escape).
input_item parse_input(const byte* bytes, size_t count, const answers_awaited& awaited, bool at_end);
