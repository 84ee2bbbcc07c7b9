// --help and --version as the only argument: the usage or the version on
// standard output in the terminal's encoding, status 0, no banner and no beep.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/host/program_run.h"

namespace {

const std::string usage_in_utf8 =
    " 時間指定で一時停止&段落でトーン VELKORN\n"
    "  時間(分) 段落形態文字列(省略可) ファイル名を指定して下さい。\n"
    "  (例)  A>VELKORN 15T \"/D。^　\" FILE.TXT (リターン)  ^ は改行を意味します。\n"
    "\n"
    "usage: velkorn MINUTES[T] [\"/D\"PATTERN | \"/d\"PATTERN] FILE...\n"
    "       velkorn --help | --version\n"
    "See velkorn(1).\n";

TEST(help, help_and_version_answer_on_standard_output_without_a_beep)
{
    scratch_directory dir;
    // The sound would be captured here: nothing may be written.
    write_whole_file(dir.file("asound.conf"), "pcm.!default { type file; slave.pcm { type null }; file \"" +
                                                  dir.file("sound.wav") + "\"; format \"wav\" }\n");
    struct row {
        std::string argument;
        std::string locale;
        std::string output;
    };
    for (const row& r : {row{"--help", "C.UTF-8", usage_in_utf8}, row{"--help", "C", usage_in_utf8},
                         row{"--version", "C.UTF-8", "velkorn " VELKORN_VERSION "\n"}}) {
        program_result p =
            run_program({r.argument}, {"LC_ALL=" + r.locale, "ALSA_CONFIG_PATH=" + dir.file("asound.conf")}, "");
        EXPECT_EQ(p.status, 0) << r.argument;
        EXPECT_EQ(p.output, r.output) << r.argument;
        EXPECT_EQ(p.errors, "") << r.argument;
        struct stat status {};
        EXPECT_NE(stat(dir.file("sound.wav").c_str(), &status), 0) << r.argument << ": the sound was opened";
    }
    // Anything else is the program's own command line: here the minutes error,
    // with the banner and the error beep.
    program_result other =
        run_program({"--help", "a.txt"}, {"LC_ALL=C.UTF-8", "ALSA_CONFIG_PATH=" + dir.file("asound.conf")}, "");
    EXPECT_EQ(other.status, 1);
    EXPECT_EQ(other.output, "");
    EXPECT_EQ(other.errors.substr(0, 5), "\x20\x8E\x9E\x8A\xD4");  // " 時間" of the banner, in code page 932
    struct stat status {};
    EXPECT_EQ(stat(dir.file("sound.wav").c_str(), &status), 0) << "the error beep was not played";
}

}  // namespace
