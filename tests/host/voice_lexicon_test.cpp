// The lexicon of Latin words: what each word is read as and which source
// gives it, the traps of each dictionary, the cache file, and answers from
// several threads at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "machine/host/voice/lexicon_build.h"
#include "machine/host/voice/lexicon_cmu.h"
#include "machine/host/voice/lexicon_edict.h"
#include "machine/host/voice/lexicon_phonemes.h"
#include "machine/host/voice/lexicon_sound.h"
#include "machine/host/voice/lexicon_table.h"
#include "machine/host/voice/voice_lexicon.h"
#include "tests/host/voice_session.h"

namespace {

// Phonemes written as the CMU dictionary has them, a vowel with its stress
// after it: "p ae1 k ax0 jh".
std::vector<phoneme> phonemes_of(const std::string& text)
{
    // A digit at the end of a name is its stress and is cut off, so "ae1" becomes the phoneme ae
    // with stress 1. A name without one, such as "k", keeps the stress -1, which sets consonants
    // apart from unstressed vowels like "ax0".
    std::vector<phoneme> sound;
    std::istringstream in(text);
    std::string name;
    while (in >> name) {
        int stress = -1;
        if (std::isdigit(static_cast<unsigned char>(name.back()))) {
            stress = name.back() - '0';
            name.pop_back();
        }
        sound.push_back({name, stress});
    }
    return sound;
}

// The spelling goes in along with the phonemes because the same phoneme is written differently by
// how the word spells it: ao1 is long in install, where it is written al, and short in long, where
// it is written o. The rule is only printed when the case fails.
struct sound_case {
    const char* word;
    const char* phonemes;
    const char* katakana;
    const char* rule;
};

TEST(lexicon_phonemes, english_sounds_are_written_as_loanwords_write_them)
{
    // Several cases are there as pairs that pull apart: ey1 is エイ in make, before a final k, but
    // エー in table. A change to one rule should be tried against the whole list, since most words
    // go through several rules at once.
    const sound_case cases[] = {
        {"key", "k iy1", "キー", "a long vowel takes ー"},
        {"server", "s er1 v er0", "サーバー", "-er is ー"},
        {"kernel", "k er1 n ax0 l", "カーネル", "er is アー, a final l ル"},
        {"driver", "d r ay1 v er0", "ドライバー", "a d without a vowel takes o, v is b"},
        {"true", "t r uw1", "トゥルー", "t before ru is トゥ"},
        {"stable", "s t ey1 b ax0 l", "ステーブル", "a consonant without a vowel takes u; -le has no vowel"},
        {"source", "s ao1 r s", "ソース", "an r after a vowel lengthens it"},
        {"install", "ih0 n s t ao1 l", "インストール", "ao written al is long"},
        {"long", "l ao1 ng", "ロング", "ao written o is short; a final ng is ング"},
        {"package", "p ae1 k ax0 jh", "パッケージ", "ck doubles, -age is エージ"},
        {"stop", "s t aa1 p", "ストップ", "a final stop after a short vowel doubles; aa written o is オ"},
        {"value", "v ae1 l y uw0", "バリュー", "a consonant and y glide"},
        {"system", "s ih1 s t ax0 m", "システム", "the schwa as spelled"},
        {"python", "p ay1 th aa0 n", "パイソン", "th is s"},
        {"make", "m ey1 k", "メイク", "ey before a final k is エイ"},
        {"table", "t ey1 b ax0 l", "テーブル", "ey is エー otherwise"},
        {"file", "f ay1 l", "ファイル", "f is the ファ row, a silent e"},
        {"hello", "hh ax0 l ow1", "ヘロー", "ow is オー"},
        {"new", "n uw1", "ニュー", "n before u written ew keeps its y"},
        {"computer", "k ax0 m p y uw1 t er0", "コンピューター", "m before p is ン"},
        {"think", "th ih1 ng k", "シンク", "ng before k is ン"},
        {"bits", "b ih1 t s", "ビッツ", "ts is ツ"},
        {"quick", "k w ih1 k", "クイック", "w after k before i"},
        {"bandwidth", "b ae1 n d w ih2 d th", "バンドウィドス", "w after another consonant"},
        {"player", "p l ey1 er0", "プレイヤー", "a y between ey and a vowel"},
        {"directory", "d er0 eh1 k t er0 iy0", "ディレクトリー", "er before a vowel is the spelled vowel and r"},
        {"sources", "s ao1 r s ax0 z", "ソーシズ", "-es after a hissing sound is イズ"},
        {"info", "ih1 n f ow0", "インフォ", "a final unstressed o is short"},
        {"cache", "k ae1 sh", "キャッシュ", "k before a stressed ae is キャ"},
        {"update", "ax0 p d ey1 t", "アップデート", "up- doubles its p"},
        {"return", "r ih0 t er1 n", "リターン", "re- is リ"},
        {"default", "d ih0 f ao1 l t", "デフォールト", "an i written e is エ"},
    };
    for (const sound_case& c : cases)
        EXPECT_EQ(katakana_of_phonemes(c.word, phonemes_of(c.phonemes)), c.katakana) << c.word << ": " << c.rule;
}

TEST(lexicon_sound, a_loanword_sounds_like_its_word_and_a_native_word_does_not)
{
    // An empty cmu_reading stands for a word the CMU dictionary lacks. The reading is then held
    // against the letters alone, which デビアン passes for debian and ハコ fails for package.
    struct sound_check {
        const char* reading;
        const char* word;
        const char* cmu_reading;
        bool alike;
    } cases[] = {
        {"パイソン", "python", "パイソン", true},   {"ニシキヘビ", "python", "パイソン", false},
        {"キー", "key", "キー", true},              {"カギ", "key", "キー", false},
        {"エセ", "false", "フォールス", false},     {"ウイルス", "virus", "バイラス", true},
        {"デビアン", "debian", "", true},           {"ハコ", "package", "", false},
    };
    for (const sound_check& c : cases)
        EXPECT_EQ(sounds_like(c.reading, c.word, c.cmu_reading), c.alike) << c.reading << " for " << c.word;
}

// A folder that lives as long as the object. It is removed with all that the test or the lexicon
// put in it, so a test need not delete its dictionaries or caches.
struct temporary_folder {
    std::filesystem::path path;
    temporary_folder()
    {
        // mkdtemp writes the name it chose over the six X's in place, so it needs a string it may
        // change, and the path is taken from that string only afterwards.
        std::string pattern = (std::filesystem::temp_directory_path() / "velkorn-lexicon-XXXXXX").string();
        if (mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~temporary_folder() { std::filesystem::remove_all(path); }
    std::string file(const std::string& name) const { return (path / name).string(); }
};

// An existing file is replaced whole. The stream is a temporary, closed at the end of the
// statement, so the bytes can be read back as soon as this returns. Folders are not made: one that
// is missing has to be created by the caller first.
void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A few entries in edict's form, one for each rule that decides what is taken.
const char* const edict_lines =
    "パッケージ /(n,vs) package/(P)/\n"
    "インスコ /(n,vs) (comp) (sl) install/\n"
    "ハイサイ /(int) (rkb:) hello/hi/\n"
    "ハロー /(n) (1) halo/(n) (2) hello/hallo/(P)/\n"
    "メイク /(n,vs) (1) (abbr) make-up/(n,vs) (2) (arch) make/\n"
    "ＧＮＵ [グヌー] /(n) (comp) GNU (computer OS, project, etc.)/\n"
    "ヌー /(n) gnu/wildebeest/\n"
    "キー /(n) key (lock, keyboard, piano, clue, island, cay, etc.)/(P)/\n"
    "カギ /(n) (1) key/(n) (2) lock/\n"
    "ワス /(n) (comp) WAS/\n"
    "キイワード /(ik) (n) keyword/\n"
    "ＩＴ [アイティー] /(n) (comp) information technology/IT/\n"
    "デビアン /(n) (comp) Debian/\n"
    "インスタレーション /(n) installation/\n"
    "インストレーション /(n,vs) (comp) installation/\n"
    "キレイ /(adj-na) (1) (uk) pretty/(adj-na) (2) (uk) clean/clear/(P)/\n"
    "クリア /(adj-na) (1) clear/(n,vs) (2) (sports) clearing/\n"
    "リムーブ /(n,vs) removing/\n"
    "ＤＩＤ [ディーアイディー] /(n) dissociative identity disorder/DID/\n"
    "ザ /(unc) (1) the (eng:)/(pref) (2) quintessential/\n"
    "ハイム /(n) home (ger: Heim)/(P)/\n"
    "ホーム /(n) (1) (abbr) platform/(n) (2) home/(P)/\n"
    "ラング /(n) (1) (ling) language (fre: langue)/(n) (2) lung/(P)/\n"
    "ランゲージ /(n) language/\n"
    "メソード /(n) method/\n"
    "メソッド /(n) method/\n"
    "ツール /(n) (1) (comp) tool (esp. software, etc.)/(P)/\n"
    "Ｅメール [イーメール] /(n) (comp) email/electronic mail/\n"
    "Ｘ線 [エックスせん] /(n) X-ray/\n"
    "ペンギン /(n) penguin/(P)/\n"
    "チーム /(n) team/(P)/\n"
    "ソ /(n) (1) (music) so (ita:)/soh/\n";

// A first line that is no entry, then a word, its part of speech or nil, and its syllables, each
// with one stress for the whole syllable: ((p ae) 1) ((k ax jh) 0) is what phonemes_of takes as "p
// ae1 k ax0 jh". Two entries of object and the possessive x's are there to be sorted out by the
// reader.
const char* const cmu_lines =
    "MNCL\n"
    "(\"clear\" nil (((k l ih r) 1)))\n"
    "(\"did\" nil (((d ih d) 1)))\n"
    "(\"email\" nil (((ax) 0) ((m ey l) 1)))\n"
    "(\"gnu\" nil (((n uw) 1)))\n"
    "(\"home\" nil (((hh ow m) 1)))\n"
    "(\"install\" nil (((ih n) 0) ((s t ao l) 1)))\n"
    "(\"it\" nil (((ih t) 1)))\n"
    "(\"key\" nil (((k iy) 1)))\n"
    "(\"keyword\" nil (((k iy) 1) ((w er d) 1)))\n"
    "(\"language\" nil (((l ae ng) 1) ((g w ax jh) 0)))\n"
    "(\"method\" nil (((m eh) 1) ((th ax d) 0)))\n"
    "(\"object\" n (((aa b) 1) ((jh eh k t) 0)))\n"
    "(\"object\" v (((ax b) 0) ((jh eh k t) 1)))\n"
    "(\"package\" nil (((p ae) 1) ((k ax jh) 0)))\n"
    "(\"penguin\" nil (((p eh ng) 1) ((g w ax n) 0)))\n"
    "(\"removing\" nil (((r ih) 0) ((m uw) 1) ((v ih ng) 0)))\n"
    "(\"so\" nil (((s ow) 1)))\n"
    "(\"team\" nil (((t iy m) 1)))\n"
    "(\"the\" nil (((dh ax) 0)))\n"
    "(\"tool\" nil (((t uw l) 1)))\n"
    "(\"was\" nil (((w aa z) 1)))\n"
    "(\"x's\" nil (((eh k) 1) ((s ax z) 0)))\n";

// The entries are written in this source as UTF-8 and turned into EUC-JP for the file, the
// encoding in which read_edict gets its dictionary here.
TEST(lexicon_edict, loanwords_are_read_with_their_glosses_and_marked_senses_left_out)
{
    temporary_folder folder;
    write_file(folder.file("edict"), encoded_as("EUC-JP", edict_lines));
    std::vector<std::string> found;
    // Each loanword is flattened into one string, with a flag named only when it is set, or for
    // from_english when it is not. One comparison then covers every field shown, the number of
    // loanwords and their order.
    ASSERT_TRUE(read_edict(folder.file("edict"), [&](const loanword& l) {
        found.push_back(l.word + " " + l.reading + (l.written_in_latin ? " latin" : "") + (l.common ? " common" : "")
                        + (l.computing ? " comp" : "") + (l.from_english ? "" : " foreign") + " "
                        + std::to_string(l.gloss));
    }));
    // The last number is the gloss's place in the entry, counted from 0 across its senses. A gloss
    // left out still counts: home is 1 under ホーム because the abbreviation platform came before it.
    // A headword in Latin letters has 0 wherever its gloss stands, as IT does after "information
    // technology". インスコ, ハイサイ, メイク, キイワード, Ｘ線 and ソ give nothing at all.
    const std::vector<std::string> expected = {
        "package パッケージ common 0", "halo ハロー common 0",   "hello ハロー common 1", "hallo ハロー common 2",
        "GNU グヌー latin comp 0",    "gnu ヌー 0",              "wildebeest ヌー 1",
        "key キー common 0",          "key カギ 0",              "lock カギ 1",
        "WAS ワス comp 0",            "IT アイティー latin comp 0", "Debian デビアン comp 0",
        "installation インスタレーション 0", "installation インストレーション comp 0",
        "pretty キレイ common 0", "clean キレイ common 1", "clear キレイ common 2", "clear クリア 0",
        "clearing クリア 1", "removing リムーブ 0", "DID ディーアイディー latin 0", "the ザ 0", "quintessential ザ 1", "home ハイム common foreign 0", "home ホーム common 1",
        "language ラング common foreign 0", "lung ラング common 1", "language ランゲージ 0", "method メソード 0",
        "method メソッド 0", "tool ツール common comp 0", "email イーメール comp 0", "penguin ペンギン common 0",
        "team チーム common 0",
    };
    EXPECT_EQ(found, expected);
    EXPECT_FALSE(read_edict(folder.file("missing"), [](const loanword&) {}));
}

TEST(lexicon_cmu, each_word_has_one_sound_the_nouns_first)
{
    temporary_folder folder;
    write_file(folder.file("cmu"), cmu_lines);
    std::vector<std::string> found;
    // The phonemes are turned into katakana at once, so the list below checks the joined syllables
    // and the word they belong to in a readable form.
    ASSERT_TRUE(read_cmu(folder.file("cmu"), [&](const std::string& word, const std::vector<phoneme>& sound) {
        found.push_back(word + " " + katakana_of_phonemes(word, sound));
    }));
    // object comes once, with the sound of its noun entry and not that of the verb entry after it.
    // Neither the first line MNCL nor x's appears.
    const std::vector<std::string> expected = {
        "clear クリア",          "did ディッド",      "email エメール",     "gnu ヌー",           "home ホーム",
        "install インストール",  "it イット",         "key キー",           "keyword キーワード",
        "language ラングワッジ", "method メソッド",   "object オブジェクト", "package パッケージ",
        "penguin ペングワン",    "removing リムービング", "so ソー",       "team ティーム",   "the ゼ",
        "tool トゥール",         "was ワズ",
    };
    EXPECT_EQ(found, expected);
}

// A word, the reading it must get, and the rule that gives it.
struct reading_case {
    const char* word;
    // An empty reading means that the lexicon must have no answer for the word.
    const char* reading;
    const char* why;
};

// The number of rows is deduced from the array. The lookup is a std::function so that the same
// check serves a table built by hand and the program's own lexicon. A row that fails does not keep
// the later ones from being checked.
template <size_t count>
void expect_readings(const reading_case (&cases)[count], const std::function<std::string(const std::string&)>& reading)
{
    for (const reading_case& c : cases)
        EXPECT_EQ(reading(c.word), c.reading) << c.word << ": " << c.why;
}

TEST(lexicon_build, each_word_takes_the_loanword_that_sounds_like_it_else_its_english_sound)
{
    temporary_folder folder;
    write_file(folder.file("edict"), encoded_as("EUC-JP", edict_lines));
    write_file(folder.file("cmu"), cmu_lines);
    lexicon_table table;
    std::string lines = build_lexicon(folder.file("edict"), folder.file("cmu"));
    // The table only points into the string. The string has to stay unchanged for as long as the
    // table is asked, and it frees the bytes itself, so close_lexicon is not called here.
    table.lines = lines.data();
    table.size = lines.size();
    // Case matters in the built lines: edict's Debian is found as debian, while it and IT each
    // have a reading of their own. An empty reading shows that a loanword too far from the word is
    // refused even when nothing else is there to take its place.
    const reading_case rows[] = {
        {"package", "パッケージ", "edict's loanword"},
        {"debian", "デビアン", "a loanword of a word the CMU dictionary lacks, near its letters"},
        {"gnu", "グヌー", "the word's own headword before the animal ヌー"},
        {"install", "インストール", "not the slang インスコ: the CMU sound"},
        {"hello", "ハロー", "not the dialect ハイサイ"},
        {"key", "キー", "the common loanword, not the native カギ"},
        {"was", "ワズ", "not ワス, the reading of the initialism WAS"},
        {"keyword", "キーワード", "not キイワード, an irregular kana spelling"},
        {"object", "オブジェクト", "the noun's sound"},
        {"it", "イット", "an English word in lower case"},
        {"IT", "アイティー", "its capitals an initialism"},
        {"did", "ディッド", "an English word, its letters far from the initialism's reading"},
        {"DID", "ディーアイディー", "the initialism"},
        {"halo", "ハロー", "a loanword the CMU dictionary lacks"},
        {"installation", "インストレーション", "the computing sense, not the art's"},
        {"clear", "クリア", "not the native キレイ, far from the sound"},
        {"home", "ホーム", "the clearly nearer sound before the earlier gloss of the German ハイム"},
        {"removing", "リムービング", "the CMU sound before a loanword of another form"},
        {"the", "ザ", "a loanword with the CMU sound's consonants"},
        {"language", "ランゲージ", "a loanword from English before the common French ラング"},
        {"method", "メソッド", "of two spellings that sound alike, the one nearer the CMU reading"},
        {"tool", "ツール", "ツ for an English t"},
        {"email", "イーメール", "the reading of a headword of letters and katakana"},
        {"penguin", "ペンギン", "a loanword a consonant away from the CMU sound"},
        {"team", "チーム", "チ for an English t"},
        {"wildebeest", "", "too far from its letters"},
        {"lock", "", "native カギ, far from the letters"},
        {"make", "", "only archaic and abbreviated senses"},
        {"so", "ソー", "not the note ソ"},
    };
    expect_readings(rows, [&](const std::string& word) { return table_reading(table, word); });
}

TEST(lexicon_table, a_reading_is_found_by_its_word_anywhere_in_the_lines)
{
    // A line is the word, a tab and the reading, with the words in byte order. Words that begin
    // other words, a, ab and abc, show that a whole word is compared and not just its start.
    std::string lines = "a\tア\nab\tアブ\nabc\tアブク\nb\tビー\nzz\tズズ\n";
    lexicon_table table;
    table.lines = lines.data();
    table.size = lines.size();
    // The words not found fall in each kind of gap: A before the first line, aa between a and ab,
    // abcd after abc, and zzz past the last line.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "ア"}, {"ab", "アブ"}, {"abc", "アブク"}, {"b", "ビー"}, {"zz", "ズズ"},
        {"", ""},   {"aa", ""},     {"abcd", ""},     {"c", ""},    {"zzz", ""}, {"A", ""},
    };
    for (const auto& [word, reading] : cases)
        EXPECT_EQ(table_reading(table, word), reading) << word;
    // A table nobody has filled holds no lines and must answer with nothing.
    lexicon_table empty;
    EXPECT_EQ(table_reading(empty, "a"), "");
}

// Googletest makes a new object of this class for each test, so every test begins with a folder of
// its own, both dictionaries in place and no cache yet.
class lexicon_cache : public ::testing::Test {
protected:
    temporary_folder folder;
    std::string edict_file, cmu_file, cache_file;

