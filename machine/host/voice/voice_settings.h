// The fixed values of reading aloud: where Debian puts the engine's parts, the
// settings a user may change, the pauses and the cues.
#pragma once

#include <cstddef>

// The user's settings, read once at start.
inline constexpr char voice_variable[] = "VELKORN_VOICE";          // "jtalk" turns reading aloud on
inline constexpr char voice_name[] = "jtalk";
inline constexpr char rate_variable[] = "VELKORN_VOICE_RATE";     // Open JTalk's -r
inline constexpr char engine_variable[] = "VELKORN_JTALK";        // the engine program
inline constexpr char dictionary_variable[] = "VELKORN_JTALK_DICTIONARY";
inline constexpr char voice_file_variable[] = "VELKORN_JTALK_VOICE";

// Open JTalk's own pace: close to an unhurried reading aloud, and the pace the
// voice was recorded at, so it sounds its best there.
inline constexpr double default_rate = 1.0;
inline constexpr double slowest_rate = 0.5;
inline constexpr double fastest_rate = 2.0;

// Debian's packages open-jtalk, open-jtalk-mecab-naist-jdic and
// hts-voice-nitech-jp-atr503-m001.
inline constexpr char default_engine[] = "open_jtalk";
inline constexpr char default_dictionary[] = "/var/lib/mecab/dic/open-jtalk/naist-jdic";
inline constexpr char dictionary_probe_file[] = "sys.dic";
inline constexpr char default_voice_file[] =
    "/usr/share/hts-voice/nitech-jp-atr503-m001/nitech_jp_atr503_m001.htsvoice";
inline constexpr char engine_package[] = "open-jtalk";
inline constexpr char dictionary_package[] = "open-jtalk-mecab-naist-jdic";
inline constexpr char voice_package[] = "hts-voice-nitech-jp-atr503-m001";

// A sentence that runs on very long is cut at a comma once it is this long
// (some 160 characters, over 20 s of speech), and anywhere once it reaches the
// longest: the display waits for the voice sentence by sentence, so a sentence
// without end must not hold everything up.
inline constexpr size_t long_sentence_bytes = 320;
inline constexpr size_t longest_sentence_bytes = 500;
// Open JTalk overflows and dies on a line of some 330 ASCII characters or more
// (a letter it does not know as part of a word it spells out): a sentence is
// cut at a blank or a comma once it holds this many, and anywhere at the most.
inline constexpr size_t long_latin_bytes = 150;
inline constexpr size_t most_latin_bytes = 250;

// The engine draws out every sound of the eighth accent phrase of a stretch
// with no pause and after it (some 530 ms each, where 60 to 120 ms is right):
// a pause is set so that no stretch holds more than this, one fewer than
// seven, as the voice foresees the engine's phrases from its dictionary and
// misses one of them in about two hundred.
inline constexpr int most_phrases_in_breath = 6;
// The engine makes a line's sound in about a tenth of its length, and all of it
// before the first sample: a piece that says more than this many morae (some
// 30 s of speech at rate 1.0) is given to it in several lines, cut at pauses,
// so that each is made well within its bound even on a busy machine.
inline constexpr int most_engine_line_morae = 240;

// The engine makes a sentence's sound in about a twelfth of its length with
// its own silences (some 1 s), and all of it before the first sample. Starting
// from quiet (the start key, the continue key, a paragraph's cue), a sentence
// longer than about 11 characters (some 1.5 s of speech, 0.2 s to make) is said
// in two: its first piece ends at its first comma or else where a phrase ends,
// once that piece holds a word of three characters (はい、, 他に、, Debian).
inline constexpr size_t quick_piece_weight = 22;  // two per Japanese character, three per Latin letter
inline constexpr size_t first_piece_least_bytes = 6;
// No comma and no phrase end by then: the sentence is left whole.
inline constexpr size_t quick_start_gives_up_bytes = 120;

// The engine's sound begins and ends with a long silence of its own (about
// 0.4 s and 0.55 s); it is trimmed to these margins around the words, and the
// rest after each sentence is set here instead. The engine pauses some 0.4 to
// 0.5 s at a comma inside a line: with the margins, the end of a sentence, a
// list item or a table's row is half as long again (0.75 s), so that a listener
// tells it from a comma, and a paragraph's end, or a heading's, longer again
// (1.2 s).
inline constexpr int lead_margin_ms = 30;
inline constexpr int tail_margin_ms = 60;
inline constexpr int rest_after_stop_ms = 660;
inline constexpr int rest_after_comma_ms = 150;
inline constexpr int rest_after_phrase_ms = 90;
inline constexpr int rest_after_cut_ms = 0;
inline constexpr int paragraph_rest_ms = 450;
// Below this the engine's samples count as silence when trimming.
inline constexpr int silence_level = 200;

// The longest the engine may take to give the sound of one sentence (it takes
// about a tenth of the sentence's length): one that takes longer is ended and
// the sentence skipped; at start, the program does not start.
inline constexpr int engine_bound_ms = 10'000;
// What the engine says, unheard, at start, to show that it, its dictionary and
// its voice work together (あ).
inline constexpr char trial_words[] = "\xE3\x81\x82";
// How every HTS voice file begins.
inline constexpr char voice_file_start[] = "[GLOBAL]";

// The paragraph cues. The voice set ends with a long "bu-u-u" for the device to
// say, so its cue is a low, round hum; the plain set's is two bright notes.
inline constexpr int cue_level = 5000;
inline constexpr double voice_cue_hz = 196.0;
inline constexpr int voice_cue_ms = 360;
inline constexpr double plain_cue_first_hz = 1318.5;
inline constexpr double plain_cue_second_hz = 987.8;
inline constexpr int plain_cue_note_ms = 110;
// A breath between the cue and the next paragraph's first words.
inline constexpr int rest_after_cue_ms = 250;
