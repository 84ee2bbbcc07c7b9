// Cutting the console's bytes into sentences. The bytes are read by the console's
// own scanner, so that no byte of a sequence is read out, no byte of text is lost
// to one, and a pair is a pair exactly when the screen draws one.
#include "machine/host/voice/voice_text.h"

#include <algorithm>

#include "machine/common/escape_scanner.h"
#include "machine/common/sjis.h"
#include "machine/host/voice/voice_settings.h"

namespace {

enum character_kind {
    words,
    blank,
    full_stop,  // ends a sentence
    point,      // ends a sentence unless a digit or letter follows at once (3.0, www.debian.org)
    opening,    // an opening bracket or quote: a stop inside it may not end the sentence
    closing,    // a closing bracket or quote: stays with the sentence it closes
    comma,      // a place to cut a sentence that runs long
    unread,     // drawn on the screen, but nothing to say
};

// What a character is to a phrase: a phrase ends after a particle that follows
// a noun-like word, where the next word begins (システムを|指す).
enum phrase_role { other, noun_like, particle };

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
    case 0x44:  // ．
        return point;
    case 0x41:  // 、
    case 0x43:  // ，
        return comma;
    case 0x65:  // ‘
    case 0x67:  // “
    case 0x69:  // （
    case 0x6B:  // 〔
    case 0x6D:  // ［
    case 0x6F:  // ｛
    case 0x71:  // 〈
    case 0x73:  // 《
    case 0x75:  // 「
    case 0x77:  // 『
    case 0x79:  // 【
        return opening;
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
    case '.':
        return point;
    case ',':
    case 0xA4:  // half-width 、
        return comma;
    case '(':
    case '[':
    case '{':
    case 0xA2:  // half-width 「
        return opening;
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

bool is_latin_word_byte(byte b)
{
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// A digit or a letter, ASCII or full-width: after a point, no sentence end.
bool is_alphanumeric(const byte* bytes, size_t count)
{
    if (count == 1)
        return is_latin_word_byte(bytes[0]);
    return bytes[0] == 0x82 && bytes[1] >= 0x4F && bytes[1] <= 0x9A;
}

script script_of(const byte* bytes, size_t count)
{
    if (count == 2 || bytes[0] >= 0xA1)
        return script::japanese;
    return script::latin;
}

phrase_role role_of(const byte* bytes, size_t count, character_kind kind)
{
    if (count == 1)
        return is_latin_word_byte(bytes[0]) || kind == closing ? noun_like : other;
    byte lead = bytes[0];
    byte trail = bytes[1];
    if (lead == 0x82) {
        switch (trail) {
        case 0xCD:  // は
        case 0xAA:  // が
        case 0xF0:  // を
        case 0xC9:  // に
        case 0xC5:  // で
        case 0xC6:  // と
        case 0xE0:  // も
        case 0xD6:  // へ
            return particle;
        default:
            // Full-width digits and letters are words; hiragana are not nouns.
            return trail < 0x9F ? noun_like : other;
        }
    }
    if (lead == 0x83 && trail <= 0x96)
        return noun_like;  // katakana
    if (lead >= 0x88 && lead != 0xA0 && lead <= 0xEA)
        return noun_like;  // kanji
    return kind == closing ? noun_like : other;
}

// Where a particle that follows a word is a phrase's end even though a word in
// hiragana comes next (ものが|この, Debianは|いい): not after と, which begins
// as many words as it ends (として, という), nor where the particle is the
// start of a word or a part of one (について, において, 上がる, です, できる,
// もし), nor before の (への, での).
bool phrase_ends_before_hiragana(unsigned particle, unsigned next)
{
    if (next == 0x82CC)  // の
        return false;
    switch (particle) {
    case 0x82C6:  // と
        return false;
    case 0x82C5:  // で, but not です でし でき である でない でる
        return next != 0x82B7 && next != 0x82B5 && next != 0x82AB && next != 0x82A0 && next != 0x82C8
            && next != 0x82E9;
    case 0x82C9:  // に, but not につ によ にと にお
        return next != 0x82C2 && next != 0x82E6 && next != 0x82C6 && next != 0x82A8;
    case 0x82E0:  // も, but not もし
        return next != 0x82B5;
    case 0x82AA:  // が
        return !(next >= 0x82E7 && next <= 0x82EB) && next != 0x82C1;  // ら-ろ っ
    default:
        return true;
    }
}

bool is_hiragana(unsigned code)
{
    return code >= 0x829F && code <= 0x82F1;
}

// Nouns written in hiragana, which a particle follows as it follows a noun.
bool is_hiragana_noun(unsigned first, unsigned second)
{
    static constexpr unsigned nouns[][2] = {
        {0x82E0, 0x82CC},  // もの
        {0x82B1, 0x82C6},  // こと
        {0x82C6, 0x82AB},  // とき
        {0x82BD, 0x82DF},  // ため
        {0x82B1, 0x82EB},  // (とこ)ろ
        {0x82E6, 0x82A4},  // よう
        {0x82D9, 0x82A4},  // ほう
        {0x82B1, 0x82EA},  // これ
        {0x82BB, 0x82EA},  // それ
        {0x82A0, 0x82EA},  // あれ
        {0x82C7, 0x82EA},  // どれ
    };
    for (const auto& noun : nouns)
        if (noun[0] == first && noun[1] == second)
            return true;
    return false;
}

bool is_round_opening(unsigned code)
{
    return code == '(' || code == 0x8169;  // ( （
}

bool is_colon(unsigned code)
{
    return code == ':' || code == 0x8146;  // : ：
}

constexpr int deepest_brackets = 8;

void start_afresh(voice_splitter& s)
{
    s.latin = 0;
    s.speech_weight = 0;
    s.sentence.clear();
    s.has_words = false;
    s.after_stop = false;
    s.blank_pending = false;
    s.first_comma = 0;
    s.phrase_end = 0;
}

void hand_over(voice_splitter& s, sentence_end end, std::vector<voice_piece>& out)
{
    if (s.has_words) {
        out.push_back({false, s.sentence, end});
        s.from_quiet = false;
    }
    start_afresh(s);
}

// The first sentence after quiet, once it is longer than the engine makes at
// once: the words up to its first comma, or else to where its last phrase
// ended, are said first; the rest stays the sentence.
void cut_from_quiet(voice_splitter& s, std::vector<voice_piece>& out)
{
    size_t at = s.first_comma >= first_piece_least_bytes ? s.first_comma
        : s.phrase_end >= first_piece_least_bytes ? s.phrase_end : 0;
    if (at == 0) {
        if (s.sentence.size() >= quick_start_gives_up_bytes)
            s.from_quiet = false;
        return;
    }
    sentence_end end = at == s.first_comma ? sentence_end::comma : sentence_end::phrase;
    out.push_back({false, s.sentence.substr(0, at), end});
    s.from_quiet = false;
    size_t rest = s.sentence.find_first_not_of(' ', at);
    s.sentence.erase(0, rest == std::string::npos ? s.sentence.size() : rest);
    s.has_words = !s.sentence.empty();
    s.latin = 0;
    for (char c : s.sentence)
        s.latin += static_cast<byte>(c) < 0x80 ? 1 : 0;
    s.speech_weight = s.sentence.size() + 2 * s.latin;
    s.first_comma = 0;
    s.phrase_end = 0;
}

// A rest between paragraphs, once however many empty lines or indents mark it.
void paragraph_end(voice_splitter& s, std::vector<voice_piece>& out)
{
    hand_over(s, sentence_end::stop, out);
    s.bracket_depth = 0;
    s.stop_in_brackets = false;
    if (!s.paragraph_pending)
        return;
    out.push_back({true, {}, sentence_end::stop});
    s.paragraph_pending = false;
}

void line_end(voice_splitter& s, std::vector<voice_piece>& out)
{
    // A sentence ends at its line end, but a bracket closed after a stop waits
    // for what the next line begins with.
    if (s.after_stop && !s.stop_was_in_brackets)
        hand_over(s, sentence_end::stop, out);
    // A line as wide as the widest before it, in columns or in characters
    // (editors wrap by the one or the other), was cut where the width ran out,
    // word or no word; a shorter one where a blank was (the first line of all
    // is taken as such).
    bool cut_at_width = (s.widest_line > 0 && s.line_columns + 1 >= s.widest_line)
        || (s.longest_line > 0 && s.line_characters + 1 >= s.longest_line);
    if (s.line_measured) {
        s.widest_line = std::max(s.widest_line, s.line_columns);
        s.longest_line = std::max(s.longest_line, s.line_characters);
    } else {
        // The line began before the voice caught up (after the start notice
        // the screen is cleared): its length says nothing, so it is taken as
        // full when a width is known.
        cut_at_width = s.widest_line > 0;
    }
    s.line_end_after_latin = s.has_words && !s.blank_pending && s.last_latin_word && !cut_at_width;
    s.line_columns = 0;
    s.line_characters = 0;
    s.line_measured = true;
    if (s.line_has_words) {
        s.line_has_words = false;
        s.paragraph_pending = true;
    } else {
        paragraph_end(s, out);
    }
    s.at_line_start = true;
    s.indent = 0;
}

// Control bytes, inside a sequence or not: the console acts on them either way.
void control_byte(voice_splitter& s, byte b, std::vector<voice_piece>& out)
{
    if (b == '\n') {
        line_end(s, out);
    } else if (b == '\t') {
        // A tab moves on to the next stop: a blank, or an indent at a line's start.
        if (s.at_line_start)
            paragraph_end(s, out);
        else if (s.has_words)
            s.blank_pending = true;
    }
}

// A blank: at a line's start an indent, elsewhere what separates two words.
void blank_character(voice_splitter& s, size_t count, std::vector<voice_piece>& out)
{
    if (!s.at_line_start) {
        if (s.has_words)
            s.blank_pending = true;
        return;
    }
    if (count == 2)
        paragraph_end(s, out);  // a full-width space: the indent of a new paragraph
    else
        ++s.indent;
}

// One whole character with something to say: one byte, or a lead byte and its
// second byte.
bool word_character(voice_splitter& s, const byte* bytes, size_t count, character_kind kind,
                    std::vector<voice_piece>& out)
{
    if (s.at_line_start) {
        // Indented further than the line before: a new paragraph (lines all
        // indented alike are one text, and a single blank is where a wrapped
        // line happened to begin).
        if (s.indent >= s.indent_before + 2 && s.paragraph_pending)
            paragraph_end(s, out);
        s.indent_before = s.indent;
        s.at_line_start = false;
    }
    script this_script = script_of(bytes, count);
    if (s.after_stop && s.stop_is_point && !s.blank_pending && is_alphanumeric(bytes, count))
        s.after_stop = false;  // 3.0, www.debian.org: no sentence ends here
    if (s.after_stop && s.stop_was_in_brackets && kind != opening && kind != closing)
        s.after_stop = false;  // 「はい。」と言った, (その回答も!) を: the sentence goes on
    if (s.after_stop && kind != full_stop && kind != point && kind != closing)
        hand_over(s, sentence_end::stop, out);
    else if (s.sentence.size() + count + 1 > longest_sentence_bytes || (count == 1 && s.latin >= most_latin_bytes))
        hand_over(s, sentence_end::cut, out);
    else if (s.blank_pending && s.latin >= long_latin_bytes)
        hand_over(s, sentence_end::comma, out);
    bool starts = !s.has_words;
    if (s.blank_pending && s.has_words) {
        // A blank between Latin words, or between Japanese ones, is heard; one
        // between a Latin word and Japanese is only where the writer set the
        // word apart, and no pause.
        if (this_script == s.last_script) {
            if (this_script == script::latin)
                s.phrase_end = s.sentence.size();
            s.sentence.push_back(' ');
            ++s.latin;
        }
    } else if (s.line_end_after_latin && s.has_words && count == 1 && is_latin_word_byte(bytes[0])) {
        // Latin words wrapped at a blank had it there (the wrapping took it);
        // a word cut where the line was full, or a long name cut after a sign
        // (GNU/ Hurd, a URL), stays whole.
        s.phrase_end = s.sentence.size();
        s.sentence.push_back(' ');
        ++s.latin;
    }
    s.blank_pending = false;
    s.line_end_after_latin = false;

    phrase_role role = role_of(bytes, count, kind);
    unsigned code = count == 2 ? static_cast<unsigned>(bytes[0]) << 8 | bytes[1] : bytes[0];
    bool word_begins = (role == noun_like && kind != closing) || kind == opening
        || (s.particle_after_word && role == other && is_hiragana(code)
            && phrase_ends_before_hiragana(s.last_character, code));
    // An aside in round brackets after a word is set apart as a reader sets it,
    // and so is what a colon introduces (重要なら:安定版; not https:// or 10:30).
    if (s.has_words && ((word_begins && s.previous_role == particle)
                        || (is_round_opening(code) && s.previous_role == noun_like)
                        || (is_colon(s.last_character) && this_script == script::japanese)))
        s.phrase_end = s.sentence.size();
    s.particle_after_word = role == particle
        && (s.previous_role == noun_like || is_hiragana_noun(s.character_before, s.last_character));
    s.character_before = s.last_character;
    s.last_character = code;
    s.previous_role = role;

    s.sentence.append(reinterpret_cast<const char*>(bytes), count);
    if (count == 1 && bytes[0] < 0x80)
        ++s.latin;
    s.last_latin_word = count == 1 && is_latin_word_byte(bytes[0]);
    s.has_words = true;
    s.line_has_words = true;
    s.last_script = this_script;
    if (kind == opening && s.bracket_depth < deepest_brackets)
        ++s.bracket_depth;
    if (kind == full_stop || kind == point) {
        if (s.bracket_depth > 0 && s.sentence.size() < long_sentence_bytes) {
            s.stop_in_brackets = true;
        } else {
            s.after_stop = true;
            s.stop_was_in_brackets = false;
            s.bracket_depth = 0;  // a bracket left open does not hold up every sentence after it
        }
        s.stop_is_point = kind == point;
    } else if (kind == closing && s.bracket_depth > 0) {
        --s.bracket_depth;
        if (s.bracket_depth == 0 && s.stop_in_brackets) {
            // Closed after a stop: the sentence ends here if a line end or
            // another bracket follows, else it goes on.
            s.after_stop = true;
            s.stop_was_in_brackets = true;
            s.stop_in_brackets = false;
        }
    } else if (kind == comma) {
        if (s.first_comma == 0)
            s.first_comma = s.sentence.size();
        if (s.sentence.size() >= long_sentence_bytes || s.latin >= long_latin_bytes)
            hand_over(s, sentence_end::comma, out);
    }
    // A Latin letter the engine may spell out takes about three morae.
    s.speech_weight += count == 2 ? 2 : is_latin_word_byte(bytes[0]) ? 3 : 1;
    if (s.from_quiet && s.has_words && !s.after_stop && s.speech_weight > quick_piece_weight)
        cut_from_quiet(s, out);
    return starts;
}

bool character(voice_splitter& s, const byte* bytes, size_t count, std::vector<voice_piece>& out)
{
    s.line_columns += count == 2 ? static_cast<size_t>(sjis_pair_columns(bytes[0], bytes[1])) : 1;
    ++s.line_characters;
    character_kind kind = count == 2 ? kind_of_pair(bytes[0], bytes[1]) : kind_of_single(bytes[0]);
    if (kind == unread)
        return false;
    if (kind == blank) {
        blank_character(s, count, out);
        return false;
    }
    return word_character(s, bytes, count, kind, out);
}

}  // namespace

int rest_after_ms(sentence_end end)
{
    switch (end) {
    case sentence_end::stop:
        return rest_after_stop_ms;
    case sentence_end::comma:
        return rest_after_comma_ms;
    case sentence_end::phrase:
        return rest_after_phrase_ms;
    case sentence_end::cut:
        break;
    }
    return rest_after_cut_ms;
}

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
    hand_over(s, s.after_stop ? sentence_end::stop : sentence_end::cut, out);
    s.from_quiet = true;
    s.line_measured = false;
}
