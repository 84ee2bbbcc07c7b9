// The list is data: each name, what engineers say, and why. Names are matched
// as written, so that a word of prose (Make, Sed) is not taken for the command
// unless written as one.
#include "machine/host/voice/voice_command_names.h"

#include <cstring>

namespace {

struct command_name {
    const char* name;
    const char* reading;
    // For whoever edits the list; the lookup does not read it.
    const char* reason;
};

// Searched from the top, so a second row with the same name would not be reached; otherwise the
// order is free. A spelling that differs only in case needs its own row, as xorg and Xorg have.
constexpr command_name command_names[] = {
    {"git", "ギット", "said as a word, not spelled"},
    {"sed", "セド", "said as a word, not spelled"},
    {"awk", "オーク", "its authors' initials, said as a word"},
    {"chmod", "チェンジモード", "change mode, as engineers expand it"},
    {"chown", "チェンジオウン", "change owner"},
    {"chgrp", "チェンジグループ", "change group"},
    {"cron", "クロン", "not クーロン"},
    {"crontab", "クロンタブ", "cron's table"},
    {"passwd", "パスワード", "the password file and command"},
    {"sudo", "スードゥー", "superuser do"},
    {"README", "リードミー", "read me"},
    {"lintian", "リンティアン", "Debian's package checker"},
    {"ulimit", "ユーリミット", "user limit"},
    {"mkdir", "メイクディレクトリ", "make directory"},
    {"rmdir", "リムーブディレクトリ", "remove directory"},
    {"pwd", "ピーダブリューディー", "print working directory, spelled"},
    {"grep", "グレップ", "said as a word"},
    {"gzip", "ジージップ", "GNU zip"},
    {"gunzip", "ジーアンジップ", "GNU unzip"},
    {"bzip2", "ビージップツー", "its letter, then zip"},
    {"xargs", "エックスアーグズ", "its letter, then args"},
    {"xorg", "エックスオルグ", "the X server"},
    {"Xorg", "エックスオルグ", "the X server"},
    {"coreutils", "コアユーティルズ", "core utilities"},
    {"debhelper", "デブヘルパー", "Debian's packaging helper"},
    {"dh", "ディーエイチ", "debhelper's commands, spelled"},
    {"apt", "アプト", "as Debian's developers say it"},
    {"ietf", "アイイーティーエフ", "an initialism written small"},
    {"bashrc", "バッシュアールシー", "bash's run commands file"},
    {"vimrc", "ヴィムアールシー", "vim's run commands file"},
    {"gmail", "ジーメール", "Google's mail"},
    {"stdin", "スタンダードイン", "standard input"},
    {"stdout", "スタンダードアウト", "standard output"},
    {"stderr", "スタンダードエラー", "standard error"},
    {"fstab", "エフエスタブ", "file systems table"},
    {"mtab", "エムタブ", "mounted table"},
    {"inittab", "イニットタブ", "init's table"},
    {"sysctl", "システィーエル", "system control"},
    {"systemctl", "システムシーティーエル", "systemd's control"},
    {"ctime", "シータイム", "change time"},
    {"mtime", "エムタイム", "modification time"},
    {"atime", "エータイム", "access time"},
};

// Counts y as a vowel, so that sysctl or mysql does not pass for a name that begins with two
// consonants.
bool is_vowel(char c)
{
    // Setting bit 0x20 makes an ASCII capital small ('A' 0x41 becomes 'a' 0x61) and turns no other
    // character into a letter.
    switch (c | 0x20) {
    case 'a': case 'e': case 'i': case 'o': case 'u': case 'y':
        return true;
    default:
        return false;
    }
}

// Two consonants an English word may begin with.
constexpr const char* english_onsets[] = {
    "bl", "br", "ch", "cl", "cr", "cz", "dr", "dw", "fl", "fr", "gh", "gl", "gn", "gr", "kl", "kn", "kr",
    "ph", "pl", "pr", "ps", "pt", "qu", "rh", "sc", "sh", "sk", "sl", "sm", "sn", "sp", "sq", "st", "sv",
    "sw", "th", "tr", "ts", "tw", "vl", "wh", "wr", "zh",
};

}  // namespace

std::string command_name_reading(const std::string& name)
{
    for (const command_name& c : command_names)
        if (name == c.name)
            return c.reading;
    return {};
}

// Looks at the first two letters alone, in either case: fstab gives "fs", which is not among the
// onsets, so true; grep gives "gr", which is, so false.
bool begins_with_no_english_onset(const std::string& name)
{
    // The length test comes first because it also makes name[0] and name[1] there to read, even
    // for an empty name. A name of three characters, such as pwd, is turned down whatever its
    // letters.
    if (name.size() < 4 || is_vowel(name[0]) || is_vowel(name[1]))
        return false;
    char pair[3] = {static_cast<char>(name[0] | 0x20), static_cast<char>(name[1] | 0x20), '\0'};
    // A digit, a sign or a byte of UTF-8 is no vowel and gets this far; without this test x86_64
    // would give "x8", match no onset and be taken for two consonants.
    for (int i = 0; i < 2; ++i)
        if (pair[i] < 'a' || pair[i] > 'z')
            return false;
    // The pair is in small letters by now, so an onset added to the list must be two small letters
    // to match.
    for (const char* onset : english_onsets)
        if (std::strcmp(pair, onset) == 0)
            return false;
    return true;
}
