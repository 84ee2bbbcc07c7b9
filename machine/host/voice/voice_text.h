// The console bytes that reading aloud hears, cut into what the voice says: the
// two streams' bytes (code page 932, after text mode) in, sentences and pauses
// out. Escape sequences and control bytes are not read; the attribute a text
// is written in does not matter, so hidden text is read too.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "machine/common/escape_scanner.h"
#include "machine/machine.h"

// How a sentence ends, which sets the pause after it.
enum class sentence_end {
    stop,   // a full stop, an exclamation or a question mark, or a line end
    comma,  // cut at a comma or a blank because the sentence ran long
    cut,    // cut in the middle because it ran very long, or the voice had to catch up
};

struct voice_piece {
    bool paragraph_pause;  // an empty line after text: a longer rest, no words
    std::string text;      // code page 932, blanks kept, nothing else but words
    sentence_end end;
};

struct voice_splitter {
    escape_scanner scanner;  // the bytes read as the console reads them, kanji or graph mode too
    std::string sentence;   // words since the last cut
    bool has_words = false;     // sentence holds something to say, not only blanks
    bool after_stop = false;    // a sentence end came; closing brackets still belong to it
    bool at_line_start = true;
    bool line_has_words = false;
    bool paragraph_pending = false;  // text was read since the last paragraph pause
};

// Feeds one byte. Pieces that are complete go to out. True when this byte
// completes the first character with words of a new sentence: the moment at
// which the display is about to run a sentence further ahead of the voice.
bool splitter_feed(voice_splitter& s, byte b, std::vector<voice_piece>& out);
// Hands over the sentence begun so far, as when the voice is to catch up.
void splitter_flush(voice_splitter& s, std::vector<voice_piece>& out);
