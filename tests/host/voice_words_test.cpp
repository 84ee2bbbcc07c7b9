// What the engine is given for the words of a piece: Latin words as words,
// addresses by their words, numbers and signs as a reader says them. The
// readings come from the dictionaries Debian installs (the engine's own, edict,
// the CMU pronouncing dictionary) and from a words file of the test's own.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "machine/host/voice/voice_engine.h"
#include "machine/host/voice/voice_lexicon.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_text.h"
#include "machine/host/voice/voice_user_words.h"
#include "machine/host/voice/voice_words.h"

namespace {

// text and spoken are both UTF-8 and go to spoken_text without conversion, unlike the splitter's
// cases. what is shown when the row fails.
struct reading_case {
    const char* what;
    const char* text;
    const char* spoken;
};

// The dictionaries are loaded once for the whole suite, since that takes time and the tests only
// read them. Tests that need a reading from them must use this fixture.
class voice_words : public testing::Test {
protected:
    // The order matters: the words file has to be complete and both variables set before
    // voice_words_start, which looks for its files by them.
    static void SetUpTestSuite()
    {
        // An array and not a pointer to a literal, because mkdtemp writes the name it chose over
        // the six X.
        char dir[] = "/tmp/velkorn-words-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        config_dir = dir;
        ASSERT_EQ(mkdir((config_dir + "/velkorn").c_str(), 0700), 0);
        // Besides two good entries the file has a note, a line without a tab and one without a
        // word, which must not keep the entries after them from being taken. The reading of Debian
        // is an unusual one, so a test can tell that it came from here.
        std::ofstream words(config_dir + "/velkorn/words");
        words << "# the user's own\n"
                 "Wayland\tウェイランド\n"
                 "no tab on this line\n"
                 "\tno word\n"
                 "Debian\tデビアーン\n";
        // Writes out what the stream still holds. Left open, the file could be read while it is
        // still empty.
        words.close();
        setenv("XDG_CONFIG_HOME", config_dir.c_str(), 1);
        // A cache of the test's own keeps the user's out of the results, and it goes with the
        // directory at the end.
        setenv("XDG_CACHE_HOME", (config_dir + "/cache").c_str(), 1);
        voice_words_start(default_dictionary);
        // The loanwords are read in the background, the first time in about
        // a second.
        for (int i = 0; i < 600 && !lexicon_ready(); ++i)
            usleep(100'000);
        // The loop waits at most 600 times 100 ms, a minute. Without the loanwords many readings
        // below would come out differently, so the suite fails here rather than case by case.
        ASSERT_TRUE(lexicon_ready());
    }
    static void TearDownTestSuite()
    {
        // With an error code remove_all does not throw for a file it cannot remove, and a failed
        // clean-up does not fail the tests.
        std::error_code ignored;
        std::filesystem::remove_all(config_dir, ignored);
    }
    // Static because the suite's set-up and clean-up run without an object, while each test gets a
    // fixture object of its own.
    static std::string config_dir;
};
std::string voice_words::config_dir;

// The text goes straight to spoken_text with no splitter before it, so each row is treated as one
// whole piece.
void expect_spoken(const reading_case* cases, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(spoken_text(cases[i].text), cases[i].spoken) << cases[i].what << ": " << cases[i].text;
}

// The sources are asked in order and the first answer is taken, so each row names a word that
// shows one step of that order.
TEST_F(voice_words, latin_words_come_from_the_first_source_that_knows_them)
{
    // The number of capitals decides: MENU has four and is spelled, ASCII has five and is read as
    // a word. Blanks around a Japanese word come out as 、, which is why と stands between two of
    // them.
    const reading_case cases[] = {
        {"the user's file before every dictionary", "Debian", "デビアーン"},
        {"the user's file in any case", "wayland と WAYLAND", "ウェイランド、と、ウェイランド"},
        {"the engine's dictionary as written", "Linux", "リナックス"},
        {"the engine's dictionary in another case", "linux と LINUX", "リナックス、と、リナックス"},
        {"a name edict lists in capitals, though the engine spells it", "GNU", "グヌー"},
        {"an initialism in capitals", "CPU USB APT", "シーピーユー、ユーエスビー、エーピーティー"},
        {"four capitals are an initialism, though the letters make a word", "MENU MODE",
         "エムイーエヌユー、エムオーディーイー"},
        {"five capitals are a word written loud", "ASCII ERROR", "アスキーエラー"},
        {"an initialism without a vowel", "dpkg gz", "ディーピーケージー、ジーゼット"},
        {"a lone letter by its name", "A社", "エー社"},
        {"a word the engine would cut in two is not taken from it", "non", "ノン"},
        {"a loanword", "package", "パッケージ"},
        {"an English word by its sound", "aptitude", "アプティチュード"},
        {"a word no dictionary lists by the sound of its letters", "gentoo", "ジェントゥー"},
        {"two words run together", "libfoo", "リブフー"},
        {"a short word no dictionary lists is spelled", "usr", "ユーエスアール"},
    };
    expect_spoken(cases, std::size(cases));
}

// A name is cut where its case or kind of character changes, and its parts are read one by one and
// joined without a pause.
TEST_F(voice_words, names_are_said_in_their_parts)
{
    // In USBAudio the last capital belongs to the word after it, giving USB and Audio. In x86 the
    // digits are read singly as ハチロク, eight six, and not as the number 86.
    const reading_case cases[] = {
        {"case changes", "AudioLinux", "オーディオリナックス"},
        {"capitals before a word", "USBAudio", "ユーエスビーオーディオ"},
        {"a version letter after capitals", "IPv6", "アイピーブイロク"},
        {"digits in a name one by one", "x86", "エックスハチロク"},
        {"hyphens and underscores only join", "linux-audio linux_audio", "リナックスオーディオ、リナックスオーディオ"},
        {"a single slash joins a pair", "GNU/Linux", "グヌーリナックス"},
    };
    expect_spoken(cases, std::size(cases));
}

// Inside an address the points, slashes and hyphens are said, while the same signs in a sentence
// are pauses or nothing.
TEST_F(voice_words, addresses_are_said_by_their_words_with_short_joins)
{
    // A slash at the very end of a URL is not said, nor is the full stop after a closing bracket,
    // which belongs to the sentence. Digits depend on their length: 2024 is left to the engine as
    // a number, the eight of 20140801 are said one by one.
    const reading_case cases[] = {
        {"a URL without its scheme and www.", "http://www.linux.org/audio/", "リナックスドットオーグスラッシュオーディオ"},
        {"a URL written without a scheme", "www.linux.org", "リナックスドットオーグ"},
        {"a path says its slashes", "/usr/linux", "スラッシュユーエスアールスラッシュリナックス"},
        {"a home path", "~/linux", "チルダスラッシュリナックス"},
        {"an e-mail address", "cpu@linux.org", "シーピーユーアットリナックスドットオーグ"},
        {"a long option", "--linux-audio", "ハイフンハイフンリナックスオーディオ"},
        {"a short option", "-x", "ハイフンエックス"},
        {"a long number in an address digit by digit", "20140801.a@linux.org",
         "ニゼロイチヨンゼロハチゼロイチドットエーアットリナックスドットオーグ"},
        {"a short one as a number", "linux-2024.txt", "リナックス2024ドットティーエックスティー"},
        {"a file name", "linux.txt", "リナックスドットティーエックスティー"},
        {"brackets and a closing stop stay with the sentence", "(/usr/linux).",
         "(スラッシュユーエスアールスラッシュリナックス)."},
    };
    expect_spoken(cases, std::size(cases));
}

TEST_F(voice_words, numbers_are_read_as_a_reader_reads_them)
{
    // The form decides the reading. 25:61 looks like a time but is past the clock, so it becomes
    // two numbers with a pause. One point, as in 3.14, is left to the engine, two, as in 0.9.12,
    // are said as てん. Leading zeros go in a date: 08 becomes 8日. Full-width digits come out as
    // ASCII.
    const reading_case cases[] = {
        {"a range of years", "1998-2010年", "1998から2010年"},
        {"a range of minutes", "0-59", "0から59"},
        {"a range with a wave dash", "17～230個", "17から230個"},
        {"a date", "2022-10-08", "2022年10月8日"},
        {"a time", "4:30", "4時30分"},
        {"a time on the hour, and with seconds", "10:00 と 1:02:03", "10時、と、1時2分3秒"},
        {"no time past the clock", "25:61", "25、61"},
        {"a version", "0.9.12", "0てん9てん12"},
        {"a decimal stays for the engine", "3.14", "3.14"},
        {"thousands", "1,000,000", "1000000"},
        {"a footnote mark is passed over", "注^[61]です", "注です"},
        {"a full-width number", "１９９８－２０１０", "1998－2010"},
    };
    expect_spoken(cases, std::size(cases));
}

TEST_F(voice_words, signs_are_said_by_their_names_and_layout_says_nothing)
{
    // An empty reading means that the piece gives the engine nothing to say. The same sign can
    // fall on either side: + is プラス between two numbers and silent in a table's frame.
    const reading_case cases[] = {
        {"circled numbers", "①と②", "1と2"},
        {"arrows and the reference mark", "→ ※", "やじるし、こめじるし"},
        {"the copyright sign", "© 2024", "コピーライト、2024"},
        {"a ruler", "------", ""},
        {"a sign that only marks", "* 項目 と $ ls", "項目、と、エルエス"},
        {"a sign between numbers", "1 + 2", "1、プラス、2"},
        {"a table's frame", "+---+---+", ""},
        {"a table's cell bars", "| 名前 |", "名前、"},
        {"box drawing", "┌─┐", ""},
        {"a backslash", "C:\\linux", "シーバックスラッシュリナックス"},
        {"Japanese is handed on as it stands", "日本語の文です。", "日本語の文です。"},
        {"blanks are the comma the engine pauses at", "一つ  二つ", "一つ、二つ"},
    };
    expect_spoken(cases, std::size(cases));
}

// Signs that are silent in a layout are said where they carry meaning, and the place of the sign
// tells which it is.
TEST_F(voice_words, sizes_shares_times_products_and_command_signs_keep_their_meaning)
{
    // A star is かける between two numbers, アスタリスク as a field of its own, and silent at the start of
    // a piece. A bar is パイプ between commands, but a piece that begins with one is a table's row.
    // For 2:15pm the half of the day moves to the front, as Japanese says it: 午後2時15分.
    const reading_case cases[] = {
        {"a size with its unit's letter", "10M", "10メガ"},
        {"a size in kilo", "1K", "1キロ"},
        {"a size in giga", "2G", "2ギガ"},
        {"a unit after its number, no pause", "10 MB", "10メガバイト"},
        {"a decimal size", "3.5 GB", "3.5ギガバイト"},
        {"a decimal share", "0.015%", "0.015パーセント"},
        {"a version's points in a name", "gentoo-0.9.12", "ジェントゥー0てん9てん12"},
        {"a time with pm", "2:15pm", "午後2時15分"},
        {"a time with am", "9am", "午前9時"},
        {"a product", "10*1024", "10かける1024"},
        {"a crontab range with a step", "0-23/2", "0から23まで2おき"},
        {"every crontab field said",
         "5 0 * * * cron", "5、0、アスタリスク、アスタリスク、アスタリスク、クロン"},
        {"a pipe and redirections in a command", "ls | grep a > b < c",
         "エルエス、パイプ、グレップエー、ダイナリ、ビー、ショーナリ、シー"},
        {"a bullet's star at a piece's start says nothing", "* item", "アイテム"},
        {"a prompt's sign at a piece's start says nothing", "# ls", "エルエス"},
        {"a table's column lines say nothing", "| a | b |", "エー、ビー、"},
    };
    expect_spoken(cases, std::size(cases));
}

TEST_F(voice_words, command_names_are_said_as_engineers_say_them)
{
    // In the last row the pause comes after リードミー, when the four names before it have made 20 kana
    // in a row. It falls between two names, so the engine does not have to break the run inside
    // one.
    const reading_case cases[] = {
        {"by custom, not spelled", "git", "ギット"},
        {"by custom, not spelled", "sed", "セド"},
        {"expanded, as engineers say it", "chmod", "チェンジモード"},
        {"by custom, not クーロン", "cron", "クロン"},
        {"by custom", "crontab", "クロンタブ"},
        {"by custom", "passwd", "パスワード"},
        {"by custom", "sudo", "スードゥー"},
        {"by custom", "README", "リードミー"},
        {"by custom", "lintian", "リンティアン"},
        {"by custom", "ulimit", "ユーリミット"},
        {"fs- begins no English word: its letter, then the rest", "fstab", "エフエスタブ"},
        {"zc- begins no English word", "zcat", "ゼットキャット"},
        {"pb- begins no English word", "pbuilder", "ピービルダー"},
        {"gf- begins no English word", "gfortran", "ジーフォートラン"},
        {"an English onset is a word's start", "grep", "グレップ"},
        {"a joined katakana name is never cut inside", "crontab passwd sudo README lintian ulimit",
         "クロンタブパスワードスードゥーリードミー、リンティアンユーリミット"},
    };
    expect_spoken(cases, std::size(cases));
}

// The engine dies on a line with some fifty blanks, and a sentence of Latin
// words is cut only at 250 ASCII bytes: what it is given for one must sound.
TEST_F(voice_words, the_engine_says_a_long_sentence_of_unknown_words)
{
    // 40 times six letters and a blank is 280 bytes, more than the 250 at which the splitter cuts,
    // so this is at least as long as a piece can be expected to be.
    std::string sentence;
    for (int i = 0; i < 40; ++i)
        sentence += "qwrtzp ";
    std::string spoken = spoken_text(sentence);
    // Checked before the engine runs, since a line with many blanks is what ends it.
    ASSERT_EQ(spoken.find(' '), std::string::npos);
    engine_settings settings{"/usr/bin/open_jtalk", default_dictionary, default_voice_file, "1.0"};
    std::vector<int16_t> samples;
    // The real engine is run, with engine_bound_ms as its limit, because a spoken text that looks
    // right may still be one it cannot take.
    EXPECT_EQ(synthesize(settings, spoken, samples, engine_bound_ms), engine_result::sound);
    EXPECT_FALSE(samples.empty());
}

// A line cut where the text's width ran out: a character wrapper cuts words
// (Deb|ian), a word wrapper takes a blank (of|this); the dictionaries tell.
TEST_F(voice_words, a_word_cut_at_the_width_is_joined_only_when_it_is_a_word)
{
    // The three lines are 18 columns wide each, so every one of them reaches the text's width and
    // its end may be a cut inside a word.
    const std::string text =
        "wxyz wxyz wxyz Deb\n"
        "ian wxyz wxyz w of\n"
        "this wxyz wxyz wxy\n";
    voice_splitter s;
    s.from_quiet = false;  // one piece a sentence
    std::vector<voice_piece> out;
    // ASCII bytes are the same in code page 932, so the text needs no conversion.
    for (char c : text)
        splitter_feed(s, static_cast<byte>(c), out);
    splitter_flush(s, out);
    std::string said;
    for (const voice_piece& p : out)
        said += p.text;
    // Deb and ian make a word that is known, so they are joined. "ofthis" is none, so the blank is
    // put back. This needs the fixture: without the words loaded the splitter could not tell the
    // two apart.
    EXPECT_EQ(said, "wxyz wxyz wxyz Debian wxyz wxyz w of this wxyz wxyz wxy");
}

TEST(voice_user_words, a_file_that_cannot_be_read_is_no_words)
{
    // Wayland is in the fixture's words file, so a reading left over from an earlier load would
    // show here.
    user_words_load("/nonexistent/velkorn/words");
    EXPECT_EQ(user_word_reading("Wayland"), "");
    // An empty path is what user_words_path gives when it finds no directory, so it has to be
    // taken as no words too.
    user_words_load("");
    EXPECT_EQ(user_word_reading("Wayland"), "");
}

// Only kana reach the engine from the file: a reading with an escape sequence,
// Latin letters, digits or kanji is refused, and the user told which lines.
TEST(voice_user_words, a_reading_that_is_not_kana_is_refused_with_its_line)
{
    const std::string text =
        "Debian\t\x1B]0;PWN\x07 デビアン abc\n"  // 1: an escape sequence and Latin letters
        "# a note\n"
        "Wayland\tウェイランド\n"                  // 3
        "gnome\tぐのーむ\n"                        // 4: hiragana and the long-vowel mark
        "kde\tｹｰﾃﾞｨｰｲｰ\n"                          // 5: half-width katakana
        "x11\tエックス11\n"                        // 6: digits
        "tex\t手ふ\n"                              // 7: a kanji
        "ok\tオーケー\r\n"                        // 8: a line end from Windows
        "bad\t\xE3\x82\n";                       // 9: not UTF-8
    // The path is used for the message alone: the words come from text, and no file /w is read.
    std::vector<std::string> told = user_words_take("/w", text);
    ASSERT_EQ(told.size(), 1u);
    // One message names all the refused lines, so a file with many of them does not flood the
    // user.
    EXPECT_EQ(told[0], "the words file /w: the readings on lines 1, 6, 7 and 9 are not kana (hiragana, katakana and "
                       "the long-vowel mark alone), so those lines are passed over.");
    // The line is refused as a whole: the kana in the middle of it are not picked out as a
    // reading.
    EXPECT_EQ(user_word_reading("Debian"), "");
    EXPECT_EQ(user_word_reading("x11"), "");
    // The word is found in any case, though the file writes it with a capital.
    EXPECT_EQ(user_word_reading("wayland"), "ウェイランド");
    // Readings come back as written, with hiragana and half-width katakana left as they are.
    EXPECT_EQ(user_word_reading("gnome"), "ぐのーむ");
    EXPECT_EQ(user_word_reading("kde"), "ｹｰﾃﾞｨｰｲｰ");
    EXPECT_EQ(user_word_reading("ok"), "オーケー");
    // The words are kept for the whole process, so they are emptied here, or later tests would
    // find them.
    user_words_take("", "");
}

TEST(voice_user_words, a_line_past_the_bound_is_refused_and_many_lines_are_counted)
{
    std::string text = "short\tしょーと\n" + std::string(user_words_longest_line + 1, 'a') + "\tあ\n";
    for (int i = 0; i < 8; ++i)
        text += "bad" + std::to_string(i) + "\tbad\n";
    std::vector<std::string> told = user_words_take("/w", text);
    // The two reasons for refusing a line are told apart, one message for each.
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0], "the words file /w: the readings on lines 3, 4, 5, 6, 7 and 3 more are not kana (hiragana, "
                       "katakana and the long-vowel mark alone), so those lines are passed over.");
    EXPECT_EQ(told[1], "the words file /w: line 2 is longer than 1024 bytes, so it is passed over.");
    // The good line before the refused ones is still taken.
    EXPECT_EQ(user_word_reading("short"), "しょーと");
    user_words_take("", "");
}

TEST(voice_user_words, the_path_follows_the_base_directory_rules)
{
    // Copied into strings, because the pointer getenv returns may no longer hold the old value
    // after setenv. A variable that was not set is kept as an empty string.
    std::string saved_config = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    std::string saved_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    setenv("HOME", "/home/u", 1);
    EXPECT_EQ(user_words_path(), "/cfg/velkorn/words");
    // The base directory rules ask for an absolute path, so a relative one is passed over as if it
    // were not set, and HOME is used.
    setenv("XDG_CONFIG_HOME", "relative", 1);
    EXPECT_EQ(user_words_path(), "/home/u/.config/velkorn/words");
    unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(user_words_path(), "/home/u/.config/velkorn/words");
    unsetenv("HOME");
    // With neither variable there is no place to look, and the path is empty rather than one
    // relative to the working directory.
    EXPECT_EQ(user_words_path(), "");
    // Puts the environment back for the tests that follow in this process. An empty saved value
    // means the variable was unset or empty, and it is left unset.
    if (!saved_config.empty())
        setenv("XDG_CONFIG_HOME", saved_config.c_str(), 1);
    if (!saved_home.empty())
        setenv("HOME", saved_home.c_str(), 1);
}

}  // namespace
