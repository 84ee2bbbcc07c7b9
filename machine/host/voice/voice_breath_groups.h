// What the engine says between two pauses, kept within what it can say. The
// engine draws out every sound (about 530 ms each) from the eighth accent
// phrase of a stretch with no pause on: its voice was never trained on longer
// ones. A pause (、) is set before that, at the best place a reader would take
// a breath: after a particle or a verb's joining form, between phrases, never
// inside a word.
#pragma once

#include <string>
#include <vector>

// The text to give the engine (UTF-8), with the technical words' readings and
// a pause wherever a stretch would run past the engine's length; as it is
// when the engine's dictionary is not open.
std::string in_breath_groups(const std::string& spoken);

// Whether the engine would say anything of the line: it holds a letter, a
// digit, kana or a kanji (a line of signs alone makes no sound).
bool has_words_to_say(const std::string& line);

// The line cut into lines the engine can each say well within its bound of
// time: at pauses, once a line holds about most_engine_line_morae; a stretch
// with no pause that long is cut between characters.
std::vector<std::string> engine_lines(const std::string& line);
