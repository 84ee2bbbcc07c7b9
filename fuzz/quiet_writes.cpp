// The host's messages (machine/host/system/messages.cpp) write through the one
// wait, which no fuzz target links: what they would say goes nowhere.
#include <cstddef>

#include "machine/host/system/wait.h"

void write_all(int, const void*, size_t) {}
