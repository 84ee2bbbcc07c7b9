// The command processor.
#pragma once

// Whether run_command_line would start anything for line: COMSPEC is set and
// the line fits a command tail.
bool command_can_run(const char* line);
// Runs line through the program COMSPEC names, in a process group of its own, and
// waits for it in the one wait: its exit code, or -1 when nothing could be run.
int run_command_line(const char* line);
