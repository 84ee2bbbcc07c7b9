/*
 * Wraps a text command in a frame and sends it byte by byte over one of three routes. The first
 * command probes for the device and keeps the route in speech_port for later ones; if neither port
 * answers, the printer BIOS takes the bytes.
 */
#include "paragraph/paragraph.h"
#include "paragraph/texts.h"

int16_t speech_port = port_unprobed;

namespace {

bool answers_probe(byte status)
{
    // The mask leaves out bits 7 and 0, the two busy bits, so a busy device still matches: 0xBE &
    // 0x7E gives 0x3E.
    return (status & probe_mask) == probe_answer;
}

}  // namespace

void detect_speech_port()
{
    if (answers_probe(port_in(port_7fd8_address)))
        speech_port = port_7fd8;
    else if (answers_probe(port_in(port_3da_status)))
        speech_port = port_3d8;
    else
        speech_port = port_bios;
}

// The ready waits have no limit: the device is expected to drain, and a reader
// who gives up has Ctrl-C.
void put_speech_byte(byte b)
{
    switch (speech_port) {
    case port_7fd8:
        while ((port_in(port_7fd8_address) & port_7fd8_busy) != 0) {
        }
        port_out(port_7fd8_address, b);
        break;
    case port_3d8:
        while ((port_in(port_3da_status) & port_3da_busy) != 0) {
        }
        port_out(port_3d8_data, b);
        break;
    default:
        interrupt_call(printer_bios_interrupt, static_cast<uint16_t>(printer_output_function | b));
        break;
    }
}

std::string speech_frame(const char* text)
{
    std::string frame;
    frame.push_back(static_cast<char>(frame_start));
    // "0001" becomes 02 84 30 30 30 31 03; an empty text gets lead_text.
    bool starts_with_digit = text[0] >= '0' && text[0] <= '9';
    frame.push_back(static_cast<char>(starts_with_digit ? lead_number : lead_text));
    frame.append(text);
    frame.push_back(static_cast<char>(frame_end));
    return frame;
}

void send_speech_command(const char* text)
{
    if (speech_port == port_unprobed)
        detect_speech_port();
    for (char c : speech_frame(text))
        put_speech_byte(static_cast<byte>(c));
}
