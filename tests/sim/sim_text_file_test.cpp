// Text files as the program reads them: carriage returns dropped anywhere, the
// first 1Ah ends the data, every other byte as it is; files found as MS-DOS finds them.
#include <fcntl.h>
#include <unistd.h>

#include "machine/common/text_file.h"
#include "tests/sim/console_helpers.h"

namespace {

class text_files : public ::testing::Test {
protected:
    void SetUp() override { sim_reset(); }
};

text_file* open(const char* name)
{
    return open_text(reinterpret_cast<const byte*>(name));
}

// Everything read_byte gives up to the end, and whether the end stays the end.
std::string read_all(text_file* file)
{
    std::string out;
    for (int b; (b = read_byte(file)) >= 0;)
        out.push_back(static_cast<char>(b));
    EXPECT_EQ(read_byte(file), -1) << "the end is the end";
    return out;
}

TEST_F(text_files, carriage_returns_dropped_and_1ah_ends_the_data)
{
    struct {
        std::string bytes;
        std::string read;
    } cases[] = {
        {"A\r\r\nB\x1AZ", "A\nB"},
        {"", ""},
        {"\x1A" "after", ""},
        {"\r\r\r", ""},
        {"x\ry\rz", "xyz"},
        // A full-width space (81h 40h) split by a carriage return still joins.
        {std::string("\x00\x1B[2J\x7F\xFF\x81\r\x40", 9), std::string("\x00\x1B[2J\x7F\xFF\x81\x40", 8)},
    };
    for (const auto& c : cases) {
        sim_make_file("T.TXT", c.bytes);
        text_file* file = open("T.TXT");
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(read_all(file), c.read) << c.bytes;
        close_text(file);
    }
}

TEST_F(text_files, reads_across_the_512_byte_buffer)
{
    std::string bytes;
    for (int i = 0; i < 1300; ++i)
        bytes.push_back(static_cast<char>(i % 251 == 0x0D || i % 251 == 0x1A ? 'x' : i % 251));
    bytes[511] = '\r';
    bytes[512] = '\r';
    bytes[1023] = '\r';
    bytes[1200] = '\x1A';
    std::string expected = bytes.substr(0, 1200);
    std::erase(expected, '\r');
    sim_make_file("BIG.TXT", bytes);
    text_file* file = open("BIG.TXT");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(read_all(file), expected);
    close_text(file);
}

TEST_F(text_files, read_error_ends_the_data)
{
    sim_make_directory("DIR");
    int fd = ::open(sim_directory().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    text_file* file = text_file_from_fd(fd);  // reading a directory fails
    EXPECT_EQ(read_byte(file), -1);
    close_text(file);
}

TEST_F(text_files, found_as_ms_dos_names_them)
{
    sim_make_file("SUB\\INNER.TXT", "in");
    sim_make_file("Mixed.Txt", "mixed");
    struct {
        const char* name;
        const char* read;  // null: does not open
    } cases[] = {
        {"SUB\\INNER.TXT", "in"}, {"sub\\inner.txt", "in"},  {"A:\\SUB\\INNER.TXT", "in"},
        {"SUB/INNER.TXT", "in"},  {"MIXED.TXT", "mixed"},    {"NUL", ""},
        {"SUB", nullptr},         {"MISSING.TXT", nullptr}, {"NOSUB\\INNER.TXT", nullptr},
    };
    for (const auto& c : cases) {
        text_file* file = open(c.name);
        if (c.read == nullptr) {
            EXPECT_EQ(file, nullptr) << c.name;
        } else {
            ASSERT_NE(file, nullptr) << c.name;
            EXPECT_EQ(read_all(file), c.read) << c.name;
        }
        close_text(file);
    }
    close_text(nullptr);
    EXPECT_EQ(sim_opens().size(), std::size(cases));
    EXPECT_FALSE(sim_opens()[6].opened);
}

}  // namespace
