// What reading aloud hears of the console's bytes: sentences and rests, with
// escape sequences and control bytes left out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_text.h"
#include "tests/host/voice_session.h"

namespace {

// The pieces of text as one string: each piece in brackets, a paragraph rest
// as "|". The byte offsets at which a new piece began go to starts. Texts are
// written in UTF-8 and fed as code page 932.
std::string pieces_of(const std::string& utf8, bool from_quiet = false, std::vector<size_t>* starts = nullptr)
{
    // Offsets in starts count these code page 932 bytes, two for a full-width character, and not
    // the three that UTF-8 takes for kana and kanji.
    std::string bytes = cp932_of(utf8);
    voice_splitter s;
    // Set before the first byte, because it decides how the first sentence is cut: from quiet, a
    // long one is split early at a phrase, and a case about line ends or indents would then show a
    // second cut.
    s.from_quiet = from_quiet;
    std::vector<voice_piece> out;
    // splitter_feed returns true at the byte that begins a new piece. A full-width character is
    // complete with its second byte, so a text that starts with あ gives the offset 1 and not 0.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (splitter_feed(s, static_cast<byte>(bytes[i]), out) && starts != nullptr)
            starts->push_back(i);
    // Text with no full stop or line end behind it is still held by the splitter here. Without the
    // flush the last piece of many cases would be missing.
    splitter_flush(s, out);
    std::string shown;
    // A paragraph rest is an entry of its own in out, so its place between two pieces shows in the
    // string, and two rests in a row would show as "||".
    for (const voice_piece& p : out)
        shown += p.paragraph_pause ? std::string("|") : "[" + p.text + "]";
    return shown;
}

// One row of a table of cases. Both texts are UTF-8: pieces_of converts the input and
// expect_pieces the expected pieces, so a row can be read as it stands.
struct splitting_case {
    const char* what;
    std::string text;    // UTF-8
    std::string pieces;  // UTF-8
};

// Runs every row through a splitter of its own, so neither the width learned from one text nor its
// indent carries over to the next. A row that fails prints its name and the rest still run.
void expect_pieces(const splitting_case* cases, size_t count, bool from_quiet)
{
    for (size_t i = 0; i < count; ++i)
        EXPECT_EQ(pieces_of(cases[i].text, from_quiet), cp932_of(cases[i].pieces)) << cases[i].what;
}

// These cases run with from_quiet off, so a cut comes from the end of a sentence and not from the
// early cut of a first one.
TEST(voice_text, sentences_are_cut_where_they_end_and_lines_are_joined)
{
    // A stop inside a closing bracket leaves the end open until the next character is known. 「はい。」
    // is cut because 「 follows, while 「そう。」 is joined over the line end with と, which goes on with
    // the sentence. Blanks depend on their neighbours: between Japanese and Latin they go, between
    // two Japanese words a full-width one comes out as an ASCII blank.
    const splitting_case cases[] = {
        {"full stops", "こんにちは。今日は。", "[こんにちは。][今日は。]"},
        {"closing bracket stays", "「はい。」「いいえ。」\r\n「そう。」\r\nと。", "[「はい。」][「いいえ。」][「そう。」と。]"},
        {"a stop in brackets and the sentence goes on", "「はい。」と言った。疑問 (その回答も!)\r\nを集めた。次。",
         "[「はい。」と言った。][疑問(その回答も!)を集めた。][次。]"},
        {"stops in a row", "A！？B", "[A！？][B]"},
        {"half-width and ASCII stops", "ｱ｡ｲ? ウ! エ", "[ｱ｡][ｲ?][ウ!][エ]"},
        {"hard-wrapped sentence",
         "独特のオペレーティングシ\r\nステムを指すこ\r\nともあります。次です。",
         "[独特のオペレーティングシステムを指すこともあります。][次です。]"},
        {"a sentence ends at its line end", "一つ。\r\n二つ。\r\n", "[一つ。][二つ。]"},
        {"Latin words at a line end, and names cut after a sign",
         "and the Debian archives carry\r\nmore packages for Debian GNU/\r\nHurd at http://www.debian.org/\r\nports/hurd",
         "[and the Debian archives carry more packages for Debian GNU/Hurd at http://www.debian.org/ports/hurd]"},
        {"a Latin word cut at a hyphen", "これは\r\nDebian の non-\r\nfree です\r\n", "[これはDebianのnon-freeです]"},
        {"Latin words at the end of lines as wide as the widest", "copies of\r\nthis, and\r\n(that)", "[copies of this, and (that)]"},
        {"points inside words and numbers", "版 3.0 は www.debian.org に。It is. Yes.",
         "[版3.0はwww.debian.orgに。][It is.][Yes.]"},
        {"full-width point", "３．０です．次", "[３．０です．][次]"},
        {"blanks next to Latin words are no pause", "これは Debian GNU/Linux です",
         "[これはDebian GNU/Linuxです]"},
        {"blanks between Japanese words stay", "春 夏　秋", "[春 夏 秋]"},
        {"control bytes", "A\a\bB\x1e\tC\x7f", "[AB C]"},
        {"blanks only", "   　  ", ""},
        {"second bytes are no characters", "タア", "[タア]"},  // タ is 83h 5Eh
    };
    expect_pieces(cases, std::size(cases), false);
}

// A rest stands between two pieces that are read: several reasons for one at the same place still
// give a single "|", and none comes before the first piece or after the last.
TEST(voice_text, each_kind_of_paragraph_end_cuts_and_rests_once)
{
    // In the case of the deeper first line the indents are 4, 4, 8 and 4 columns. The step from 4
    // to 8 begins a paragraph, the step back to 4 goes on with it. A single full-width blank
    // counts as an indent, a single ASCII blank at the start of a wrapped line does not.
    const splitting_case cases[] = {
        {"empty lines", "一つ目の\r\n段落\r\n\r\n\r\n\r\n二つ目\r\n", "[一つ目の段落]|[二つ目]"},
        {"blank line of spaces", "一つ目\r\n  \r\n二つ目", "[一つ目]|[二つ目]"},
        {"full-width indent", "一つ目の\r\n段落\r\n　二つ目", "[一つ目の段落]|[二つ目]"},
        {"a paragraph's first line indented deeper than the last line before",
         "    一つ目の段落はここにあって、まだ続きます\r\n    終わり\r\n        二つ目の段落はもっと深く字下げ\r\n    されています",
         "[一つ目の段落はここにあって、まだ続きます終わり]|[二つ目の段落はもっと深く字下げされています]"},
        {"no rest before any text", "\r\n\r\n　一つ目", "[一つ目]"},
        {"a table's border between empty lines, which is not read", "一つ目。\r\n\r\n+----+----+\r\n\r\n二つ目。",
         "[一つ目。]|[二つ目。]"},
        {"a wrapped line that begins with a blank", "the Debian\r\n archives", "[the Debian archives]"},
    };
    expect_pieces(cases, std::size(cases), false);
}

// A wide line before a layout, and an empty line after it, so that the
// text's width is known as in a longer text.
std::string after_a_wide_line(const std::string& layout)
{
    // The line has 32 full-width characters, so 64 columns. Lines of a layout that are much
    // shorter can then be told from lines cut at the width. Its full stop and the empty line close
    // it, so nothing of it joins the layout.
    return "このテキストの行は、どれもおよそこの行の幅で折り返されています。\r\n\r\n" + layout;
}

// What after_a_wide_line's own text gives, with the rest for its empty line. The two must change
// together, or every case that uses them fails.
const std::string wide_line_piece = "[このテキストの行は、どれもおよそこの行の幅で折り返されています。]|";

// Whether a line goes on with the one before depends here on its indent, on what it begins with
// and on how near the line before came to the text's width.
TEST(voice_text, units_follow_the_layout_of_the_page)
{
    // Cases without after_a_wide_line have their own longest line as the width. Two pairs show the
    // finer choices: -C is followed by five blanks and is cut from its words, --help by one and is
    // not; the line under 1.1. joins that entry because it has no number, while 1.2. begins a new
    // piece.
    const splitting_case cases[] = {
        {"a list item's hanging indent goes on, its bullet is not read",
         after_a_wide_line("  * 機能満載: Debian には現在 59100 超のソフトウェアパッケージが\r\n"
                           "    収録されています。どれをインストールするかはユーザが選\r\n"
                           "    択できます。\r\n"),
         wide_line_piece + "[機能満載: Debianには現在59100超のソフトウェアパッケージが収録されています。]"
                           "[どれをインストールするかはユーザが選択できます。]"},
        {"a manual page's lines that col -b starts with a tab go on",
         after_a_wide_line("       --author\t\t       -l と合わせて使用した時、作成者を表\r\n"
                           "\t      示する\r\n"
                           "\t      二行目も同じ字下げで続き、\r\n"
                           "\t      終わります。\r\n"),
         wide_line_piece + "[--author -lと合わせて使用した時、作成者を表示する二行目も同じ字下げで続き、終わります。]"},
        {"contents: each entry with its own number",
         after_a_wide_line("1. 定義と概要\r\n"
                           "    1.1. この文書の目的と読み方、関係する他の文書について\r\n"
                           "    知りたいこと\r\n"
                           "    1.2. 導入\r\n"
                           "2. 取得とインストール\r\n"),
         wide_line_piece + "[1.定義と概要][1.1.この文書の目的と読み方、関係する他の文書について知りたいこと][1.2.導入]"
                           "[2.取得とインストール]"},
        {"commands as wide as the text's lines, and what one prints",
         "$ tar -xvzf gentoo-0.9.12.tar.gz\r\n$ dh_make -f gentoo-0.9.12.tar.gz\r\n$ ls -F\r\ngentoo-0.9.12/\r\n",
         "[$ tar -xvzf gentoo-0.9.12.tar.gz][$ dh_make -f gentoo-0.9.12.tar.gz][$ ls -F][gentoo-0.9.12/]"},
        {"an option list: each option alone on its line, then the words indented under it",
         after_a_wide_line("       -a, --all\r\n"
                           "\t      隠れた要素も表示する\r\n"
                           "       -B, --ignore-backups\r\n"
                           "\t      ~ で終わる要素を表示しない\r\n"),
         wide_line_piece + "[-a, --all][隠れた要素も表示する][-B, --ignore-backups][~で終わる要素を表示しない]"},
        {"an option with its words on its line after a wide gap is said apart; after one blank it is a word",
         after_a_wide_line("       -C     多段組で一覧を表示する\r\n"
                           "       --help 使用法を出力して終了する\r\n"
                           "       -l と組み合わせた時に使う\r\n"),
         wide_line_piece + "[-C][多段組で一覧を表示する][--help使用法を出力して終了する][-lと組み合わせた時に使う]"},
        {"a heading at the margin before the text's width is known, the text indented under it",
         "名前\r\n       ls - ディレクトリの内容をリスト表示する\r\n",
         "[名前]|[ls -ディレクトリの内容をリスト表示する]"},
        {"an option in a sentence cut at the wrap width is a word of it",
         after_a_wide_line("    形式はそれぞれ、長いものは -l と同じで、短いものは\r\n"
                           "    -1 と同じになり、この行の幅で折り返されています。\r\n"),
         wide_line_piece + "[形式はそれぞれ、長いものは-lと同じで、短いものは-1と同じになり、この行の幅で折り返されています。]"},
        {"an ASCII table: a row is a unit, a border is not read",
         "+--------+--------+\r\n|名前    |内容    |\r\n|--------+--------|\r\n|1       |コマンド|\r\n+--------+--------+\r\n",
         "[|名前|内容|][|1 |コマンド|]"},
        {"a heading with its body indented under it",
         after_a_wide_line("名前\r\n       ls - ディレクトリの内容を一覧表示する\r\n"),
         wide_line_piece + "[名前]|[ls -ディレクトリの内容を一覧表示する]"},
        {"a line the writer ended at an item's own indent is not under the item",
         after_a_wide_line("  * 一つ目の項目\r\n  この行は項目の下ではありません。\r\n"
                           "       -a, --all\r\n       隠れた要素も表示する\r\n"),
         wide_line_piece + "[一つ目の項目][この行は項目の下ではありません。][-a, --all][隠れた要素も表示する]"},
        {"a short line at the same indent is a line of its own",
         after_a_wide_line(".gpg.keygen.name\r\n鍵の持ち主の名前を入力してください。\r\n"),
         wide_line_piece + "[.gpg.keygen.name][鍵の持ち主の名前を入力してください。]"},
        {"English lines as wide as the widest keep the blank the wrap took",
         "    Permission is granted to make and distribute verbatim copies of\r\n"
         "    this document provided the copyright notice and this permission\r\n"
         "    notice are kept.\r\n",
         "[Permission is granted to make and distribute verbatim copies of this document provided the copyright "
         "notice and this permission notice are kept.]"},
        {"numbers of every kind are read with their items",
         after_a_wide_line("(1) 一つ目\r\n(2) 二つ目\r\n① 三つ目\r\nA.1. 四つ目\r\n12) 五つ目\r\n"),
         wide_line_piece + "[(1)一つ目][(2)二つ目][① 三つ目][A.1.四つ目][12)五つ目]"},
        {"bullets that are only a sign are not read",
         "  * 一つ目\r\n  - 二つ目\r\n  + 三つ目\r\n  o four\r\n  ・ 五つ目\r\n",
         "[一つ目][二つ目][三つ目][four][五つ目]"},
    };
    expect_pieces(cases, std::size(cases), false);
}

TEST(voice_text, escape_sequences_are_not_read)
{
    // The notice is hidden on the screen, yet its words must be heard. The blank before 15 goes,
    // as it stands before any word, and the one between the two words stays.
    const std::string notice = "\x1B[16m\x1B[>5h 15ﾌﾝｺﾞﾄﾆ ﾘﾀｰﾝ\x1B[>5l\x1B[m";
    // ESC = takes the two bytes after it as a position, so "!!" is not read and X is. A second
    // escape ends the first sequence and is itself used up, which leaves "[1m" as plain text. A
    // character that breaks a sequence is kept, as あ shows.
    const splitting_case cases[] = {
        {"hidden notice", notice, "[15ﾌﾝｺﾞﾄﾆ ﾘﾀｰﾝ]"},
        {"cursor position", "\x1B=!!X\x1B[2;3HY\x1B[0K", "[XY]"},
        {"designation and clear", "\x1B)3A\x1B*B", "[AB]"},
        // The console knows no control strings: ESC ] and ESC P are two bytes, what follows is drawn.
        {"string introducers", "\x1B]0;title\a" "A\x1BPdata\x1B\\B", "[0;titleAdataB]"},
        {"sequence broken by a second escape", "A\x1B[3\x1B[1mB", "[A[1mB]"},
        {"sequence broken by text", "\x1B[1あ", "[あ]"},
    };
    expect_pieces(cases, std::size(cases), false);
    // In graph mode 82h A0h are two glyphs, a block and a blank, as on the screen; then あ.
    voice_splitter s;
    // These bytes are fed directly and not through pieces_of, because 82h A0h is not UTF-8 and
    // cp932_of could not convert it.
    std::vector<voice_piece> out;
    for (char c : std::string("\x1B)3\x82\xA0\x1B)0\x82\xA0"))
        splitter_feed(s, static_cast<byte>(c), out);
    splitter_flush(s, out);
    // Stops the test when there is no piece, since the next line reads out[0].
    ASSERT_EQ(out.size(), 1u);
    // The same two bytes came twice. The first pair, in graph mode, leaves nothing to read, so
    // what remains is the pair sent after the mode was left.
    EXPECT_EQ(out[0].text, "\x82\xA0");
}

TEST(voice_text, a_sentence_without_end_is_cut_to_a_length_the_engine_takes)
{
    // Written as code page 932 bytes, two to a character, so that sizes below can be reckoned in
    // the unit of the splitter's bounds.
    std::string a = "\x82\xa0";  // あ
    std::string comma = "\x81\x41";
    // Like pieces_of, but it takes code page 932 as it is and returns the pieces themselves, so
    // that their sizes and the kind of their end can be checked.
    auto feed_all = [](const std::string& bytes) {
        voice_splitter s;
        s.from_quiet = false;
        std::vector<voice_piece> out;
        for (char c : bytes)
            splitter_feed(s, static_cast<byte>(c), out);
        splitter_flush(s, out);
        return out;
    };
    // Long enough at the comma: cut there.
    std::string long_text;
    // 170 characters are 340 bytes, 342 with the comma. That is long enough for a comma to be
    // taken as the end.
    for (int i = 0; i < 170; ++i)
        long_text += a;
    std::vector<voice_piece> out = feed_all(long_text + comma + a);
    // The second piece is the lone あ after the comma, which the flush hands over.
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out[0].text, long_text + comma);
    // The piece records why it was cut, so that a cut at a comma can be told from the end of a
    // sentence.
    EXPECT_EQ(out[0].end, sentence_end::comma);
    // No comma at all: cut at the longest, never inside a character.
    std::string endless;
    // 1200 bytes with no place to pause, so the length alone decides the cuts.
    for (int i = 0; i < 600; ++i)
        endless += a;
    size_t total = 0;
    for (const voice_piece& p : feed_all(endless)) {
        EXPECT_LE(p.text.size(), longest_sentence_bytes);
        // Each character here has two bytes, so an odd size would mean a cut between the halves of
        // one, and both pieces would be garbled.
        EXPECT_EQ(p.text.size() % 2, 0u);
        total += p.text.size();
    }
    // The cuts neither lose nor repeat a byte.
    EXPECT_EQ(total, endless.size());
    // Latin text, which the engine can take less of: cut at a blank, and with
    // no blank at the most the engine takes.
    std::string words;
    // 60 times "Debian " is 420 bytes, enough to pass the bound for Latin text.
    for (int i = 0; i < 60; ++i)
        words += "Debian ";
    size_t letters = 0;
    for (const voice_piece& p : feed_all(words)) {
        // The cut waits for a blank, so a piece may run past the bound by the word in progress,
        // which has six letters here.
        EXPECT_LE(p.text.size(), long_latin_bytes + 6);
        EXPECT_EQ(p.text.back(), 'n') << p.text;  // cut between words
        letters += p.text.size();
    }
    // The 60 words have 360 letters. Blanks inside the pieces are counted too, while those at the
    // cuts are dropped, so the sum can be larger but not smaller.
    EXPECT_GE(letters, 60u * 6);
    // With no blank to wait for, the second and higher bound has to cut inside the word.
    for (const voice_piece& p : feed_all(std::string(600, 'x')))
        EXPECT_LE(p.text.size(), most_latin_bytes);
}

