// The three console channels of the simulated machine, and what they received.
#include <cstdarg>

#include "machine/common/format.h"
#include "machine/sim/sim_state.h"

namespace {

// A buffer that reaches this size is flushed at once, so long redirected output reaches the file
// in chunks of 512 bytes unless something else flushes it earlier.
constexpr size_t output_buffer_size = 512;

std::string channel_bytes[3];
std::vector<sim_write> writes;

bool output_redirected;
std::string output_buffer;
std::string output_file;
// One entry for each flush that had bytes to move: how many it moved.
std::vector<size_t> output_file_writes;

// Reused from call to call: the program prints one byte at a time.
std::string formatted;
std::string translated;

// Both streams are in text mode: each LF goes out as CR LF.
void translate()
{
    // formatted is left as it was, because error_print still walks it after this call.
    translated.clear();
    for (char c : formatted) {
        if (c == '\n')
            translated.push_back('\r');
        translated.push_back(c);
    }
}

const byte* bytes_of(const std::string& s)
{
    return reinterpret_cast<const byte*>(s.data());
}

void record(console_channel channel, const std::string& bytes)
{
    channel_bytes[channel] += bytes;
    writes.push_back(sim_write{sim_now_ms(), channel, bytes});
}

void record_error_byte(byte b)
{
    if (b == 0x0A)
        channel_bytes[channel_error].push_back('\r');
    channel_bytes[channel_error].push_back(static_cast<char>(b));
}

}  // namespace

void sim_reset_channels()
{
    for (std::string& s : channel_bytes)
        s.clear();
    writes.clear();
    output_redirected = false;
    output_buffer.clear();
    output_file.clear();
    output_file_writes.clear();
}

void error_print(const char* format, ...)
{
    va_list values;
    va_start(values, format);
    format_bytes(formatted, format, values);
    va_end(values);
    translate();
    // The message gets one entry, stamped before its bytes move the clock. channel_bytes is filled
    // in the loop below instead, so a run that ends in mid-message keeps there only the bytes that
    // had reached the screen.
    writes.push_back(sim_write{sim_now_ms(), channel_error, translated});
    // Byte by byte, so that the clock and the actions tests hang on these bytes
    // move as each one reaches the screen.
    static const byte crlf[2] = {0x0D, 0x0A};
    // The loop walks formatted, not translated: a line feed shows two bytes but costs the time of
    // one and counts as one sim_error_bytes event.
    for (char c : formatted) {
        byte b = static_cast<byte>(c);
        if (b == 0x0A)
            console_write(channel_error, crlf, 2);
        else
            console_write(channel_error, &b, 1);
        record_error_byte(b);
        sim_advance(sim_error_byte_cost_ms());
        sim_count_event(sim_error_bytes);
        if (b == 0x0A)
            sim_count_event(sim_error_line_feeds);
    }
}

void error_print_byte(byte b)
{
    error_print("%c", static_cast<int>(b));
}

void output_print(const char* format, ...)
{
    va_list values;
    va_start(values, format);
    format_bytes(formatted, format, values);
    va_end(values);
    translate();
    // Recorded before the redirection is looked at, so the channel holds the text even when it
    // goes to the file and not to the screen.
    record(channel_output, translated);
    if (!output_redirected) {
        console_write(channel_output, bytes_of(translated), translated.size());
        return;
    }
    // With an empty buffer, 600 bytes cause one flush of 512 and leave 88 waiting. A CR and its LF
    // can fall into different flushes.
    for (char c : translated) {
        output_buffer.push_back(c);
        if (output_buffer.size() == output_buffer_size)
            sim_flush_output();
    }
}

void direct_print(const char* format, ...)
{
    va_list values;
    va_start(values, format);
    format_bytes(formatted, format, values);
    va_end(values);
    // No translation on this channel: a line feed is recorded and shown without a CR.
    record(channel_direct, formatted);
    console_write(channel_direct, bytes_of(formatted), formatted.size());
}

void set_text_colour(int colour)
{
    console_set_direct_colour(colour);
}

void clear_window()
{
    console_clear_window();
}

void sim_flush_output()
{
    // An empty buffer adds no entry, so output_file_writes never holds a zero.
    if (output_buffer.empty())
        return;
    output_file += output_buffer;
    output_file_writes.push_back(output_buffer.size());
    output_buffer.clear();
}

const std::string& sim_channel_bytes(console_channel channel)
{
    return channel_bytes[channel];
}

void sim_clear_channel_bytes()
{
    // Unlike sim_reset_channels, this leaves the redirection, its buffer and the output file
    // alone.
    for (std::string& s : channel_bytes)
        s.clear();
    writes.clear();
}

const std::vector<sim_write>& sim_writes()
{
    return writes;
}

void sim_redirect_output(bool redirected)
{
    // Bytes already in the buffer stay there until the next flush, whichever way the switch goes.
    output_redirected = redirected;
}

const std::string& sim_output_file()
{
    return output_file;
}

const std::vector<size_t>& sim_output_file_writes()
{
    return output_file_writes;
}
