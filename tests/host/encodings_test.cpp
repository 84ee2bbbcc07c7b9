// The locale's character set and what kind it is, and text converted between
// it, code page 932 and UTF-8.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "machine/common/code_conversion.h"
#include "machine/host/text/encodings.h"

namespace {

TEST(encodings, every_name_of_a_character_set_is_of_one_kind)
{
    struct row {
        const char* codeset;
        encoding_kind kind;
    };
    for (const row& r : {
             row{"UTF-8", encoding_kind::utf8},
             row{"ANSI_X3.4-1968", encoding_kind::utf8},  // the C and POSIX locales
             row{"SJIS", encoding_kind::shift_jis},
             row{"shift_jis", encoding_kind::shift_jis},
             row{"CP932", encoding_kind::shift_jis},
             row{"WINDOWS-31J", encoding_kind::shift_jis},
             row{"MS932", encoding_kind::shift_jis},
             row{"IBM-943", encoding_kind::shift_jis},
             row{"SHIFT_JISX0213", encoding_kind::shift_jis},
             row{"EUC-JP", encoding_kind::other},
             row{"ISO-8859-1", encoding_kind::other},
             row{"", encoding_kind::other},
         })
        EXPECT_EQ(kind_of_codeset(r.codeset), r.kind) << r.codeset;
}

TEST(encodings, the_c_locale_reads_and_writes_utf8)
{
    // Each locale the machine is sure to have; the test process's own is restored.
    std::string before = std::setlocale(LC_CTYPE, nullptr);
    for (const char* locale : {"C", "POSIX", "C.UTF-8"}) {
        ASSERT_NE(std::setlocale(LC_CTYPE, locale), nullptr) << locale;
        EXPECT_EQ(locale_encoding(), encoding_kind::utf8) << locale;
        EXPECT_STREQ(locale_iconv_name(), "UTF-8") << locale;
        EXPECT_EQ(cp932_to_locale("\x82\xA0" "A"), "\xE3\x81\x82" "A") << locale;  // "あA"
        EXPECT_EQ(locale_to_cp932("\xE3\x81\x82" "A"), "\x82\xA0" "A") << locale;
    }
    std::setlocale(LC_CTYPE, before.c_str());
}

TEST(encodings, what_is_no_character_is_left_out_for_the_voice_and_marked_for_the_reader)
{
    // cp932_to_utf8 feeds the speech engine, where a mark would be read aloud;
    // cp932_to_locale writes for a reader, who is shown where a character was.
    struct row {
        std::string cp932;
        std::string for_voice;
        std::string for_reader;
    };
    for (const row& r : {
             row{"\x82\xA0\x8C\xEA", "\xE3\x81\x82\xE8\xAA\x9E", "\xE3\x81\x82\xE8\xAA\x9E"},  // "あ語"
             row{"\xB6\xC5", "\xEF\xBD\xB6\xEF\xBE\x85", "\xEF\xBD\xB6\xEF\xBE\x85"},          // "ｶﾅ"
             row{"A\xFF" "B", "AB", "A?B"},       // a byte no character starts
             row{"A\x81 B", "A B", "A?B"},        // a lead byte with no second byte of its pair
             row{"A\x82", "A", "A?"},             // a pair cut off by the end
             row{"", "", ""},
         }) {
        EXPECT_EQ(cp932_to_utf8(r.cp932), r.for_voice) << r.cp932;
        EXPECT_EQ(cp932_to_locale(r.cp932), r.for_reader) << r.cp932;
    }
    EXPECT_TRUE(cp932_to_utf8_available());
}

TEST(encodings, a_code_point_is_written_in_utf8_and_read_back_from_code_page_932)
{
    struct row {
        char32_t code;
        std::string utf8;
        std::string cp932;  // empty: code page 932 has no such character
    };
    for (const row& r : {
             row{U'A', "A", "A"},
             row{U'é', "\xC3\xA9", ""},
             row{U'あ', "\xE3\x81\x82", "\x82\xA0"},
             row{U'ｶ', "\xEF\xBD\xB6", "\xB6"},
             row{U'①', "\xE2\x91\xA0", "\x87\x40"},
             row{U'\U0001F600', "\xF0\x9F\x98\x80", ""},
         }) {
        std::string written;
        append_utf8(written, r.code);
        EXPECT_EQ(written, r.utf8) << static_cast<unsigned>(r.code);
        if (r.cp932.empty())
            continue;
        cp932_decoder decoder = open_cp932_decoder();
        const byte* bytes = reinterpret_cast<const byte*>(r.cp932.data());
        EXPECT_EQ(cp932_character(decoder, bytes, r.cp932.size()), r.code) << static_cast<unsigned>(r.code);
        std::string appended = "<";
        EXPECT_TRUE(append_cp932_as_utf8(decoder, bytes, r.cp932.size(), appended));
        EXPECT_EQ(appended, "<" + r.utf8);
        close_cp932_decoder(decoder);
    }
    cp932_decoder decoder = open_cp932_decoder();
    for (const std::string& none : {std::string("\x82"), std::string("\xFF"), std::string("\x81\x20")}) {
        std::string appended;
        EXPECT_EQ(cp932_character(decoder, reinterpret_cast<const byte*>(none.data()), none.size()), 0U);
        EXPECT_FALSE(append_cp932_as_utf8(decoder, reinterpret_cast<const byte*>(none.data()), none.size(), appended));
        EXPECT_EQ(appended, "");
    }
    close_cp932_decoder(decoder);
}

}  // namespace
