// Which frames sent to the speech device sound a paragraph cue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host/voice/voice_cues.h"

namespace {

std::string frame(const std::string& text)
{
    bool number = !text.empty() && text[0] >= '0' && text[0] <= '9';
    return std::string("\x02") + (number ? '\x84' : '\x81') + text + "\x03";
}

std::string voice_set()
{
    std::string text = "bu";
    for (int i = 0; i < 46; ++i)
        text += "*u";
    return frame("s2") + frame("m1") + frame(text);
}

std::string plain_set()
{
    return frame("0001") + frame("0001") + frame("0001") + frame("0001");
}

// The cues heard, one letter each: v for the voice set's, p for the plain set's.
std::string cues_of(const std::string& bytes)
{
    frame_reader reader;
    std::string heard;
    for (char c : bytes) {
        paragraph_cue cue = read_frame_byte(reader, static_cast<byte>(c));
        if (cue == paragraph_cue::voice_set)
            heard += 'v';
        else if (cue == paragraph_cue::plain_set)
            heard += 'p';
    }
    return heard;
}

TEST(voice_cues, one_cue_for_each_paragraph_set)
{
    struct {
        const char* what;
        std::string bytes;
        std::string cues;
    } cases[] = {
        {"voice sets", voice_set() + voice_set(), "vv"},
        {"plain sets", plain_set() + plain_set() + plain_set(), "ppp"},
        {"sets of both kinds", plain_set() + voice_set() + plain_set(), "pvp"},
        {"bytes outside frames", "x\x03y" + voice_set() + "\x03", "v"},
        {"other commands", frame("s2") + frame("m1") + frame("0002"), ""},
        // A frame cut short by a new STX counts as that new frame.
        {"frame restarted", "\x02\x81" "ab" + frame("0001"), "p"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cues_of(c.bytes), c.cues) << c.what;
}

TEST(voice_cues, the_two_cues_sound_apart)
{
    std::vector<int16_t> voice = cue_samples(paragraph_cue::voice_set);
    std::vector<int16_t> plain = cue_samples(paragraph_cue::plain_set);
    ASSERT_FALSE(voice.empty());
    ASSERT_FALSE(plain.empty());
    EXPECT_NE(voice, plain);
    // Short, so that the reading goes on at once, and never louder than speech.
    for (const std::vector<int16_t>* cue : {&voice, &plain}) {
        EXPECT_LT(cue->size(), 48000u / 2);
        for (int16_t v : *cue)
            ASSERT_LE(std::abs(v), 8000);
    }
    EXPECT_TRUE(cue_samples(paragraph_cue::none).empty());
}

}  // namespace
