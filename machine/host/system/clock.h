// The program's timeline: the deadlines of its waits.
#pragma once

#include <cstdint>

// The deadline of a wait of ms milliseconds that starts now: it follows on from
// the last one while the program plays on, so short waits keep their time.
int64_t next_deadline(uint16_t ms);
// The moment the program stands at: its last wait's deadline while it keeps up
// with it, else now.
int64_t program_time_ns();
