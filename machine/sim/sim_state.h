// What the parts of the simulated PC-98 share among themselves; tests use sim.h.
#pragma once

#include <cstdint>
#include <string>

#include "machine/sim/sim.h"

// Fails the current test with why and the screen, and ends the run.
[[noreturn]] void sim_fail(const std::string& why);

// Moves virtual time on; ends the run when it passes the time limit.
void sim_advance(uint64_t ms);
// Virtual ms each byte written to the error stream takes.
uint32_t sim_error_byte_cost_ms();
// One more event of that kind: runs the actions waiting for it.
void sim_count_event(sim_count count);

// The view drawn anew from the screen, as the host's view draws the terminal
// after a continue or a resize.
void sim_view_repaint();

// Standard output's redirection buffer written out to the file.
void sim_flush_output();

// The fresh state of each part, for sim_reset.
void sim_reset_clock();
void sim_reset_channels();
void sim_reset_view();
void sim_reset_keys();
void sim_reset_devices();
void sim_reset_files();

// name with the letters a-z in upper case; second bytes of pairs left alone.
std::string sim_dos_upper(std::string_view name);
// Path of name (MS-DOS style, relative to the current directory) in the file
// directory, matching each part without regard to case; empty when a directory on
// the way is missing. A missing last part is kept as typed.
std::string sim_host_path(std::string_view name);
// Ordinary files of the directory part of pattern whose 8.3 names match its name
// part, upper case, in creation order.
std::vector<std::string> sim_search(std::string_view directory, std::string_view name_pattern);
