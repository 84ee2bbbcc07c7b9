// What the tests of the program's runs share: a fresh simulated machine, and
// conversions so that expectations can be written as readable Japanese.
#pragma once

#include <gtest/gtest.h>
#include <iconv.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "machine/sim/sim.h"

inline std::string convert(const std::string& text, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error("no iconv conversion");
    std::string out(text.size() * 4 + 16, '\0');
    char* in_p = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* out_p = out.data();
    size_t out_left = out.size();
    size_t r = iconv(cd, &in_p, &in_left, &out_p, &out_left);
    iconv_close(cd);
    if (r == static_cast<size_t>(-1))
        throw std::runtime_error("text not convertible: " + text);
    out.resize(out.size() - out_left);
    return out;
}

// Shift-JIS (code page 932) bytes of a UTF-8 text.
inline std::string sjis(const std::string& utf8)
{
    return convert(utf8, "CP932", "UTF-8");
}

inline std::string utf8(const std::string& cp932)
{
    return convert(cp932, "UTF-8", "CP932");
}

// A stream's bytes as the console receives them: each LF as CR LF.
inline std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

inline const std::string restore_sequence = "\x1B[>5l\x1B[>1l";

class run_test : public ::testing::Test {
protected:
    void SetUp() override { sim_reset(); }
    void TearDown() override
    {
        if (HasFailure())
            std::cerr << sim_dump_screen();
    }
};

// The screen's rows as readable text, visible cells only.
inline std::vector<std::string> visible_rows(int count = 25)
{
    std::vector<std::string> rows;
    for (int r = 0; r < count; ++r)
        rows.push_back(sim_row_text(r, true));
    return rows;
}

// Command lines started so far that equal line.
inline int commands_named(const std::string& line)
{
    int n = 0;
    for (const sim_command& c : sim_commands())
        n += c.line == line;
    return n;
}
