// Text files in the encodings Japanese text comes in. The program reads code
// page 932 (Shift-JIS); a file in UTF-8 (with or without a byte order mark),
// EUC-JP or ISO-2022-JP is converted to it as it is read. The encoding is found
// by uchardet on the file's first part that is not plain ASCII, checked against
// that part, and kept for the rest of the file; a part too short for uchardet
// is taken in the encoding in which it reads most as Japanese. What cannot be
// told is taken as Shift-JIS and passes byte for byte. VELKORN_FILE_ENCODING names an encoding
// for every file instead.
#pragma once

#include <cstddef>
#include <string>

#include "machine/common/text_file.h"

// How many bytes from the first one that is not ASCII the encoding is judged on
// in a file that can be read again from there (a FIFO or a device gives only
// its first block).
constexpr size_t text_encoding_sample_size = 64 * 1024;

// Reads VELKORN_FILE_ENCODING. Unset or empty: each file's encoding is found.
// A value iconv cannot convert to code page 932: says so in one sentence on
// the error stream and ends the program with status 1.
void text_encoding_start();

// The encoding of a text judged on sample, the text's first part that is not
// plain ASCII (at_start: the text's very start, where a byte order mark may
// stand): an iconv name to convert from ("ISO-2022-JP" is read by the program
// itself), or empty for code page 932 as it is.
std::string detect_text_encoding(const byte* sample, size_t length, bool at_start);

// The name uchardet alone gives sample, empty when it cannot tell (for
// measuring the detection).
std::string uchardet_name(const byte* sample, size_t length);

// Moves characters that code page 932 writes in its IBM rows (FAh-FCh, where
// Windows puts 髙 and the like) to the PC-98's NEC-selected rows, in place: what
// every converted text and argument holds, so that they match each other.
void use_pc98_rows(byte* text, size_t length);

// Puts the converter for fd (just opened, nothing read) on file.
void convert_text_file(text_file* file);
