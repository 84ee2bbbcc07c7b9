// Text files in UTF-8, EUC-JP and ISO-2022-JP read as code page 932, and
// Shift-JIS files read as they are: the encoding found, and the bytes that
// the host's open_text and read_byte hand the program.
#include <gtest/gtest.h>

#include <cstdlib>
#include <iconv.h>
#include <sys/stat.h>
#include <thread>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "machine/host/text/iso_2022_jp.h"
#include "machine/host/text/text_encoding.h"
#include "tests/host/program_run.h"

namespace {

// A short passage of Japanese prose, in UTF-8.
const std::string prose =
    "　吾輩は猫である。名前はまだ無い。どこで生れたかとんと見当がつかぬ。何でも薄暗いじめじめした所で"
    "ニャーニャー泣いていた事だけは記憶している。吾輩はここで始めて人間というものを見た。\n";

// text (UTF-8) in another encoding, by iconv.
std::string encoded(const std::string& text, const char* encoding)
{
    iconv_t to = iconv_open(encoding, "UTF-8");
    EXPECT_NE(to, reinterpret_cast<iconv_t>(-1)) << encoding;
    std::string out(text.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* o = out.data();
    size_t out_left = out.size();
    EXPECT_NE(iconv(to, &in, &in_left, &o, &out_left), static_cast<size_t>(-1)) << encoding;
    iconv(to, nullptr, nullptr, &o, &out_left);
    iconv_close(to);
    out.resize(out.size() - out_left);
    return out;
}

std::string sjis(const std::string& text)
{
    return encoded(text, "CP932");
}

std::string detected(const std::string& sample, bool at_start = true)
{
    return detect_text_encoding(reinterpret_cast<const byte*>(sample.data()), sample.size(), at_start);
}

// What the program reads of the file at path.
std::string read_text(const std::string& path)
{
    text_file* file = open_text(reinterpret_cast<const byte*>(path.c_str()));
    EXPECT_NE(file, nullptr) << path;
    std::string out;
    for (int b; (b = read_byte(file)) >= 0;)
        out.push_back(static_cast<char>(b));
    close_text(file);
    return out;
}

TEST(text_encoding, each_encoding_is_told_and_shift_jis_is_never_converted)
{
    struct row {
        std::string sample;
        std::string found;
    };
    const std::string kana_only = sjis("ﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ");  // valid EUC-JP too
    for (const row& r : {
             row{prose, "UTF-8"},
             row{"\xEF\xBB\xBF" "A", "UTF-8"},  // a byte order mark says it all
             row{encoded(prose, "EUC-JP"), "EUC-JP-MS"},
             row{encoded(prose, "ISO-2022-JP"), "ISO-2022-JP"},
             row{sjis(prose), ""},
             row{kana_only, ""},
             row{sjis("┌─┐①髙") + "\x85\x40\x86\xA2", ""},  // NEC and IBM rows, PC-98 rows 85h and 86h
             row{"plain ASCII\n", ""},
             row{"\xFF\xFE\x00", ""},  // cannot be told
         })
        EXPECT_EQ(detected(r.sample), r.found) << r.sample;
    // A byte order mark counts only at the start of the text.
    EXPECT_EQ(detected("\xEF\xBB\xBF\x82\xA0\x82\xA2", false), "");
}

TEST(text_encoding, converted_files_read_as_their_shift_jis_form_under_the_same_rules)
{
    scratch_directory dir;
    // A carriage return anywhere is dropped and the first 1Ah ends the text, in
    // every encoding alike; what follows the 1Ah is never shown.
    const std::string text = prose + "二行目\r\r\nの終わり。\x1A見えない";
    const std::string expected = sjis(prose + "二行目\nの終わり。");
    for (const char* encoding : {"UTF-8", "EUC-JP", "ISO-2022-JP", "CP932"}) {
        write_whole_file(dir.file("text.txt"), encoded(text, encoding));
        EXPECT_EQ(read_text(dir.file("text.txt")), expected) << encoding;
    }
    write_whole_file(dir.file("bom.txt"), "\xEF\xBB\xBF" + text);
    EXPECT_EQ(read_text(dir.file("bom.txt")), expected);
}

TEST(text_encoding, characters_without_a_shift_jis_form_show_as_a_geta_mark)
{
    scratch_directory dir;
    // After the sample the encoding was judged on, an invalid byte shows too.
    std::string long_prose;
    while (long_prose.size() < text_encoding_sample_size + 1000)
        long_prose += prose;
    // Decomposed kana are put together where code page 932 has the result.
    write_whole_file(dir.file("text.txt"), prose + "café 😀 a\u00A0b か\u3099ハ\u309Aウ\u3099ゝ\u3099う\u3099\n" +
                                               long_prose + "\xFF" + "終");
    EXPECT_EQ(read_text(dir.file("text.txt")),
              sjis(prose + "caf〓 〓 a b がパヴゞう゛\n" + long_prose + "〓終"));  // no-break space as a space
}

// A code unit that is no character (a surrogate without its pair) past the
// sample shows as one geta mark, and the text after it reads on in step.
TEST(text_encoding, a_bad_code_unit_after_the_sample_spoils_only_itself)
{
    scratch_directory dir;
    std::string long_prose;  // past the sample in UTF-16 too, where it is two thirds as long
    while (long_prose.size() < 2 * text_encoding_sample_size)
        long_prose += prose;
    struct row {
        const char* named;  // VELKORN_FILE_ENCODING, or nullptr: found from the byte order mark
        const char* encoding;
        std::string byte_order_mark;
        std::string lone_high;  // D800h
        std::string lone_low;   // DC00h
    };
    for (const row& r : {
             row{nullptr, "UTF-16LE", "\xFF\xFE", std::string("\x00\xD8", 2), std::string("\x00\xDC", 2)},
             row{nullptr, "UTF-16BE", "\xFE\xFF", std::string("\xD8\x00", 2), std::string("\xDC\x00", 2)},
             row{"UTF-16LE", "UTF-16LE", "", std::string("\x00\xD8", 2), std::string("\x00\xDC", 2)},
             row{"UTF-32BE", "UTF-32BE", "", std::string("\x00\x00\xD8\x00", 4), std::string("\x00\x00\xDC\x00", 4)},
         }) {
        if (r.named != nullptr)
            setenv("VELKORN_FILE_ENCODING", r.named, 1);
        text_encoding_start();
        write_whole_file(dir.file("text.txt"), r.byte_order_mark + encoded(long_prose, r.encoding) + r.lone_high +
                                                   encoded("A終", r.encoding) + r.lone_low + encoded("わり\n", r.encoding));
        EXPECT_EQ(read_text(dir.file("text.txt")), sjis(long_prose + "〓A終〓わり\n")) << r.encoding;
        unsetenv("VELKORN_FILE_ENCODING");
        text_encoding_start();
    }
}

TEST(text_encoding, the_ibm_rows_become_the_pc98s_nec_selected_rows)
{
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), prose + "髙ⅰ①");
    // 髙 and ⅰ: FBFCh and FA40h in code page 932, EEE0h and EEEFh on the PC-98.
    EXPECT_EQ(read_text(dir.file("text.txt")), sjis(prose) + "\xEE\xE0\xEE\xEF\x87\x40");
}