    void SetUp() override
    {
        edict_file = folder.file("edict");
        cmu_file = folder.file("cmu");
        // The folders cache/velkorn are deliberately not made here: the first load has to create
        // them itself.
        cache_file = folder.file("cache/velkorn/lexicon");
        write_file(edict_file, encoded_as("EUC-JP", edict_lines));
        write_file(cmu_file, cmu_lines);
    }

    // Loads the lexicon, checks two readings from it and tells where it came from.
    lexicon_origin load(const std::string& cache)
    {
        // The two words show which dictionaries are in the table: グヌー can only come from edict, as
        // the CMU sound of gnu would give ヌー. The table is closed before the return, so a
        // following load starts again from the files.
        lexicon_table table;
        lexicon_origin origin = load_lexicon(cache, edict_file, cmu_file, table);
        EXPECT_EQ(table_reading(table, "package"), "パッケージ");
        EXPECT_EQ(table_reading(table, "gnu"), "グヌー");
        close_lexicon(table);
        return origin;
    }
};

TEST_F(lexicon_cache, is_built_once_then_mapped)
{
    // The third load shows that using the cache leaves it fit to be used again.
    EXPECT_EQ(load(cache_file), lexicon_origin::built);
    ASSERT_TRUE(std::filesystem::exists(cache_file));
    EXPECT_EQ(load(cache_file), lexicon_origin::cache);
    EXPECT_EQ(load(cache_file), lexicon_origin::cache);
    // Nothing is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.file("cache/velkorn")),
                            std::filesystem::directory_iterator()),
              1);
}

