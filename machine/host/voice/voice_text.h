// The console bytes that reading aloud hears, cut into what the voice says: the
// two streams' bytes (code page 932, after text mode) in, sentences and pauses
// out. Escape sequences and control bytes are not read; the attribute a text
// is written in does not matter, so hidden text is read too.
//
// A sentence is cut where a reader stops: at its full stop (with the closing
// brackets after it), where the page's layout begins a new unit (a list item, a
// command, a table's row, a line after one the writer ended early, a heading),
// at a paragraph's end (an empty line, a full-width space at a line's start, a
// heading's body or a paragraph's first line indented deeper), and, in a
// sentence that runs very long, at a comma. A line end inside a unit is no
// pause: the lines are joined as they stand, so a word the line end split is
// one word again (between two Latin words it stands for the blank that the
// wrapping took). A line's first characters are held until they show how the
// line begins. When the voice starts from quiet, a long first sentence is cut
// once early, at its first comma or where a phrase ends, so that the first
// words are heard soon.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "machine/common/escape_scanner.h"
#include "machine/host/voice/voice_line_start.h"
#include "machine/machine.h"

// How a piece ends, which sets the rest after it.
enum class sentence_end {
    stop,    // a full stop, an exclamation or a question mark, a paragraph's end
    comma,   // cut at a comma, because the sentence ran long or was the first after quiet
    phrase,  // cut where a phrase ends, a first sentence after quiet without an early comma
    cut,     // cut in the middle because it ran very long, or the voice had to catch up
};

struct voice_piece {
    bool paragraph_pause;  // a paragraph's end after text: a longer rest, no words
    std::string text;      // code page 932: words, and a blank where one separates them
    sentence_end end;
};

// Lines wider than this count as this wide.
inline constexpr size_t widest_counted_line = 256;

// The kind of the last character with words, for what a blank means next to it.
enum class script { none, latin, japanese };

struct voice_splitter {
    escape_scanner scanner;  // the bytes read as the console reads them, kanji or graph mode too
    std::string sentence;   // words since the last cut
    bool has_words = false;     // sentence holds something to say
    size_t latin = 0;           // ASCII bytes in sentence
    size_t speech_weight = 0;   // about how long sentence takes to say, in half morae
    bool after_stop = false;    // a sentence end came; closing brackets still belong to it
    bool stop_is_point = false; // that end is an ASCII or full-width point, which a digit or letter may follow
    bool blank_pending = false; // blanks came after the last word
    unsigned blanks = 0;        // how many (a tab counts as two)
    int bracket_depth = 0;      // brackets opened and not yet closed
    bool stop_in_brackets = false;      // a stop came inside the brackets still open
    bool stop_was_in_brackets = false;  // after_stop comes from a bracket closed after a stop
    script last_script = script::none;
    // Starting from quiet: the first sentence may be cut early, at first_comma
    // or phrase_end (byte offsets in sentence just after them; 0: none yet).
    bool from_quiet = true;
    size_t first_comma = 0;
    size_t phrase_end = 0;
    // What the last character of sentence is to a phrase (voice_text.cpp).
    int previous_role = 0;
    bool particle_after_word = false;  // it is a particle after a word, where a phrase may end
    // The last two characters with words (a pair's two bytes as one number).
    unsigned last_character = 0;
    unsigned character_before = 0;
    bool last_latin_word = false;       // that character is an ASCII letter or digit
    bool line_end_after_word = false;   // a line end came right after it, with no blank between

    // The page's layout, which says where a reader takes a new unit to begin.
    bool at_line_start = true;
    bool line_has_words = false;
    bool paragraph_pending = false;  // text was read since the last paragraph pause
    size_t indent = 0;               // columns of blanks at the start of this line (a tab to its stop)
    std::vector<held_character> held;  // the line's first characters, until they settle how it begins
    bool holding = false;
    bool dropping_rule = false;      // a table's border goes on: its signs are not read
    bool line_alone = false;         // this line is a command or a table's row: a unit of its own
    size_t line_columns = 0;         // columns of the line so far
    size_t line_text_columns = 0;    // those up to its last character that is no blank
    bool line_measured = true;       // the line so far came with no catching up inside it
    // The last line, against which the next line's start is judged.
    bool previous_words = false;     // it had words (else it was empty, or there was none)
    bool previous_measured = false;
    bool previous_alone = false;
    size_t previous_indent = 0;
    size_t previous_columns = 0;
    unsigned previous_last = 0;      // its last character with words
    // The unit the lines make: where its first line began.
    size_t unit_indent = 0;
    bool unit_is_item = false;       // its first line has an item's marker or an option
    bool unit_is_option = false;     // its first line begins with an option
    unsigned unit_lines = 0;         // its lines with words so far
    // How wide the text's lines are, for whether a line ended where the width ran out.
    std::array<unsigned, widest_counted_line> width_counts{};
    unsigned lines_counted = 0;
};

// Feeds one byte. Pieces that are complete go to out. True when this byte
// completes the first character with words of a new piece: the moment at which
// the display is about to run a piece further ahead of the voice.
bool splitter_feed(voice_splitter& s, byte b, std::vector<voice_piece>& out);
// Hands over the sentence begun so far, as when the voice is to catch up; the
// voice is then quiet, so the next sentence starts from quiet.
void splitter_flush(voice_splitter& s, std::vector<voice_piece>& out);

// The silence after a piece that ended so, at rate 1.0.
int rest_after_ms(sentence_end end);
// A rest the voice adds, at the speaking rate (the engine's -r): the engine's
// own pauses shrink and grow with the rate, and a rest that did not would
// stand out against them. A rate that is no number counts as 1.0.
int rest_at_rate(int ms, double rate);