TEST(text_encoding, a_long_ascii_start_does_not_hide_the_encoding_that_follows)
{
    scratch_directory dir;
    std::string ascii_start(200 * 1024, 'a');
    for (size_t i = 79; i < ascii_start.size(); i += 80)
        ascii_start[i] = '\n';
    write_whole_file(dir.file("text.txt"), ascii_start + prose);
    EXPECT_EQ(read_text(dir.file("text.txt")), ascii_start + sjis(prose));
}

TEST(text_encoding, a_fifo_is_judged_on_its_first_block_that_is_not_ascii)
{
    scratch_directory dir;
    std::string path = dir.file("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::thread writer([&] {
        int fd = ::open(path.c_str(), O_WRONLY);
        std::string first = "Chapter 1\n";
        std::string second = encoded(prose, "EUC-JP");
        EXPECT_EQ(::write(fd, first.data(), first.size()), static_cast<ssize_t>(first.size()));
        // The second block comes once the reader has taken the first.
        int unread = 1;
        for (int i = 0; i < 10000 && ioctl(fd, FIONREAD, &unread) == 0 && unread > 0; ++i)
            usleep(1000);
        EXPECT_EQ(unread, 0);
        EXPECT_EQ(::write(fd, second.data(), second.size()), static_cast<ssize_t>(second.size()));
        ::close(fd);
    });
    std::string read = read_text(path);
    writer.join();
    EXPECT_EQ(read, "Chapter 1\n" + sjis(prose));
}

