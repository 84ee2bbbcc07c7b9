// The shell's arguments as the program sees them.
#pragma once

#include "machine/machine.h"

// Keeps the shell's arguments and converts them to code page 932 for the program.
void arguments_start(int count, char** values);

// The bytes to open for a file name the program passes: the argument as the user
// typed it when name is one of the converted arguments, else name itself.
const char* original_file_name(const byte* name);
