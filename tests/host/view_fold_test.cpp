// The console model folded onto a terminal narrower than its 80 columns: every
// character of a model row is on the terminal, whole and in order, whatever the
// width and wherever the double-width characters fall. A double-width
// character that would straddle the terminal's last column would be cut in
// two, wrapped by the terminal out of its place, or not drawn at all.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cwchar>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "machine/common/console_model.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"

namespace {

// Just enough of a terminal for what the view writes: characters of the width
// wcwidth gives them, cursor moves, erases; renditions and the cursor's
// display are taken and left aside. What would not fit on the screen is a fault.
struct screen_copy {
    int rows;
    int columns;
    std::vector<std::vector<std::string>> cells;  // "" is blank, "\x01" the right half of a wide character
    int row = 0;
    int column = 0;
    std::string faults;

    screen_copy(int rows, int columns)
        : rows(rows), columns(columns), cells(rows, std::vector<std::string>(columns))
    {
    }

    void fault(const std::string& what)
    {
        faults += what + " at row " + std::to_string(row) + " column " + std::to_string(column) + "; ";
    }

    void put(const std::string& character, int width)
    {
        if (column + width > columns) {
            fault("\"" + character + "\" past the right edge");
            return;
        }
        cells[row][column] = character;
        if (width == 2)
            cells[row][column + 1] = "\x01";
        column += width;
    }

    void erase(int from, int count)
    {
        for (int c = from; c < from + count && c < columns; ++c)
            cells[row][c].clear();
    }

    void control_sequence(const std::string& parameters, char final)
    {
        std::vector<int> n;
        size_t i = parameters[0] == '?' ? 1 : 0;
        n.push_back(0);
        for (; i < parameters.size(); ++i) {
            if (parameters[i] == ';')
                n.push_back(0);
            else
                n.back() = n.back() * 10 + (parameters[i] - '0');
        }
        auto at_least_one = [](int v) { return v < 1 ? 1 : v; };
        switch (final) {
        case 'H':
            row = at_least_one(n[0]) - 1;
            column = at_least_one(n.size() > 1 ? n[1] : 1) - 1;
            break;
        case 'G':
            column = at_least_one(n[0]) - 1;
            break;
        case 'X':
            erase(column, at_least_one(n[0]));
            break;
        case 'K':
            erase(column, columns);
            break;
        case 'J':
            for (auto& r : cells)
                for (auto& c : r)
                    c.clear();
            break;
        case 'm':
        case 'h':
        case 'l':
            break;
        default:
            fault(std::string("unknown sequence ") + final);
        }
        if (row >= rows || column > columns)
            fault("the cursor off the screen");
    }

    void take(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size();) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1B && i + 1 < bytes.size() && bytes[i + 1] == '[') {
                size_t end = i + 2;
                while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7E))
                    ++end;
                control_sequence(bytes.substr(i + 2, end - i - 2), end < bytes.size() ? bytes[end] : '?');
                i = end + 1;
            } else if (b == '\r') {
                column = 0;
                ++i;
            } else if (b == '\n') {
                if (row + 1 < rows)
                    ++row;
                ++i;
            } else if (b < 0x20) {
                ++i;
            } else {
                mbstate_t state{};
                wchar_t c = 0;
                size_t n = mbrtowc(&c, bytes.data() + i, bytes.size() - i, &state);
                if (n == 0 || n > 4) {
                    fault("a byte that is no UTF-8");
                    ++i;
                    continue;
                }
                put(bytes.substr(i, n), wcwidth(c) == 2 ? 2 : 1);
                i += n;
            }
        }
    }

    // The characters shown, row by row, left to right.
    std::vector<std::string> characters() const
    {
        std::vector<std::string> out;
        for (const auto& r : cells)
            for (const std::string& c : r)
                if (!c.empty() && c != "\x01" && c != " ")
                    out.push_back(c);
        return out;
    }
};

