// What reading aloud hears of the console's bytes: sentences and rests, with
// escape sequences and control bytes left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host/voice/voice_text.h"

namespace {

// The pieces of text as one string: each sentence in brackets, a paragraph rest
// as "|". The byte offsets at which a new sentence began go to starts.
std::string pieces_of(const std::string& bytes, std::vector<size_t>* starts = nullptr)
{
    voice_splitter s;
    std::vector<voice_piece> out;
    for (size_t i = 0; i < bytes.size(); ++i)
        if (splitter_feed(s, static_cast<byte>(bytes[i]), out) && starts != nullptr)
            starts->push_back(i);
    splitter_flush(s, out);
    std::string shown;
    for (const voice_piece& p : out)
        shown += p.paragraph_pause ? std::string("|") : "[" + p.text + "]";
    return shown;
}

struct splitting_case {
    const char* what;
    std::string bytes;
    std::string pieces;
};

TEST(voice_text, cuts_sentences_and_leaves_out_what_is_not_read)
{
    const splitting_case cases[] = {
        // こんにちは。今日は。
        {"full stops", "\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x42\x8d\xa1\x93\xfa\x82\xcd\x81\x42",
         "[\x82\xb1\x82\xf1\x82\xc9\x82\xbf\x82\xcd\x81\x42][\x8d\xa1\x93\xfa\x82\xcd\x81\x42]"},
        // 「はい。」と。 : the closing bracket stays with its sentence
        {"closing bracket", "\x81\x75\x82\xcd\x82\xa2\x81\x42\x81\x76\x82\xc6\x81\x42",
         "[\x81\x75\x82\xcd\x82\xa2\x81\x42\x81\x76][\x82\xc6\x81\x42]"},
        // ！？ together end one sentence
        {"stops in a row", "A\x81\x49\x81\x48" "B", "[A\x81\x49\x81\x48][B]"},
        {"line ends", "one\r\ntwo\r\n", "[one][two]"},
        {"empty lines: one rest", "one\r\n\r\n\r\n\r\ntwo\r\n", "[one]|[two]"},
        // 　two: an indented line begins a paragraph
        {"indent", "one\r\n\x81\x40two", "[one]|[two]"},
        {"no rest before any text", "\r\n\r\n\x81\x40one", "[one]"},
        // The start notice: hidden, cursor off, half-width katakana ﾌﾝ, cursor on, normal.
        {"hidden notice", "\x1B[16m\x1B[>5h 15\xcc\xdd\x1B[>5l\x1B[m", "[15\xcc\xdd]"},
        {"cursor position", "\x1B=!!X\x1B[2;3HY\x1B[0K", "[XY]"},
        {"designation and clear", "\x1B)3A\x1B*B", "[AB]"},
        // The console knows no control strings: ESC ] and ESC P are two bytes, what follows is drawn.
        {"string introducers", "\x1B]0;title\a" "A\x1BPdata\x1B\\B", "[0;titleAdataB]"},
        // In graph mode 82h A0h are two glyphs, a block and a blank, as on the screen; then あ.
        {"graph mode", "\x1B)3\x82\xA0\x1B)0\x82\xA0", "[\x82\xA0]"},
        {"sequence broken by a second escape", "A\x1B[3\x1B[1mB", "[A[1mB]"},
        // A byte from 80h up cannot be part of a sequence: it is text (あ).
        {"sequence broken by text", "\x1B[1\x82\xa0", "[\x82\xa0]"},
        {"control bytes", "A\a\bB\x1e\tC\x7f", "[AB C]"},
        {"blanks only", "   \x81\x40  ", ""},
        // The second byte of タ (83h 5Eh) is not a separate character.
        {"second bytes", "\x83\x5e\x83\x41", "[\x83\x5e\x83\x41]"},
    };
    for (const splitting_case& c : cases)
        EXPECT_EQ(pieces_of(c.bytes), c.pieces) << c.what;
}

TEST(voice_text, a_sentence_without_end_is_cut_to_a_length_the_engine_takes)
{
    std::string a = "\x82\xa0";  // あ
    std::string comma = "\x81\x41";
    // Long enough at the comma: cut there.
    std::string long_text;
    for (int i = 0; i < 110; ++i)
        long_text += a;
    EXPECT_EQ(pieces_of(long_text + comma + a), "[" + long_text + comma + "][" + a + "]");
    // A short one keeps its comma.
    EXPECT_EQ(pieces_of(a + comma + a), "[" + a + comma + a + "]");
    // No comma at all: cut at the longest, never inside a character.
    std::string endless;
    for (int i = 0; i < 600; ++i)
        endless += a;
    voice_splitter s;
    std::vector<voice_piece> out;
    for (char c : endless)
        splitter_feed(s, static_cast<byte>(c), out);
    splitter_flush(s, out);
    size_t total = 0;
    for (const voice_piece& p : out) {
        EXPECT_LE(p.text.size(), 500u);
        EXPECT_EQ(p.text.size() % 2, 0u);
        total += p.text.size();
    }
    EXPECT_EQ(total, endless.size());
}

TEST(voice_text, a_new_sentence_begins_at_its_first_character_with_words)
{
    std::vector<size_t> starts;
    // あ。 い\r\n  う : あ's second byte, い's second byte, う (after the line end)
    pieces_of("\x82\xa0\x81\x42 \x82\xa2\r\n\x1B[m  u", &starts);
    EXPECT_EQ(starts, (std::vector<size_t>{1, 6, 14}));
}

}  // namespace
