// The three console channels. A channel that is a terminal goes through the
// console model, which the view mirrors on the terminal; one that is not gets
// exactly the bytes the program writes, in text mode.
#include <array>
#include <cstdlib>
#include <cstdarg>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "machine/common/console_model.h"
#include "machine/common/format.h"
#include "machine/host/keyboard/keyboard.h"
#include "machine/host/console.h"
#include "machine/host/ends/ends.h"
#include "machine/host/system/wait.h"
#include "machine/host/terminal/terminal.h"
#include "machine/host/terminal/view.h"
#include "machine/host/voice/voice.h"

namespace {

bool keyboard_on_same_terminal()
{
    struct stat keyboard {};
    struct stat screen {};
    return terminal_fd >= 0 && keyboard_is_terminal() && fstat(STDIN_FILENO, &keyboard) == 0 &&
           fstat(terminal_fd, &screen) == 0 && keyboard.st_rdev == screen.st_rdev;
}

bool error_is_terminal = false;
bool output_is_terminal = false;
// Standard output redirected to a file or a pipe collects in blocks, as MS-DOS
// does for a file; on any character device (a printer, a serial line, the null
// device) each write goes out at once, as on the console.
bool output_collected = false;

constexpr size_t output_block_size = 512;
byte output_block[output_block_size];
size_t output_length = 0;

std::string formatted;
std::string text_mode;

// Every byte value at its own index: a single byte is written from here, with
// no copy made for it.
constexpr auto every_byte = [] {
    std::array<byte, 256> bytes{};
    for (int i = 0; i < 256; ++i)
        bytes[i] = static_cast<byte>(i);
    return bytes;
}();
constexpr byte line_end[2] = {'\r', '\n'};

// Whether a format is the "%c" that shows one byte of a file: the path every
// shown byte takes, kept clear of the general formatting.
bool is_one_byte(const char* format)
{
    return format[0] == '%' && format[1] == 'c' && format[2] == '\0';
}

// Bytes a stream is to show, in text mode.
struct shown_bytes {
    const byte* data;
    size_t length;
};

// One byte in text mode: a line feed as CR LF.
shown_bytes one_byte_in_text_mode(byte b)
{
    if (b == '\n')
        return {line_end, 2};
    return {&every_byte[b], 1};
}

// Each line feed goes out as CR LF, every other byte unchanged.
[[gnu::noinline]] shown_bytes formatted_in_text_mode(const char* format, va_list values)
{
    format_bytes(formatted, format, values);
    text_mode.clear();
    for (char c : formatted) {
        if (c == '\n')
            text_mode.push_back('\r');
        text_mode.push_back(c);
    }
    return {reinterpret_cast<const byte*>(text_mode.data()), text_mode.size()};
}

// What a print call shows, in text mode: its one byte, or its formatted text.
shown_bytes printed_in_text_mode(const char* format, va_list values)
{
    if (is_one_byte(format))
        return one_byte_in_text_mode(static_cast<byte>(va_arg(values, int)));
    return formatted_in_text_mode(format, values);
}

void mirror(console_channel channel, int fd, const byte* data, size_t length)
{
    view_use_fd(fd);
    console_write(channel, data, length);
}

// What a stream shows on the terminal is read aloud too.
void show_on_terminal(console_channel channel, int fd, shown_bytes bytes)
{
    if (voice_on)
        voice_stream_bytes(bytes.data, bytes.length);
    mirror(channel, fd, bytes.data, bytes.length);
}

void collect_output(const byte* bytes, size_t length)
{
    for (size_t i = 0; i < length; ++i) {
        output_block[output_length++] = bytes[i];
        if (output_length == output_block_size)
            flush_standard_output();
    }
}

}  // namespace