// The view on one end of a pseudo-terminal of the size given, read from the
// other; in a UTF-8 locale, as the program's runs on a terminal mostly are.
struct folded_view {
    int master = -1;
    int slave = -1;
    int saved_terminal_fd = terminal_fd;
    std::string saved_locale = std::setlocale(LC_CTYPE, nullptr);
    screen_copy screen;

    folded_view(int rows, int columns) : screen(rows, columns)
    {
        winsize size{static_cast<unsigned short>(rows), static_cast<unsigned short>(columns), 0, 0};
        if (openpty(&master, &slave, nullptr, nullptr, &size) != 0)
            return;
        termios mode{};
        tcgetattr(slave, &mode);
        cfmakeraw(&mode);
        tcsetattr(slave, TCSANOW, &mode);
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        std::setlocale(LC_CTYPE, "C.UTF-8");
        terminal_fd = slave;
        view_start(0, 0, 1);
    }

    ~folded_view()
    {
        terminal_fd = saved_terminal_fd;
        std::setlocale(LC_CTYPE, saved_locale.c_str());
        if (master >= 0)
            close(master);
        if (slave >= 0)
            close(slave);
    }

    // The bytes through the console model and the view. A pseudo-terminal
    // passes them on to its other end in its own time: a mark written after
    // them, which the view never writes, says when they have all come.
    void write(const std::string& bytes)
    {
        console_write(channel_output, reinterpret_cast<const byte*>(bytes.data()), bytes.size());
        static constexpr char mark[] = "\x1B[9;9;9;9m";
        if (::write(slave, mark, sizeof mark - 1) != static_cast<ssize_t>(sizeof mark - 1))
            return;
        std::string shown;
        char buffer[4096];
        for (;;) {
            size_t at = shown.find(mark);
            if (at != std::string::npos) {
                shown.erase(at);
                break;
            }
            pollfd ready{master, POLLIN, 0};
            if (poll(&ready, 1, 10000) <= 0) {
                screen.fault("the view's bytes never came");
                break;
            }
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n > 0)
                shown.append(buffer, static_cast<size_t>(n));
        }
        screen.take(shown);
    }
};

TEST(view_fold, every_character_of_a_row_is_on_a_narrow_terminal_whole_and_in_order)
{
    // 亜唖娃阿... (889Fh on): distinct double-width characters, so that one
    // missing or out of place shows.
    const char* const kanji_utf8[] = {"亜", "唖", "娃", "阿", "哀", "愛", "挨", "姶", "逢", "葵", "茜", "穐", "悪",
                                      "握", "渥", "旭", "葦", "芦", "鯵", "梓", "圧", "斡", "扱", "宛", "姐", "虻",
                                      "飴", "絢", "綾", "鮎", "或", "粟", "袷", "安", "庵", "按", "暗", "案", "闇"};
    constexpr int kanji_count = static_cast<int>(std::size(kanji_utf8));
    struct width_case {
        int columns;
        int offset;  // single-width characters before the first double-width one
    };
    // Widths on both sides of a change of fold (41 is the narrowest that takes
    // half a row and a column to spare), with the double-width characters on
    // odd columns and on even ones.
    for (const width_case& w : {width_case{40, 0}, width_case{40, 1}, width_case{41, 0}, width_case{41, 1},
                                width_case{27, 0}, width_case{27, 1}, width_case{28, 0}, width_case{21, 1},
                                width_case{20, 0}, width_case{20, 1}, width_case{79, 1}, width_case{80, 1}}) {
        SCOPED_TRACE("a terminal of " + std::to_string(w.columns) + " columns, offset " + std::to_string(w.offset));
        folded_view v(25, w.columns);
        ASSERT_GE(v.master, 0);
        std::string row(static_cast<size_t>(w.offset), 'x');
        std::vector<std::string> expected(static_cast<size_t>(w.offset), "x");
        for (int i = 0; i < kanji_count; ++i) {
            row += static_cast<char>(0x88);
            row += static_cast<char>(0x9F + i);
            expected.push_back(kanji_utf8[i]);
        }
        v.write(row);
        EXPECT_EQ(v.screen.faults, "");
        EXPECT_EQ(v.screen.characters(), expected);
    }
}

}  // namespace
