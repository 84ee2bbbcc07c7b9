// What the console and machine tests share: a fresh simulated machine for each
// test, and raw writes to the console model's channels.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "machine/common/console_model.h"
#include "machine/sim/sim.h"

class console_test : public ::testing::Test {
protected:
    void SetUp() override { sim_reset(); }
    void TearDown() override
    {
        std::string where;
        EXPECT_TRUE(sim_view_matches(&where)) << "the view hooks missed a change at " << where;
    }
};

// Bytes as a stream hands them to the console, after text-mode translation.
inline void stream(std::string_view bytes)
{
    console_write(channel_error, reinterpret_cast<const byte*>(bytes.data()), bytes.size());
}

inline void direct(std::string_view bytes)
{
    console_write(channel_direct, reinterpret_cast<const byte*>(bytes.data()), bytes.size());
}

inline int cell_code(int row, int column)
{
    return console.cells[row][column].code;
}

// Puts a glyph straight into a cell (the function-key line, say), telling the view.
inline void poke(int row, int column, byte code)
{
    console.cells[row][column] = screen_cell{code, attr_normal, cell_single};
    view_cell(row, column);
}

// Cursor as "row,column", with a "+" when the streams' wrap is pending.
inline std::string cursor()
{
    return std::to_string(console.row) + "," + std::to_string(console.column) + (console.wrap_pending ? "+" : "");
}