TEST_F(lexicon_cache, a_temporary_file_left_by_a_writer_that_is_gone_is_removed)
{
    // The folder is needed before the first load here, because write_file does not create it.
    std::filesystem::create_directories(folder.file("cache/velkorn"));
    // A child that ends at once gives a process number that belonged to a real process and is no
    // longer in use. _exit leaves out the exit handlers and the buffered output the child has
    // copied from the test.
    pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    // Until it is waited for, an ended child still holds its process number and would look like a
    // living writer.
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    std::string abandoned = cache_file + ".new." + std::to_string(child);
    // The process that started the test stands for another writer still at work, whose file must
    // not be taken away.
    std::string still_written = cache_file + ".new." + std::to_string(getppid());
    write_file(abandoned, "half a cache");
    write_file(still_written, "half a cache");
    EXPECT_EQ(load(cache_file), lexicon_origin::built);
    EXPECT_FALSE(std::filesystem::exists(abandoned));
    EXPECT_TRUE(std::filesystem::exists(still_written));
}

TEST_F(lexicon_cache, is_built_again_when_a_dictionary_changes)
{
    EXPECT_EQ(load(cache_file), lexicon_origin::built);
    // The entry is added at the end, so the words that load checks keep their readings while the
    // file's size changes.
    std::ofstream(cmu_file, std::ios::app) << "(\"zebra\" nil (((z iy) 1) ((b r ax) 0)))\n";
    EXPECT_EQ(load(cache_file), lexicon_origin::built);
    // The rebuilt cache must have taken the place of the old one and match the changed dictionary,
    // or each later start would build it again.
    EXPECT_EQ(load(cache_file), lexicon_origin::cache);
    // The same size, another time of change.
    struct stat st {};
    ASSERT_EQ(stat(edict_file.c_str(), &st), 0);
    // The time is moved back, not forward. A check that only asked whether the dictionary is newer
    // than the cache would miss this, so the time has to be compared for being the same.
    auto changed = std::filesystem::last_write_time(edict_file) - std::chrono::hours(1);
    std::filesystem::last_write_time(edict_file, changed);
    EXPECT_EQ(load(cache_file), lexicon_origin::built);
}

