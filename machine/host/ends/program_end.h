// The program's own end, for the ways out that the host finds by itself.
#pragma once

// main hands the host the logic's end (beeper reset, the restore sequence on
// the error stream, status 1); the host cannot name it, as it is linked without
// the logic.
void set_program_end(void (*end)());
// Ends the run as every path of the program's own does: the keyboard's input
// has ended, or Escape was pressed while the host was held up. Without an end
// handed over (a test of the host alone), ends with status 1.
[[noreturn]] void end_as_program();