// ISO-2022-JP as Windows writes it too: NEC row 13 under ESC $ B, half-width
// katakana under ESC ( I or between SO and SI, JIS X 0212 under ESC $ ( D. Cut
// anywhere between two reads, it reads the same.
TEST(text_encoding, iso_2022_jp_reads_as_euc_jp_wherever_it_is_cut)
{
    const std::string jis = "A\x1B$B-!$\"\x1B(I1\x1B(B\x0E" "2\x0F\r\n\x1B$(D0!\x1B(JZ\x1B[m";
    const std::string euc = "A\xAD\xA1\xA4\xA2\x8E\xB1\x8E\xB2\r\n\x8F\xB0\xA1Z\x1B[m";  // ①あｱｲ, then 丂
    for (size_t cut = 0; cut <= jis.size(); ++cut) {
        jis_reading r;
        std::string out(2 * jis.size() + 16, '\0');
        auto* o = reinterpret_cast<byte*>(out.data());
        size_t n = iso_2022_jp_to_euc_jp(r, reinterpret_cast<const byte*>(jis.data()), cut, o, false);
        n += iso_2022_jp_to_euc_jp(r, reinterpret_cast<const byte*>(jis.data()) + cut, jis.size() - cut, o + n, true);
        out.resize(n);
        EXPECT_EQ(out, euc) << "cut at " << cut;
    }
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), encoded(prose, "ISO-2022-JP") + "\x1B$B-!-\"\x1B(B\n");
    EXPECT_EQ(read_text(dir.file("text.txt")), sjis(prose + "①②\n"));
}

TEST(text_encoding, velkorn_file_encoding_names_the_encoding_of_every_file)
{
    scratch_directory dir;
    // Valid Shift-JIS too, where it reads as a kanji: too short to be told.
    write_whole_file(dir.file("short.txt"), encoded("ｱ\n", "EUC-JP"));
    write_whole_file(dir.file("prose.txt"), prose);
    struct row {
        std::string setting;
        std::string file;
        std::string shown;
    };
    for (const row& r : {row{"euc-jp", "short.txt", sjis("ｱ\r\n")},
                         row{"SHIFT_JIS", "prose.txt", [] {  // named code page 932: as it is
                                 std::string crlf = prose;
                                 crlf.insert(crlf.size() - 1, "\r");
                                 return crlf;
                             }()},
                         row{"", "short.txt", encoded("ｱ\r\n", "EUC-JP")}}) {
        program_result p = run_program({"15", dir.file(r.file)}, {"VELKORN_FILE_ENCODING=" + r.setting}, "\r");
        EXPECT_EQ(p.status, 1);
        EXPECT_NE(p.errors.find(r.shown + "\x1B[>5l\x1B[>1l"), std::string::npos) << r.setting;
    }
}