// Speech can begin sooner when the first piece is short, so after quiet the first sentence may be
// cut at a phrase. The sentences after it in the same text stay whole.
TEST(voice_text, from_quiet_a_long_first_sentence_is_said_in_two_where_a_reader_pauses)
{
    // The cut needs a sentence of some length: 花が、咲いた。 has 7 characters and stays whole in spite
    // of its comma. A comma inside brackets is passed over for the place before the bracket.
    // Particles are known by their neighbours, so が cuts after 物価 but not in 上がり.
    const splitting_case cases[] = {
        {"at the first comma", "マシンが二つありますが、更新のダウンロードを一度だけにする方法はありますか?次。",
         "[マシンが二つありますが、][更新のダウンロードを一度だけにする方法はありますか?][次。]"},
        {"where a phrase ends", "独特のオペレーティングシステムを指すこともあります。",
         "[独特のオペレーティングシステムを][指すこともあります。]"},
        {"before a bracket", "この場合は「Debianシステム上の、文書」を確認してください。",
         "[この場合は][「Debianシステム上の、文書」を確認してください。]"},
        {"a particle after a word in hiragana, before hiragana", "探しているものがこのFAQから見つけられない場合は、",
         "[探しているものが][このFAQから見つけられない場合は、]"},
        {"before an aside in round brackets", "テスト版(testing)のパッケージはこの二極の中間になります。",
         "[テスト版][(testing)のパッケージはこの二極の中間になります。]"},
        {"not where a particle begins a word (について, として): whole", "Debianについての文書として読めます。",
         "[Debianについての文書として読めます。]"},
        {"nor where it is part of one (できる, 上がる)", "気温が上がると利用できる日が増えます。",
         "[気温が上がると][利用できる日が増えます。]"},
        {"after で before a word in hiragana, but not in です", "あの人の質問ですから質問でここへ来ました。",
         "[あの人の質問ですから質問で][ここへ来ました。]"},
        {"after a colon before Japanese", "セキュリティがとにかく重要なら:安定版を使います。",
         "[セキュリティがとにかく重要なら:][安定版を使います。]"},
        {"nor before the end of a verb", "物価が上がりつつありますが、それでも買います。",
         "[物価が][上がりつつありますが、それでも買います。]"},
        {"nor before の or in において", "新バージョンへのアップグレード作成においても同じです。",
         "[新バージョンへのアップグレード作成においても][同じです。]"},
        {"nor in もし", "注釈[7]もしパッケージが古ければ更新します。", "[注釈[7]もしパッケージが][古ければ更新します。]"},
        {"between Latin words", "The Debian archives also carry approximately 1000 software packages.",
         "[The Debian][archives also carry approximately 1000 software packages.]"},
        {"a short one stays whole", "花が、咲いた。鳥が歌った。", "[花が、咲いた。][鳥が歌った。]"},
    };
    expect_pieces(cases, std::size(cases), true);
    // Once the voice has caught up, the next sentence starts from quiet again.
    std::string first = cp932_of("独特のオペレーティングシステムを指すこともあります。");
    // from_quiet is left as it is made, so this also checks that a new splitter starts from quiet.
    voice_splitter s;
    std::vector<voice_piece> out;
    // The flush stands for the voice having caught up. It has to set from_quiet again, or the
    // second round would give one whole sentence and three pieces in all.
    for (int round = 0; round < 2; ++round) {
        for (char c : first)
            splitter_feed(s, static_cast<byte>(c), out);
        splitter_flush(s, out);
    }
    ASSERT_EQ(out.size(), 4u);
    // Both sides begin with out[1], so this holds just when the second round's latter half equals
    // the first round's.
    EXPECT_EQ(out[1].text + out[3].text, out[1].text + out[1].text);
    EXPECT_EQ(out[0].end, sentence_end::phrase);
}