void channels_start()
{
    error_is_terminal = isatty(STDERR_FILENO) == 1;
    output_is_terminal = isatty(STDOUT_FILENO) == 1;
    struct stat output {};
    output_collected = !output_is_terminal && !(fstat(STDOUT_FILENO, &output) == 0 && S_ISCHR(output.st_mode));
    terminal_fd = error_is_terminal ? STDERR_FILENO : output_is_terminal ? STDOUT_FILENO : -1;
    if (!output_is_terminal)
        output_can_be_spared();
    make_writes_waitable(STDOUT_FILENO);
    make_writes_waitable(STDERR_FILENO);
    terminal_mode_start();
    colour_depth colours = terminal_fd >= 0 ? terminal_colour_depth() : colour_depth::none;
    // The background is asked for only where the colours drawn depend on it;
    // the answer comes before the cursor's.
    bool ask_background = colours != colour_depth::none && keyboard_on_same_terminal();
    if (ask_background)
        keyboard_ask_background(terminal_fd);
    int row = -1;
    int column = 0;
    int ambiguous_columns = 1;
    if (keyboard_on_same_terminal() && keyboard_ask_cursor(terminal_fd, row, column) &&
        view_write_width_probe(column)) {
        // How far a character of ambiguous width moved the cursor is how wide the
        // terminal draws those.
        int probe_row = -1;
        int probe_column = 0;
        if (keyboard_ask_cursor(terminal_fd, probe_row, probe_column) && probe_row == row)
            ambiguous_columns = probe_column - column;
        view_erase_width_probe(row, column);
    }
    // The terminal's own answer, else what the environment says.
    background_shade background = shade_from_colorfgbg(std::getenv("COLORFGBG"));
    int red = 0;
    int green = 0;
    int blue = 0;
    if (ask_background && keyboard_background(red, green, blue))
        background = shade_of(red, green, blue);
    view_set_colours(colours, background);
    view_start(row, column, ambiguous_columns);
}

void flush_standard_output()
{
    if (output_length == 0)
        return;
    size_t length = output_length;
    output_length = 0;
    write_all(STDOUT_FILENO, output_block, length);
}

namespace {

void show_on_error_stream(shown_bytes bytes)
{
    if (error_is_terminal)
        show_on_terminal(channel_error, STDERR_FILENO, bytes);
    else
        write_all(STDERR_FILENO, bytes.data, bytes.length);
}

}  // namespace

void error_print(const char* format, ...)
{
    va_list values;
    va_start(values, format);
    shown_bytes bytes = printed_in_text_mode(format, values);
    va_end(values);
    show_on_error_stream(bytes);
}

void error_print_byte(byte b)
{
    // Redirected, the byte goes straight to its write: nothing to keep around it.
    if (!error_is_terminal) {
        if (b == '\n')
            write_all(STDERR_FILENO, line_end, 2);
        else
            write_all(STDERR_FILENO, &every_byte[b], 1);
        return;
    }
    show_on_terminal(channel_error, STDERR_FILENO, one_byte_in_text_mode(b));
}

void output_print(const char* format, ...)
{
    va_list values;
    va_start(values, format);
    shown_bytes bytes = printed_in_text_mode(format, values);
    va_end(values);
    // Only what reaches the console is read aloud: a redirected stream is not
    // shown, and the synthesizer heard nothing but the console.
    if (output_is_terminal)
        show_on_terminal(channel_output, STDOUT_FILENO, bytes);
    else if (output_collected)
        collect_output(bytes.data, bytes.length);
    else
        write_all(STDOUT_FILENO, bytes.data, bytes.length);
}

void direct_print(const char* format, ...)
{
    // The screen is drawn once the voice has read what the streams showed
    // before it, so a prompt comes after the line just read; the start screen
    // is drawn at once.
    voice_wait_to_draw();
    va_list values;
    va_start(values, format);
    format_bytes(formatted, format, values);
    va_end(values);
    if (terminal_fd >= 0)
        mirror(channel_direct, terminal_fd, reinterpret_cast<const byte*>(formatted.data()), formatted.size());
    else
        write_all(STDERR_FILENO, formatted.data(), formatted.size());
}

void set_text_colour(int colour)
{
    console_set_direct_colour(colour);
}

void clear_window()
{
    voice_wait_until_heard();
    if (terminal_fd < 0)
        return;
    view_use_fd(terminal_fd);
    console_clear_window();
}