TEST(text_encoding, an_unusable_velkorn_file_encoding_is_refused_before_anything_is_shown)
{
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), "A\n");
    program_result p = run_program({"15", dir.file("text.txt")}, {"VELKORN_FILE_ENCODING=UTF-9\x1B]2;x\x07"}, "\r");
    EXPECT_EQ(p.status, 1);
    EXPECT_EQ(p.errors,
              "velkorn: VELKORN_FILE_ENCODING names no encoding that can be read here: \"UTF-9\\x1B]2;x\\x07\" "
              "(iconv -l lists them)\n");
    EXPECT_EQ(p.output, "");
}

}  // namespace

namespace {

TEST(text_encoding, a_pattern_matches_its_character_in_either_row_and_the_text_is_shown_as_it_is)
{
    scratch_directory dir;
    // 髙 is FBFCh in code page 932's IBM rows, where Windows writes it, and
    // EEE0h in the PC-98's; the pattern is typed in UTF-8.
    struct row {
        std::string text;
        std::string shown;
    };
    const std::string ibm = sjis(prose) + "\xFB\xFC\x8B\xB4\x82\xB3\x82\xF1\n";  // 髙橋さん
    const std::string pc98 = sjis(prose) + "\xEE\xE0\x8B\xB4\x82\xB3\x82\xF1\n";
    for (const row& r : {row{ibm, ibm}, row{pc98, pc98}, row{prose + "髙橋さん\n", pc98}}) {
        write_whole_file(dir.file("text.txt"), r.text);
        std::remove(dir.file("speech.log").c_str());
        program_result p = run_program({"15", "/d髙橋", dir.file("text.txt")},
                                       {"LC_ALL=C.UTF-8", "VELKORN_SPEECH_DEVICE=" + dir.file("speech.log")}, "\r");
        EXPECT_EQ(p.status, 1);
        std::string frames = read_whole_file(dir.file("speech.log"));
        std::string frame = "\x02\x84" "0001\x03";
        EXPECT_EQ(frames, frame + frame + frame + frame) << r.text;
        std::string shown = r.shown;
        for (size_t at = 0; (at = shown.find('\n', at)) != std::string::npos; at += 2)
            shown.replace(at, 1, "\r\n");
        EXPECT_NE(p.errors.find(shown), std::string::npos) << r.text;
    }
}

}  // namespace

namespace {

// Texts of a few characters, too short for uchardet: the UTF-8 ones that it
// left as Shift-JIS (mojibake on the screen), and Shift-JIS ones that are
// valid UTF-8 too, which it converted.
TEST(text_encoding, a_short_text_is_taken_in_the_encoding_in_which_it_reads_as_japanese)
{
    scratch_directory dir;
    struct row {
        std::string text;
        std::string shown;
    };
    std::vector<row> rows;
    for (const char* utf8 : {"です。", "します。", "「テスト", "ド", "ますか", "と同時", "いです", "りませ"})
        rows.push_back(row{std::string(utf8) + "\n", sjis(std::string(utf8) + "\r\n")});
    rows.push_back(row{"髙\n", "\xEE\xE0\r\n"});  // in the PC-98's row, as every converted text
    for (const char* shift_jis : {"ﾟｼ", "ﾇト", "ﾃ①", "ﾖテﾌス", "ﾙ本", "ﾊでｿ", "ﾆで､", "ﾃｽﾄｧ", "です。", "漢字"})
        rows.push_back(row{sjis(std::string(shift_jis) + "\n"), sjis(std::string(shift_jis) + "\r\n")});
    // EUC-JP reads as kana where Shift-JIS reads as half-width katakana.
    rows.push_back(row{encoded("ですね\n", "EUC-JP"), sjis("ですね\r\n")});
    for (const row& r : rows) {
        write_whole_file(dir.file("short.txt"), r.text);
        program_result p = run_program({"15", dir.file("short.txt")}, {"VELKORN_FILE_ENCODING"}, "\r");
        EXPECT_EQ(p.status, 1);
        EXPECT_NE(p.errors.find(r.shown + "\x1B[>5l\x1B[>1l"), std::string::npos) << r.text;
    }
}

}  // namespace
