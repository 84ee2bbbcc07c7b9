// A model of the PC-98 text screen as the program's three console channels see
// it: one 80-column screen, one cursor, the console device's escape sequences and
// deferred wrap for the two streams, and the direct console's own rules. Both
// machines keep their cursor with it: the simulated PC-98 reads its cells as the
// screen, the Linux host mirrors its effects on a real terminal through the view
// hooks below.
#pragma once

#include <cstddef>
#include <cstdint>

#include "machine/common/escape_scanner.h"
#include "machine/machine.h"

constexpr int screen_columns = 80;
constexpr int screen_rows = 25;

// Attribute bits as the PC-98 text screen keeps them. The colour is attr >> 5 in
// G R B order: 0 black, 1 blue, 2 red, 3 magenta, 4 green, 5 cyan, 6 yellow, 7 white.
constexpr byte attr_visible = 0x01;  // 0 means secret: not drawn, still takes its cell
constexpr byte attr_blink = 0x02;
constexpr byte attr_reverse = 0x04;
constexpr byte attr_underline = 0x08;
constexpr byte attr_vertical_line = 0x10;
constexpr byte attr_normal = 0xE1;  // white, visible

enum cell_part : byte { cell_single, cell_left, cell_right };

struct screen_cell {
    uint16_t code;   // single-byte code 0-255, or lead << 8 | trail in both halves of a pair
    byte attribute;  // bits as above
    byte part;       // cell_part
};

enum console_channel { channel_error, channel_output, channel_direct };

struct console_state {
    screen_cell cells[screen_rows][screen_columns];
    int row;             // cursor, 0-based
    int column;          // 0-79
    bool wrap_pending;   // the streams wrote column 80: the next glyph goes to the next line first
    byte stream_attribute;  // set by SGR, used by the two streams
    byte direct_attribute;  // used by the direct console
    byte clear_attribute;   // blanks made by clearing and scrolling
    bool cursor_shown;
    bool function_key_line; // shown: the scroll area is rows 0-23; hidden: 0-24
    int saved_row, saved_column;
    escape_scanner stream;  // how far the two streams' bytes have been read; kanji or graph mode
    int direct_lead;     // a Shift-JIS lead byte the direct console holds for its second byte, or -1
};

extern console_state console;

// A blank cell: a space in the clearing attribute.
constexpr byte blank_code = 0x20;

// Fresh screen: all cells blank with start_attribute, which is also the attribute
// of the two streams, of the direct console and of every later blank; cursor at
// row/column, scanner in ground state, function-key line shown, cursor shown,
// kanji mode. Calls no view hook.
void console_reset(byte start_attribute, int row, int column);
// Feeds bytes as the console receives them from a channel. For the two streams
// these are the bytes after text-mode translation (LF already sent as CR LF).
void console_write(console_channel channel, const byte* data, size_t length);
// Colour bits of the direct console's attribute; makes it visible.
void console_set_direct_colour(int colour);
// Blanks the scroll area, cursor to its top left.
void console_clear_window();
// Last row of the scroll area.
int console_scroll_bottom();

// View hooks: each machine defines these. The model calls them as it changes the
// screen, so a machine can mirror the screen on a real terminal.
// Every hook is called after the change it reports, and the changes are reported
// in the order they were made, so a mirror that applies them in turn ends equal to
// console.cells. Blanks are blank_code in console.clear_attribute.
// The cell at row/column changed (a glyph or a blank); for a pair, called for its
// left half only, and the pair takes both cells.
void view_cell(int row, int column);
// Cells first..last of row were blanked with the clearing attribute.
void view_erase(int row, int first, int last);
// Rows top..bottom moved up by one; bottom is blank.
void view_scroll(int top, int bottom);
// The text area (rows 0 to console_scroll_bottom()) was blanked; the cursor
// placement follows through view_cursor. The function-key line is not part of it.
void view_clear();
// The console's bell.
void view_bell();
// Cursor display turned on or off.
void view_cursor_shown(bool shown);
// End of one console_write (and of console_clear_window): the cursor now stands at
// console.row/console.column (with console.wrap_pending, the streams' next glyph
// goes to the next line first). Showing or hiding the function-key line is seen
// here as a change of console.function_key_line.
void view_cursor();
