// The paragraph detector against the plain model of its rules: any pattern, any
// text with 1Ah bytes standing for file ends, both command sets and any answer to
// the speech-device probe. The signals must come at the same bytes, the detector's
// position must stay inside the pattern, and each signal must make exactly the
// machine calls the model gives.
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/detector_reference.h"
#include "machine/common/format.h"
#include "paragraph/paragraph.h"
#include "run/run.h"
#include "run/run_internal.h"

namespace {

// The longest pattern a 127-byte command tail leaves room for.
constexpr size_t max_pattern = 125;

reference_ports ports;
bool voice;
size_t text_index;                  // the byte being fed
std::vector<size_t> signal_indexes; // where each signal began
std::vector<std::string> calls;     // machine calls of the signal under way
std::vector<std::string> later_calls; // what every signal after the first makes
int port_reads[2];

void check(bool holds)
{
    if (!holds)
        std::abort();
}

std::string hex(unsigned value)
{
    char text[8];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// The calls of the signal just ended, against the model.
void check_signal_calls()
{
    if (signal_indexes.empty())
        return;
    size_t n = signal_indexes.size() - 1;
    if (n == 0)
        check(calls == reference_signal_calls(0, voice, ports));
    else
        check(calls == later_calls);
    calls.clear();
}

}  // namespace

int run_command(const char* line)
{
    check_signal_calls();
    signal_indexes.push_back(text_index);
    calls.push_back(std::string("command ") + line);
    return 0;
}

void wait_ms(uint16_t ms)
{
    calls.push_back("wait " + hex(ms));
}

void output_print(const char* format, ...)
{
    std::string bytes;
    va_list values;
    va_start(values, format);
    format_bytes(bytes, format, values);
    va_end(values);
    calls.push_back("output " + bytes);
}

byte port_in(uint16_t port)
{
    calls.push_back("in " + hex(port));
    int which = port == 0x7FD8 ? 0 : port == 0x3DA ? 1 : -1;
    check(which >= 0);
    int n = port_reads[which]++;
    if (n == 0)
        return which == 0 ? ports.probe_7fd8 : ports.probe_3da;
    // Busy, then ready, in turn: each byte waits once.
    return n % 2 == 1 ? 0xFF : 0x00;
}

void port_out(uint16_t port, byte value)
{
    calls.push_back("out " + hex(port) + " " + hex(value));
}

uint16_t interrupt_call(int number, uint16_t ax)
{
    calls.push_back("interrupt " + hex(static_cast<unsigned>(number)) + " " + hex(ax));
    return 0x0100 | (ax & 0xFF);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    voice = (data[0] & 1) != 0;
    ports = reference_ports{data[1], data[2]};
    size_t length = data[3] % max_pattern + 1;
    if (length > size - 4)
        return 0;
    // The pattern comes from an argument, so it holds no NUL byte.
    std::vector<byte> pattern_bytes;
    for (size_t i = 0; i < length; ++i)
        pattern_bytes.push_back(data[4 + i] == 0 ? '^' : data[4 + i]);
    const byte* text = data + 4 + length;
    size_t text_length = size - 4 - length;

    voice_commands = voice;
    bool single_byte = true;
    for (byte b : pattern_bytes)
        single_byte = single_byte && b == pattern_bytes[0];

    reset_paragraph_state();
    set_paragraph_pattern(pattern_bytes.data(), static_cast<int32_t>(length), single_byte);
    signal_indexes.clear();
    calls.clear();
    port_reads[0] = port_reads[1] = 0;
    later_calls = reference_signal_calls(1, voice, ports);

    for (text_index = 0; text_index < text_length; ++text_index) {
        if (text[text_index] == 0x1A)
            end_of_file_reset();
        else if (feed_detector(text[text_index]))
            paragraph_signal();
        check(pattern_pos >= 0 && pattern_pos < static_cast<int32_t>(length));
        check(!hold_after_match || single_byte);
    }
    check_signal_calls();
    check(signal_indexes == reference_signals(pattern_bytes, text, text_length));
    return 0;
}
