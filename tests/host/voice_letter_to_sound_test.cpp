// The English sound of words no dictionary lists, by the CMU letter-to-sound
// rules that festlex-cmu installs.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "machine/host/voice/voice_letter_to_sound.h"

namespace {

constexpr char rules[] = "/usr/share/festival/dicts/cmu/cmu_lts_rules.scm";

std::string sound_of(const std::string& word)
{
    std::string said;
    for (const std::string& phone : letter_to_sound(word))
        said += (said.empty() ? "" : " ") + phone;
    return said;
}

TEST(letter_to_sound, words_get_the_sound_the_rules_give)
{
    ASSERT_TRUE(letter_to_sound_load(rules));
    const struct {
        const char* word;
        const char* sound;
    } cases[] = {
        {"gentoo", "jh eh1 n t uw1"},  // a letter's sound depends on the next (g before e)
        {"crontab", "k r aa1 n t ae0 b"},
        {"Quilt", "k w ih1 l t"},      // capitals are the same letters
        {"foo", "f uw1"},              // a letter said with the one before it says nothing itself
        {"box", "b aa1 k s"},          // one letter, two phonemes
    };
    for (const auto& c : cases)
        EXPECT_EQ(sound_of(c.word), c.sound) << c.word;
    EXPECT_EQ(sound_of("x86"), "");
    EXPECT_EQ(sound_of(""), "");
}

TEST(letter_to_sound, rules_that_cannot_be_read_give_no_sound)
{
    EXPECT_FALSE(letter_to_sound_load("/nonexistent/rules.scm"));
    EXPECT_EQ(sound_of("gentoo"), "");
    std::string damaged = testing::TempDir() + "damaged_rules.scm";
    std::ofstream(damaged) << "(set! cmu_lts_rules '(\n(a\n ((n.name is r)\n  (((aa1 1) aa1))\n";
    EXPECT_FALSE(letter_to_sound_load(damaged));
    EXPECT_EQ(sound_of("a"), "");
    ASSERT_TRUE(letter_to_sound_load(rules));
    EXPECT_EQ(sound_of("foo"), "f uw1");
}

}  // namespace
