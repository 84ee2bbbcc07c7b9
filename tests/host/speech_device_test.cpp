// VELKORN_SPEECH_DEVICE: where the speech device's bytes go on the host.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/host/program_run.h"

namespace {

// "一つ目。" LF "　二つ目。" LF "　三つ目" in code page 932: two paragraph ends.
const std::string two_paragraphs =
    "\x88\xEA\x82\xC2\x96\xDA\x81\x42\r\n\x81\x40\x93\xF1\x82\xC2\x96\xDA\x81\x42\r\n\x81\x40\x8E\x4F\x82\xC2\x96\xDA";

// The lead byte follows from the first character alone: "0001" becomes 02 84 30 30 30 31 03 in
// hexadecimal, while "s2" takes 81 as its second byte.
std::string frame(const std::string& text)
{
    char lead = text[0] >= '0' && text[0] <= '9' ? '\x84' : '\x81';
    return std::string("\x02") + lead + text + "\x03";
}

// The three frames expected for one paragraph signal under /D. The last one's text is "bu" and 46
// times "*u", 94 characters, or 97 bytes once framed.
std::string voice_set()
{
    std::string long_text = "bu";
    for (int i = 0; i < 46; ++i)
        long_text += "*u";
    return frame("s2") + frame("m1") + frame(long_text);
}

TEST(speech_device, a_device_that_cannot_be_opened_is_named_before_anything_is_shown)
{
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), "A\n");
    // Nothing here opens the FIFO for reading, so an open for writing that blocks would hang until
    // run_program kills the child.
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    struct case_row {
        std::string device;
        std::string reason;
    };
    for (const case_row& row : {case_row{dir.file("missing/device"), "No such file or directory"},
                                case_row{dir.path, "Is a directory"},
                                case_row{dir.file("fifo"), "no program is reading from the FIFO"}}) {
        program_result r = run_program({"15", dir.file("text.txt")}, {"VELKORN_SPEECH_DEVICE=" + row.device}, "\r");
        EXPECT_EQ(r.status, 1) << row.device;
        // Comparing the whole error stream, not searching it, is what proves that no banner or
        // text came before the message.
        EXPECT_EQ(r.errors, "velkorn: cannot open the speech device " + row.device + ": " + row.reason + "\n");
        EXPECT_EQ(r.output, "");
    }
}

TEST(speech_device, set_but_empty_it_is_as_unset)
{
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), two_paragraphs);
    program_result r = run_program({"15", "/d\xE3\x80\x82^\xE3\x80\x80", dir.file("text.txt")},
                                   {"VELKORN_SPEECH_DEVICE="}, "\r");
    // Runs that show the text are expected to end with 1 too, so the status cannot tell them from
    // a refusal; the error stream does.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.errors.find("cannot open the speech device"), std::string::npos) << r.errors;
    // The last paragraph's bytes with the escape sequence right behind them are found only if the
    // text was shown to its end.
    EXPECT_NE(r.errors.find("\x81\x40\x8E\x4F\x82\xC2\x96\xDA\x1B[>5l"), std::string::npos) << "not shown whole";
}

TEST(speech_device, a_file_gets_the_frames_of_each_paragraph_signal_appended)
{
    scratch_directory dir;
    write_whole_file(dir.file("text.txt"), two_paragraphs);
    // The pattern typed in UTF-8: "。", a line end, a full-width space.
    program_result voice = run_program({"15", "/D\xE3\x80\x82^\xE3\x80\x80", dir.file("text.txt")},
                                       {"VELKORN_SPEECH_DEVICE=" + dir.file("speech.log")}, "\r");
    EXPECT_EQ(voice.status, 1);
    // One set for each of the two paragraph ends in the text, six frames in all.
    EXPECT_EQ(read_whole_file(dir.file("speech.log")), voice_set() + voice_set());
    // Shown as without the option: the text passes unchanged.
    EXPECT_NE(voice.errors.find("\x81\x40\x8E\x4F\x82\xC2\x96\xDA\x1B[>5l"), std::string::npos);

    // Writes to the same log as the run before, so that the last check can see whether the earlier
    // frames are kept.
    program_result plain = run_program({"15", "/d\xE3\x80\x82^\xE3\x80\x80", dir.file("text.txt")},
                                       {"VELKORN_SPEECH_DEVICE=" + dir.file("speech.log")}, "\r");
    EXPECT_EQ(plain.status, 1);
    std::string plain_set = frame("0001") + frame("0001") + frame("0001") + frame("0001");
    // With /d each signal is four "0001" frames; the two sets must follow the first run's, in
    // order, with nothing overwritten.
    EXPECT_EQ(read_whole_file(dir.file("speech.log")), voice_set() + voice_set() + plain_set + plain_set);
}

}  // namespace
