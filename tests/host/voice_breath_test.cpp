// What the engine is given, judged by what it does with it: no stretch
// between two pauses longer than the engine can say without drawing its
// sounds out, English in phrases of several words, the technical words of
// manuals in their readings, and a piece no longer than the engine can make
// within its bound. The engine's own analysis (open_jtalk -ot) gives each
// sound's length.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "machine/host/voice/voice_breath_groups.h"
#include "machine/host/voice/voice_lexicon.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_text.h"
#include "machine/host/voice/voice_words.h"

namespace {

// Passes text through spoken_text and engine_lines, then checks either the exact string that comes
// back or the sound lengths open_jtalk reports for it. The fixture starts the word lexicon once
// for the suite, with both XDG directories set beforehand to a fresh temporary directory, and
// waits until it is ready before a fixture test runs. Those tests share that lexicon and the path
// in work. engine_sounds keeps its input and trace there under fixed names, so each call
// overwrites the last one's files and two calls must not overlap. The plain TESTs at the end do
// without this setup.
class voice_breath : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // An array rather than a pointer to a literal, because mkdtemp writes the name it chose
        // over the six X's.
        char dir[] = "/tmp/velkorn-breath-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        work = dir;
        // The final 1 replaces a value already in the environment, so the user's own directories
        // give way to the temporary ones.
        setenv("XDG_CACHE_HOME", (work + "/cache").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (work + "/config").c_str(), 1);
        voice_words_start(default_dictionary);
        ASSERT_TRUE(lexicon_wait_ready(60'000));
    }
    static void TearDownTestSuite()
    {
        std::system(("rm -rf '" + work + "'").c_str());
    }
    static std::string work;
};
std::string voice_breath::work;

struct sound {
    std::string name;
    double ms;
};

// The sounds the engine makes of a line, each with its length, from its own
// analysis (pauses and silences left out).
std::vector<sound> engine_sounds(const std::string& work, const std::string& line)
{
    std::string input = work + "/line.txt", trace = work + "/line.ot";
    // The unnamed stream is destroyed at the end of this statement, so the line is flushed and
    // closed before the engine opens the file.
    std::ofstream(input) << line << '\n';
    std::string command = std::string("open_jtalk -x ") + default_dictionary + " -m " + default_voice_file
        + " -r 1.0 -ot " + trace + " -ow /dev/null " + input + " 2>/dev/null";
    // EXPECT rather than ASSERT, which cannot be used in a function that returns a value; a
    // failure is recorded and the trace is still read.
    EXPECT_EQ(std::system(command.c_str()), 0) << line;
    std::ifstream file(trace);
    std::vector<sound> sounds;
    // Takes the start time, the end time and the sound between the first hyphen and the next plus
    // sign. Times are in units of 100 ns, hence the 1e4: "3000000 4500000 k^a-m+i" gives m, 150
    // ms. Trace rows of another shape do not match and are skipped.
    static const std::regex label(R"(^(\d+) (\d+) [^-]*-([^+]+)\+)");
    std::smatch m;
    for (std::string row; std::getline(file, row);)
        if (std::regex_search(row, m, label) && m[3] != "sil" && m[3] != "pau")
            sounds.push_back({m[3], (std::stod(m[2]) - std::stod(m[1])) / 1e4});
    return sounds;
}

int drawn_out(const std::vector<sound>& sounds)
{
    int n = 0;
    // A sound of exactly 300 ms is not counted.
    for (const sound& s : sounds)
        n += s.ms > 300 ? 1 : 0;
    return n;
}

int pauses_in(const std::string& text)
{
    int n = 0;
    // Stepping one byte past a match is enough: the comma's later UTF-8 bytes cannot begin another
    // one.
    for (size_t at = text.find("、"); at != std::string::npos; at = text.find("、", at + 1))
        ++n;
    return n;
}

// The engine alone draws the sounds of these out; given as the voice gives
// them, none is longer than 300 ms.
TEST_F(voice_breath, the_engine_says_long_sentences_with_no_sound_drawn_out)
{
    const char* sentences[] = {
        "山と川と海と空と星と月と花を見ます。",
        "システムの設定ファイルを編集するときには必ずバックアップを取ってから作業を始めるようにしてください。",
        "大規模分散コンピューティング環境の構築と運用に関する高度な技術的知見を持つ専門家による国際的な標準化活動が進められている。",
        "このプログラムはフリーソフトウェアですのであなたはこれを再配布したり変更したりすることができます。",
    };
    for (const char* sentence : sentences) {
        // The control: unless the engine draws out the untouched sentence, the zero expected below
        // would prove nothing.
        EXPECT_GT(drawn_out(engine_sounds(work, sentence)), 0) << "the engine alone: " << sentence;
        std::string spoken = spoken_text(sentence);
        std::vector<sound> sounds = engine_sounds(work, spoken);
        // An empty list would also count as zero drawn-out sounds, so it is ruled out first.
        EXPECT_FALSE(sounds.empty());
        EXPECT_EQ(drawn_out(sounds), 0) << spoken;
    }
}

// One row: the label printed on failure, the input, and the exact text expected. Where the last
// two are equal, the text must pass through unchanged.
struct breath_case {
    const char* what;
    const char* text;
    const char* spoken;
};

TEST_F(voice_breath, a_pause_goes_where_a_reader_takes_a_breath)
{
    // The last row has the writer's comma just where the second row gains one, and nothing more
    // may be added to it.
    const breath_case cases[] = {
        {"a short sentence as it is", "山と川を見ます。", "山と川を見ます。"},
        {"after a particle, halfway",
         "山と川と海と空と星と月と花を見ます。", "山と川と海と、空と星と月と花を見ます。"},
        {"after a particle rather than after の",
         "東京の大学の先生の友達の息子の犬が私の家の庭に来た。", "東京の大学の先生の友達の息子の犬が、私の家の庭に来た。"},
        {"after a particle rather than between two phrases with none",
         "とても大きな白い犬が静かな広い庭でゆっくり歩いている。",
         "とても大きな白い犬が、静かな広い庭でゆっくり歩いている。"},
        {"a long compound is one word, never cut inside",
         "コンピュータシステムアドミニストレーションマネージメント",
         "コンピュータシステムアドミニストレーションマネージメント"},
        {"a comma of the writer's starts a new stretch", "山と川と海と、空と星と月と花を見ます。",
         "山と川と海と、空と星と月と花を見ます。"},
    };
    for (const breath_case& c : cases)
        EXPECT_EQ(spoken_text(c.text), c.spoken) << c.what;
}

TEST_F(voice_breath, technical_words_are_read_as_in_manuals)
{
    // Replaced words come out in katakana, with the text around them kept. The unchanged rows
    // guard against replacing too much, as in 銀行 or 値段.
    const breath_case cases[] = {
        {"行 of a command line", "コマンド行", "コマンドギョー"},
        {"行 after の", "次の行", "次のギョー"},
        {"行 before a noun", "行番号", "ギョーバンゴー"},
        {"the end of a line, not the future", "行末", "ギョーマツ"},
        {"each line", "各行", "カクギョー"},
        {"several lines", "複数行", "フクスーギョー"},
        {"a value, not a price", "値を返す", "アタイを返す"},
        {"writing, written without okurigana", "書込", "カキコミ"},
        {"a word the engine reads right keeps its own reading", "空行の後", "空行の後"},
        {"値 at a compound's end is the engine's ち", "戻り値を返す", "戻り値を返す"},
        {"reading in, written without okurigana", "読込", "ヨミコミ"},
        {"行 inside another word is that word's", "銀行", "銀行"},
        {"行 of a verb is the verb's", "処理を行う", "処理を行う"},
        {"値 inside another word is that word's", "値段", "値段"},
    };
    for (const breath_case& c : cases)
        EXPECT_EQ(spoken_text(c.text), c.spoken) << c.what;
}

TEST_F(voice_breath, english_is_said_in_phrases_of_several_words)
{
    const char* sentences[] = {
        "Permission is granted to anyone to use this software for any purpose",
        "This program is distributed in the hope that it will be useful",
        "What are all those directories at the Debian archives",
    };
    for (const char* sentence : sentences) {
        std::string spoken = spoken_text(sentence);
        int words = 1;
        for (const char* c = sentence; *c != '\0'; ++c)
            words += *c == ' ' ? 1 : 0;
        // A pause after each word, as the blanks were given, is one fewer than the words.
        EXPECT_GT(pauses_in(spoken), 0) << spoken;
        // At most one pause to three words: the first sentence has 12 words, so up to 4 pauses
        // pass, where one after each word would make 11.
        EXPECT_LE(pauses_in(spoken) * 3, words) << spoken;
        EXPECT_EQ(drawn_out(engine_sounds(work, spoken)), 0) << spoken;
    }
}

TEST_F(voice_breath, what_the_engine_gets_is_never_more_than_it_can_say_in_time)
{
    std::string digits(2000, '7');
    // 2000 digits make 4000 ナ, meant to be far more than one line holds, so the text has to be
    // split.
    std::vector<std::string> lines = engine_lines(spoken_text(digits));
    ASSERT_GT(lines.size(), 1u);
    size_t names = 0;
    for (const std::string& line : lines) {
        // Each digit ナナ, two morae; the pauses between them none.
        size_t kana = 0;
        for (size_t at = line.find("ナ"); at != std::string::npos; at = line.find("ナ", at + 1))
            ++kana;
        EXPECT_LE(kana, static_cast<size_t>(most_engine_line_morae) + 1);
        // The division drops an odd ナ, so a digit split across two lines is lost from the sum: 5
        // and 5 give 2 + 2, not 5. The total below therefore also shows that no line ends inside a
        // digit.
        names += kana / 2;
    }
    EXPECT_EQ(names, digits.size()) << "every digit is said";
}

TEST(voice_breath_lines, a_piece_with_nothing_to_say_starts_no_engine)
{
    // Punctuation alone, however much of it, says nothing, while a single kana, digit, letter,
    // kanji or long-vowel mark is enough. Both functions are held to the same answer, so a piece
    // has engine lines exactly when it has words.
    const struct {
        const char* line;
        bool says;
    } cases[] = {
        {"", false}, {"、", false}, {"、、。", false}, {"^[^[^[", false}, {"「」", false},
        {"あ", true}, {"7", true}, {"x", true}, {"山", true}, {"ー", true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(has_words_to_say(c.line), c.says) << c.line;
        EXPECT_EQ(engine_lines(c.line).empty(), !c.says) << c.line;
    }
}

TEST(voice_rests, every_rest_follows_the_rate)
{
    // The rest is divided by the rate: 660 ms at 2.0 is 330, and 450 ms at 0.5 is 900. Zero cannot
    // be a divisor and leaves the rest as it is.
    const struct {
        int ms;
        double rate;
        int at_rate;
    } cases[] = {
        {660, 1.0, 660}, {660, 2.0, 330}, {450, 0.5, 900}, {150, 1.5, 100},
        {660, 0.0, 660},  // no rate given: as at 1.0
    };
    for (const auto& c : cases)
        EXPECT_EQ(rest_at_rate(c.ms, c.rate), c.at_rate) << c.ms << " ms at " << c.rate;
}

}  // namespace