TEST(voice_text, what_was_read_before_the_voice_caught_up_does_not_count_as_a_line_of_the_text)
{
    // The start notice begins with a blank and has no line end; the screen is
    // cleared after it. The text's first line begins a line of its own (its
    // bullet is seen as one), and the indent it shares with the lines after it
    // is no deeper one: a short text is read as a long one is.
    const std::string texts[] = {
        "    一つ目の文は\r\n    二行目に続きます。\r\n    三行目の文は\r\n    四行目に続きます。\r\n",
        "  * 一つ目の項目は\r\n    二行目に続きます。\r\n  * 二つ目の項目は\r\n    四行目に続きます。\r\n",
    };
    // A new splitter for each text, so that the notice is all it has read before.
    for (const std::string& text : texts) {
        voice_splitter s;
        std::vector<voice_piece> out;
        for (char c : cp932_of("\x1B[16m\x1B[>5h 15ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ\x1B[>5l\x1B[m"))
            splitter_feed(s, static_cast<byte>(c), out);
        // The notice has no line end, so this flush is what ends it.
        splitter_flush(s, out);
        // Drops the notice's pieces from the result. The splitter goes on as it is, with whatever
        // it remembers of the notice, which is the point of the test.
        out.clear();
        // The flush put the splitter back to quiet. Turned off, the sentences come whole and can
        // be compared with those of a long text.
        s.from_quiet = false;
        for (char c : cp932_of(text))
            splitter_feed(s, static_cast<byte>(c), out);
        splitter_flush(s, out);
        std::string said;
        for (const voice_piece& p : out)
            said += p.paragraph_pause ? std::string("|") : "[" + p.text + "]";
        // The four blanks tell the first text from the second, which has two blanks and then its
        // bullet.
        std::string first = text.substr(0, 4) == "    " ? "一つ目の文は二行目" : "一つ目の項目は二行目";
        std::string second = text.substr(0, 4) == "    " ? "三行目の文は四行目" : "二つ目の項目は四行目";
        // No "|" is expected: the indent of four after the notice is no new paragraph. Each
        // sentence is joined over its line end, and the bullets are left out.
        EXPECT_EQ(said, cp932_of("[" + first + "に続きます。][" + second + "に続きます。]"));
    }
}

TEST(voice_text, a_new_piece_begins_at_its_first_character_with_words)
{
    std::vector<size_t> starts;
    // あ's second byte, い's second byte, え's: う joins い's sentence.
    pieces_of("あ。 い\r\nう。\r\n\x1B[mえ", false, &starts);
    // In code page 932, あ is at bytes 0 and 1, 。 at 2 and 3, the blank at 4 and い at 5 and 6. う,
    // at 9 and 10, begins nothing new. The escape sequence fills 15 to 17, so え ends at 19:
    // neither blanks nor sequences count as a beginning.
    EXPECT_EQ(starts, (std::vector<size_t>{1, 6, 19}));
}

}  // namespace
