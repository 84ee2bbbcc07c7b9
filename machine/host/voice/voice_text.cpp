// Cutting the console's bytes into sentences. The bytes are read by the console's
// own scanner, so that no byte of a sequence is read out, no byte of text is lost
// to one, and a pair is a pair exactly when the screen draws one.
#include "machine/host/voice/voice_text.h"

#include "machine/common/escape_scanner.h"
#include "machine/common/sjis.h"
#include "machine/host/voice/voice_settings.h"

namespace {

enum character_kind {
    words,
    blank,
    full_stop,  // ends a sentence
    closing,    // a closing bracket or quote: stays with the sentence it closes
    comma,      // a place to cut a sentence that runs long
    unread,     // drawn on the screen, but nothing to say
};

character_kind kind_of_pair(byte lead, byte trail)
{
    if (lead != 0x81)
        return words;
    switch (trail) {
    case 0x40:  // full-width space
        return blank;
    case 0x42:  // 。
    case 0x48:  // ？
    case 0x49:  // ！
        return full_stop;
    case 0x41:  // 、
    case 0x43:  // ，
        return comma;
    case 0x66:  // ’
    case 0x68:  // ”
    case 0x6A:  // ）
    case 0x6C:  // 〕
    case 0x6E:  // ］
    case 0x70:  // ｝
    case 0x72:  // 〉
    case 0x74:  // 》
    case 0x76:  // 」
    case 0x78:  // 』
    case 0x7A:  // 】
        return closing;
    default:
        return words;
    }
}

character_kind kind_of_single(byte b)
{
    switch (b) {
    case ' ':
        return blank;
    case '!':
    case '?':
    case 0xA1:  // half-width 。
        return full_stop;
    case ',':
    case 0xA4:  // half-width 、
        return comma;
    case ')':
    case ']':
    case '}':
    case '"':
    case '\'':
    case 0xA3:  // half-width 」
        return closing;
    default:
        break;
    }
    // In graph mode a byte that would start a pair is a glyph of its own (blocks,
    // lines, card suits); handed on alone it would pair with the next byte.
    if (b < 0x20 || b == 0x7F || b == 0x80 || b == 0xA0 || b >= 0xFD || sjis_lead(b))
        return unread;
    return words;
}

void hand_over(voice_splitter& s, sentence_end end, std::vector<voice_piece>& out)
{
    if (s.has_words)
        out.push_back({false, s.sentence, end});
    s.sentence.clear();
    s.has_words = false;
    s.after_stop = false;
}

// A rest between paragraphs, once however many empty lines or indents mark it.
void paragraph_break(voice_splitter& s, std::vector<voice_piece>& out)
{
    if (!s.paragraph_pending)
        return;
    out.push_back({true, {}, sentence_end::stop});
    s.paragraph_pending = false;
}

void line_end(voice_splitter& s, std::vector<voice_piece>& out)
{
    hand_over(s, sentence_end::stop, out);
    if (s.line_has_words) {
        s.line_has_words = false;
        s.paragraph_pending = true;
    } else {
        paragraph_break(s, out);
    }
    s.at_line_start = true;
}

// Control bytes, inside a sequence or not: the console acts on them either way.
void control_byte(voice_splitter& s, byte b, std::vector<voice_piece>& out)
{
    if (b == '\n') {
        line_end(s, out);
    } else if (b == '\t' && !s.sentence.empty()) {
        s.sentence.push_back(' ');
    }
}

// One whole character: one byte, or a lead byte and its second byte.
bool character(voice_splitter& s, const byte* bytes, size_t count, std::vector<voice_piece>& out)
{
    character_kind kind = count == 2 ? kind_of_pair(bytes[0], bytes[1]) : kind_of_single(bytes[0]);
    if (kind == unread)
        return false;
    bool line_start = s.at_line_start;
    s.at_line_start = false;
    if (kind == blank) {
        // A line indented with a full-width space begins a paragraph.
        if (line_start && count == 2)
            paragraph_break(s, out);
        if (!s.sentence.empty())
            s.sentence.push_back(' ');
        return false;
    }
    if (s.after_stop && kind != full_stop && kind != closing)
        hand_over(s, sentence_end::stop, out);
    else if (s.sentence.size() + count > longest_sentence_bytes)
        hand_over(s, sentence_end::cut, out);
    bool starts = !s.has_words;
    s.sentence.append(reinterpret_cast<const char*>(bytes), count);
    s.has_words = true;
    s.line_has_words = true;
    if (kind == full_stop)
        s.after_stop = true;
    else if (kind == comma && s.sentence.size() >= long_sentence_bytes)
        hand_over(s, sentence_end::comma, out);
    return starts;
}

}  // namespace

bool splitter_feed(voice_splitter& s, byte b, std::vector<voice_piece>& out)
{
    scan_report r = scan_byte(s.scanner, b);
    if (r.event == scan_event::control) {
        control_byte(s, static_cast<byte>(r.code), out);
        return false;
    }
    if (r.event != scan_event::character)
        return false;  // a sequence, or part of one: nothing to say
    if (r.code > 0xFF) {
        byte pair[2] = {static_cast<byte>(r.code >> 8), static_cast<byte>(r.code)};
        return character(s, pair, 2, out);
    }
    byte single = static_cast<byte>(r.code);
    return character(s, &single, 1, out);
}

void splitter_flush(voice_splitter& s, std::vector<voice_piece>& out)
{
    hand_over(s, sentence_end::cut, out);
}
