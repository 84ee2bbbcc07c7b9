// What must hold of the console model's screen whatever bytes reached it.
#pragma once

#include <string>

// Every double-width character has both its halves, every cell is a byte or a
// pair of the width it is drawn at, and the function-key line holds nothing but
// blanks while it is shown. On a fault, where names the first one.
bool screen_cells_whole(std::string* where = nullptr);
// The cursor lies in the scroll area (with the wrap pending only in the last
// column), and the stream scanner's state is one it can be in.
bool cursor_on_screen();
