// What the host says in its own words, before the console is set up.
#pragma once

#include <string>
#include <string_view>

// text as it may be shown on a terminal: every control byte, DEL and C1 control
// (raw or as UTF-8) and every byte that is not part of valid UTF-8 written as a
// visible \xNN, so that no setting, file name or other text from outside can
// move the cursor, retitle the window, switch screens or reach the clipboard.
std::string shown_safely(std::string_view text);

// Says "velkorn: " and the sentence, shown safely, on the error stream, and the
// run goes on: for what the user should know before anything is shown.
void say_before_start(const std::string& sentence);

// Says "velkorn: " and the sentence, shown safely, on the error stream and ends
// the program with status 1: the one way out when the run cannot start.
[[noreturn]] void refuse_to_start(const std::string& sentence);

// When error (an errno) is a shortage of the system's rather than a fault of
// what was asked for, the words that name it ("the program has run out of file
// descriptors (ulimit -n)" and so on); "" for any other error.
std::string shortage_named(int error);