TEST_F(lexicon_cache, a_damaged_cache_is_built_again)
{
    EXPECT_EQ(load(cache_file), lexicon_origin::built);
    // The good cache is read once, and each damage is made on a copy of it, so the damages do not
    // add up.
    std::string whole;
    {
        std::ifstream in(cache_file, std::ios::binary);
        whole.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The positions used below count on a file of some length: the byte changed is the fifth from
    // the end, and the header is searched from position 16.
    ASSERT_GT(whole.size(), 40u);
    std::string changed_byte = whole;
    // One bit is flipped and the length stays the same, so comparing sizes cannot reveal this
    // damage; the contents themselves have to be checked.
    changed_byte[whole.size() - 5] ^= 0x01;
    std::string header_only = whole.substr(0, whole.find('\n') + 1);
    // For another format only the field after the name is replaced. "velkorn-lexicon" takes
    // positions 0 to 14 and its blank 15, so the search from 16 finds the blank that ends the
    // field, and the rest of the header and the lines stay as they were.
    const std::pair<const char*, std::string> damages[] = {
        {"cut short", whole.substr(0, whole.size() / 2)},
        {"a byte changed", changed_byte},
        {"lines missing", header_only},
        {"empty", ""},
        {"no header", whole.substr(whole.find('\n') + 1)},
        {"another format", "velkorn-lexicon 0" + whole.substr(whole.find(' ', 16))},
    };
    for (const auto& [damage, bytes] : damages) {
        write_file(cache_file, bytes);
        // The first load must turn the damaged file down and still give right readings; the second
        // must find the sound cache that the first one put in its place.
        EXPECT_EQ(load(cache_file), lexicon_origin::built) << damage;
        EXPECT_EQ(load(cache_file), lexicon_origin::cache) << damage;
    }
}

TEST_F(lexicon_cache, that_cannot_be_written_is_no_cache)
{
    // A path that leads through a plain file cannot be created by any user, root included, which
    // withdrawn permissions would not ensure.
    write_file(folder.file("a_file"), "not a folder");
    EXPECT_EQ(load(folder.file("a_file/velkorn/lexicon")), lexicon_origin::unsaved);
    // An empty path is what lexicon_cache_file gives when it finds no home. The lexicon is still
    // built and answers, but nothing is saved.
    EXPECT_EQ(load(""), lexicon_origin::unsaved);
    // A missing dictionary leaves only its words out.
    std::filesystem::remove(edict_file);
    // The load helper does not fit here: it expects グヌー for gnu, which only edict gives. package
    // still has its CMU sound, while debian, which only edict lists, is gone.
    lexicon_table table;
    EXPECT_EQ(load_lexicon(cache_file, edict_file, cmu_file, table), lexicon_origin::built);
    EXPECT_EQ(table_reading(table, "package"), "パッケージ");
    EXPECT_EQ(table_reading(table, "debian"), "");
    close_lexicon(table);
}

TEST(lexicon_cache_file, is_under_the_cache_home)
{
    // Both values are copied before the first setenv, since changing the environment may make the
    // pointers from getenv invalid.
    const char* cache_home = std::getenv("XDG_CACHE_HOME");
    std::string saved = cache_home != nullptr ? cache_home : "";
    const char* home = std::getenv("HOME");
    std::string saved_home = home != nullptr ? home : "";
    setenv("XDG_CACHE_HOME", "/cache/home", 1);
    EXPECT_EQ(lexicon_cache_file(), "/cache/home/velkorn/lexicon");
    // A relative XDG_CACHE_HOME is passed over as if it were not set, and the folder .cache under
    // HOME is used.
    setenv("XDG_CACHE_HOME", "relative", 1);
    setenv("HOME", "/home/reader", 1);
    EXPECT_EQ(lexicon_cache_file(), "/home/reader/.cache/velkorn/lexicon");
    unsetenv("XDG_CACHE_HOME");
    EXPECT_EQ(lexicon_cache_file(), "/home/reader/.cache/velkorn/lexicon");
    unsetenv("HOME");
    // With neither variable there is no place for a cache, and the empty path says so.
    EXPECT_EQ(lexicon_cache_file(), "");
    // The environment belongs to the whole process, so the values found at the start are put back
    // for the tests that run after this one.
    if (!saved.empty())
        setenv("XDG_CACHE_HOME", saved.c_str(), 1);
    if (!saved_home.empty())
        setenv("HOME", saved_home.c_str(), 1);
}

// The lexicon the program uses, from Debian's dictionaries, its cache in a
// folder of the test's own.
class voice_lexicon : public ::testing::Test {
protected:
    temporary_folder folder;

    void SetUp() override
    {
        // The variable has to be set before the start, so that the cache goes to the test's folder
        // and not to that of the user running it.
        setenv("XDG_CACHE_HOME", folder.path.c_str(), 1);
        lexicon_start();
    }

    // A failed ASSERT leaves only this function and not the test that called it, which goes on and
    // then fails on its readings.
    static void wait_until_ready() { ASSERT_TRUE(lexicon_wait_ready(60000)); }
};

TEST_F(voice_lexicon, latin_words_are_read_as_a_japanese_reader_says_them)
{
    wait_until_ready();
    // Unlike table_reading, lexicon_reading takes a word in any case: Debian, debian and DEBIAN
    // are one word to it. A word with a digit in it, such as x86, gets no reading.
    const reading_case rows[] = {
        {"package", "パッケージ", "edict"},
        {"Debian", "デビアン", "edict, a word the CMU dictionary lacks"},
        {"debian", "デビアン", "any case"},
        {"DEBIAN", "デビアン", "capitals"},
        {"GNU", "グヌー", "edict's ＧＮＵ, not the animal ヌー"},
        {"gnu", "グヌー", "the same in lower case"},
        {"id", "アイディー", "edict's ＩＤ, not Freud's イド"},
        {"python", "パイソン", "not the snake ニシキヘビ"},
        {"install", "インストール", "not the slang インスコ"},
        {"hello", "ハロー", "not the dialect ハイサイ"},
        {"key", "キー", "not the native カギ"},
        {"false", "フォールス", "not エセ: the CMU sound"},
        {"was", "ワズ", "not ワス, the initialism"},
        {"it", "イット", "an English word, not the initialism IT"},
        {"server", "サーバー", "the spelling ending as heard"},
        {"Linux", "リナックス", "the spelling nearest the sound"},
        {"bookworm", "ブックワーム", "the CMU sound"},
        {"aptitude", "アプティチュード", "the CMU sound"},
        {"qzxv", "", "no dictionary knows it"},
        {"x86", "", "not a plain word"},
        {"", "", "nothing"},
    };
    expect_readings(rows, lexicon_reading);
    // Once the lexicon is ready, its cache must be on the disk too.
    EXPECT_TRUE(std::filesystem::exists(folder.file("velkorn/lexicon")));
}

TEST_F(voice_lexicon, threads_asking_at_once_get_the_reading_or_nothing_before_it_is_ready)
{
    // What the threads find is kept in atomics and judged after they have ended; a wrong reading
    // seen by one of them also stops the others.
    std::atomic<bool> wrong{false};
    std::atomic<int> answered{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // SetUp has already called this, so the threads repeat it, all at once and perhaps
            // during the build; that must neither disturb the build nor spoil an answer.
            lexicon_start();
            for (int k = 0; k < 200000 && !wrong; ++k) {
                // The word changes at every step, so an answer meant for the other word would be
                // noticed.
                std::string reading = lexicon_reading(k % 2 ? "package" : "Debian");
                if (!reading.empty() && reading != (k % 2 ? "パッケージ" : "デビアン"))
                    wrong = true;
                // Empty answers, given before the lexicon is ready, are not counted. The count is
                // shared by the four threads: once it has passed 20000, each ends at its next
                // reading, and the bound on k ends the loop even if no reading ever comes.
                if (!reading.empty() && ++answered > 20000)
                    break;
            }
        });
    // The threads use wrong and answered by reference, so they have to end before the test leaves
    // these behind.
    for (std::thread& t : threads)
        t.join();
    EXPECT_FALSE(wrong);
    // The threads may have run through all their steps before the lexicon was ready and seen
    // nothing but empty answers. Asking once more after the wait makes sure that a reading does
    // come.
    wait_until_ready();
    EXPECT_EQ(lexicon_reading("package"), "パッケージ");
}

}  // namespace
