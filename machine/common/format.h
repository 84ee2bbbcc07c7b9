// The formatting the console channels share: "%c" one byte (the low 8 bits of
// its value), "%d" a signed decimal, "%s" a byte string, "%%" a percent sign;
// every other byte stands for itself.
#pragma once

#include <cstdarg>
#include <string>

// Replaces out with the formatted bytes. A "%c" of 0 gives a NUL byte in out.
void format_bytes(std::string& out, const char* format, va_list values);
