// The voice's sentence splitter under any bytes of the two streams, with the
// voice catching up (a flush) wherever the input says. What it hands the voice
// must be what the screen draws, in its order: every character of a piece is a
// character the console's scanner reads from the same bytes (so no byte of a
// sequence is read out, no pair is made of a lone lead byte in graph mode, no
// character is cut in two and no lead byte is left alone), with nothing else
// in it but blanks; and no piece is longer than the engine takes.
//
// The input: the bytes fed, where a byte 1Ah followed by one more byte stands
// for a flush when that byte is odd (the program's own bytes never hold 1Ah;
// an even one feeds the 1Ah).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "machine/common/escape_scanner.h"
#include "machine/common/sjis.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_text.h"

namespace {

constexpr byte flush_mark = 0x1A;

void check(bool holds)
{
    if (!holds)
        std::abort();
}

// The characters as the screen reads them: a byte, or lead << 8 | trail.
std::vector<uint16_t> drawn_characters(const std::string& bytes)
{
    escape_scanner scanner;
    std::vector<uint16_t> drawn;
    for (char c : bytes) {
        scan_report r = scan_byte(scanner, static_cast<byte>(c));
        if (r.event == scan_event::character)
            drawn.push_back(r.code);
    }
    return drawn;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    voice_splitter splitter;
    std::vector<voice_piece> pieces;
    std::string fed;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == flush_mark && i + 1 < size && (data[i + 1] & 1) != 0) {
            splitter_flush(splitter, pieces);
            ++i;
            continue;
        }
        fed.push_back(static_cast<char>(data[i]));
        splitter_feed(splitter, data[i], pieces);
    }
    splitter_flush(splitter, pieces);

    std::vector<uint16_t> drawn = drawn_characters(fed);
    size_t at = 0;  // how far into the drawn characters the pieces have come
    for (const voice_piece& p : pieces) {
        check(p.text.size() <= longest_sentence_bytes);
        check(p.paragraph_pause ? p.text.empty() : !p.text.empty());
        // Each piece, cut into characters as the engine reads code page 932: the
        // drawn characters in their order, blanks apart (a tab is said as one).
        for (size_t k = 0; k < p.text.size();) {
            auto b = static_cast<byte>(p.text[k]);
            if (b == ' ') {
                ++k;
                continue;
            }
            uint16_t c = b;
            if (sjis_lead(b)) {
                check(k + 1 < p.text.size());
                c = static_cast<uint16_t>(b << 8 | static_cast<byte>(p.text[k + 1]));
            }
            while (at < drawn.size() && drawn[at] != c)
                ++at;
            check(at < drawn.size());
            ++at;
            k += c > 0xFF ? 2 : 1;
        }
    }
    return 0;
}
