// Cutting the console's bytes into sentences. The bytes are read by the console's
// own scanner, so that no byte of a sequence is read out, no byte of text is lost
// to one, and a pair is a pair exactly when the screen draws one.
#include "machine/host/voice/voice_text.h"

#include <algorithm>

#include "machine/common/escape_scanner.h"
#include "machine/common/sjis.h"
#include "machine/host/voice/voice_line_start.h"
#include "machine/host/voice/voice_latin_reading.h"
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

constexpr size_t tab_columns = 8;
// A line at the margin this short, with the next indented, is a heading.
constexpr size_t heading_columns = 12;
// Columns a line of Latin words may stop short of the width and still have
// been wrapped there (some wrappers stop one short of it).
constexpr size_t latin_wrap_slack = 2;
// Next to Japanese: a character that may not begin a line taken down with the
// one before it, or a Latin word in brackets kept whole.
constexpr size_t japanese_wrap_slack = 12;

void start_afresh(voice_splitter& s)
{
    s.latin = 0;
    s.speech_weight = 0;
    s.sentence.clear();
    s.has_words = false;
    s.after_stop = false;
    s.blank_pending = false;
    s.blanks = 0;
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

// The end of a unit a reader takes as one (a sentence, an item, a table's row):
// what it holds is said with a sentence's rest, and a bracket left open in it
// does not hold up the next.
void unit_end(voice_splitter& s, std::vector<voice_piece>& out)
{
    hand_over(s, sentence_end::stop, out);
    s.bracket_depth = 0;
    s.stop_in_brackets = false;
}

// A rest between paragraphs, once however many empty lines or indents mark it.
void paragraph_end(voice_splitter& s, std::vector<voice_piece>& out)
{
    unit_end(s, out);
    if (!s.paragraph_pending)
        return;
    out.push_back({true, {}, sentence_end::stop});
    s.paragraph_pending = false;
}

// Whether a line end between two Latin words stands for the blank the wrapping
// took. A line that ends in a hyphen, or in a sign that goes inside a name
// (GNU/ Hurd, a URL cut after its slash or point), was cut inside a word; after
// a letter, a digit, or a sign a writer sets a blank after (a comma, a closing
// bracket), the blank was there. Before a closing sign or a comma none was. A
// word cut just where a full line ran out looks like two words to this test:
// telling it apart takes knowing the words.
bool wrap_took_a_blank(unsigned last, byte first)
{
    bool after = is_latin_word_byte(static_cast<byte>(last)) || last == ',' || last == ';' || last == ':'
        || last == ')' || last == ']' || last == '}' || last == '"' || last == '\'' || last == '!' || last == '?';
    bool before = first > ' ' && first < 0x7F && first != ')' && first != ']' && first != '}' && first != ','
        && first != '.' && first != ';' && first != ':' && first != '!' && first != '?';
    return last < 0x80 && after && before;
}

// The width the text's lines are wrapped at: the width most of its wide lines
// have. Wide lines are those near the widest that more than a fiftieth of the
// lines reach, so that a long command or name that ran past the width does
// not count; of them the most frequent width, so that a wrapper that stops a
// column short of the width (a full-width character that does not fit) counts
// by the width it mostly keeps. 0 while no line is known.
size_t wrap_width(const voice_splitter& s)
{
    unsigned allowed = s.lines_counted / 50;
    unsigned reaching = 0;
    size_t widest = s.width_counts.size();
    while (widest-- > 0) {
        reaching += s.width_counts[widest];
        if (reaching > allowed)
            break;
    }
    if (widest >= s.width_counts.size())
        return 0;
    size_t width = widest;
    for (size_t w = widest; w-- > widest * 3 / 4;)
        if (s.width_counts[w] > s.width_counts[width])
            width = w;
    return width;
}

// Whether the line before ended where the writer ended it, not where the width
// ran out: this line's first word would have fitted at its end. Where two Latin
// words meet, a wrapper leaves no room it could have used; next to Japanese it
// leaves a few columns (a character that may not begin a line goes down with
// the one before it, and a bracket with the word in it).
bool ended_by_choice(const voice_splitter& s, const line_start& start)
{
    size_t width = wrap_width(s);
    if (width == 0)
        return false;
    bool between_latin = s.previous_last < 0x80 && start.first_latin;
    size_t room = !between_latin ? japanese_wrap_slack
        : wrap_took_a_blank(s.previous_last, start.first) ? 1 + latin_wrap_slack : latin_wrap_slack;
    return s.previous_columns + start.word_columns + room <= width;
}

enum class line_step { goes_on, new_unit, new_paragraph };

// A command, a table's row or border: a line that is a unit of its own.
bool is_line_alone(line_mark mark)
{
    return mark == line_mark::prompt || mark == line_mark::table || mark == line_mark::rule;
}

// What a line's start means to the unit the line before is in. A command, a
// table's row and a bullet begin a unit, and so does whatever follows a command
// or a row. A line cut where the width ran out goes on in the next, whatever
// its indent (an item's hanging indent, a manual page's tab) and whatever it
// begins with (an item's number there is a word of the sentence). A line the
// writer ended early ends its unit: the next line begins one, or a paragraph
// when it is indented deeper (under a heading, or a paragraph's first line),
// unless it is indented under an item, which it goes on (an option's words
// under the option).
line_step judge_line(const voice_splitter& s, const line_start& start)
{
    if (is_line_alone(start.mark) || s.previous_alone || start.mark == line_mark::bullet)
        return line_step::new_unit;
    // A heading (名前, 説明, オプション): a short line of Japanese at the
    // margin with the text under it indented, even before the text's width is
    // known.
    if (s.previous_indent == 0 && s.indent > 0 && s.previous_columns <= heading_columns && s.previous_last >= 0x80)
        return line_step::new_paragraph;
    // A line begun before the voice caught up is of a width not known.
    if (!s.previous_measured || !ended_by_choice(s, start))
        return line_step::goes_on;
    if (start.mark == line_mark::number || start.mark == line_mark::option)
        return line_step::new_unit;
    // An option's line that holds only the option (-d, --directory) is its
    // own unit; its description, indented under it, follows after a rest.
    if (s.unit_is_option && s.unit_lines == 1 && s.indent > s.unit_indent)
        return line_step::new_unit;
    if (s.unit_is_item && s.indent > s.unit_indent)
        return line_step::goes_on;
    return s.indent > s.previous_indent ? line_step::new_paragraph : line_step::new_unit;
}

bool said_character(voice_splitter& s, const byte* bytes, size_t count, std::vector<voice_piece>& out);

bool is_ascii_letter(byte b)
{
    return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}

// A line as wide as the text that ends in letters, and a next line that
// begins with letters: a character wrapper cut a word there when the two
// together are a word a dictionary knows (Deb|ian), and a word wrapper took a
// blank otherwise (of|this).
bool word_cut_at_the_width(const std::string& sentence, const std::vector<held_character>& held)
{
    size_t from = sentence.size();
    while (from > 0 && is_ascii_letter(static_cast<byte>(sentence[from - 1])))
        --from;
    std::string after;
    for (const held_character& c : held) {
        if (c.count != 1 || !is_ascii_letter(c.bytes[0]))
            break;
        after.push_back(static_cast<char>(c.bytes[0]));
    }
    if (from == sentence.size() || after.empty())
        return false;
    return is_known_word(sentence.substr(from) + after);
}

// The line's first characters have settled how it begins: the unit before
// goes on or ends, and the held characters are read (a bullet's sign and a
// table's border are not).
bool settle_line(voice_splitter& s, std::vector<voice_piece>& out)
{
    line_start start = read_line_start(s.held);
    s.holding = false;
    line_step step = s.previous_words ? judge_line(s, start) : line_step::new_unit;
    if (step != line_step::goes_on) {
        if (step == line_step::new_paragraph)
            paragraph_end(s, out);
        else
            unit_end(s, out);
        s.unit_indent = s.indent;
        s.unit_is_item = start.mark == line_mark::bullet || start.mark == line_mark::number
            || start.mark == line_mark::option;
        s.unit_is_option = start.mark == line_mark::option;
        s.unit_lines = 0;
    }
    if (step == line_step::goes_on && s.line_end_after_word && !ended_by_choice(s, start)
        && word_cut_at_the_width(s.sentence, s.held))
        s.line_end_after_word = false;  // no blank was taken: the word goes on
    s.line_alone = is_line_alone(start.mark);
    s.dropping_rule = start.mark == line_mark::rule;
    std::vector<held_character> held;
    held.swap(s.held);
    bool starts = false;
    size_t from = start.mark == line_mark::bullet ? start.marker_characters : 0;
    for (size_t i = from; i < held.size(); ++i) {
        starts = said_character(s, held[i].bytes, held[i].count, out) || starts;
        // An item's number is read with its item: its point is no stop.
        if (i + 1 == start.marker_characters && start.mark == line_mark::number)
            s.after_stop = false;
    }
    held.clear();
    s.held.swap(held);  // its storage serves the next line
    return starts;
}

void hold(voice_splitter& s, const byte* bytes, size_t count, bool blank)
{
    held_character c{{bytes[0], count == 2 ? bytes[1] : byte{0}}, static_cast<unsigned char>(count), blank};
    s.held.push_back(c);
}

// The last line with words, for the next line's start to be judged against.
void remember_line(voice_splitter& s)
{
    s.previous_words = true;
    s.previous_measured = s.line_measured;
    s.previous_alone = s.line_alone;
    s.previous_indent = s.indent;
    s.previous_columns = s.line_text_columns;
    s.previous_last = s.last_character;
    ++s.unit_lines;
    if (s.line_measured && !s.line_alone) {
        ++s.width_counts[std::min(s.line_text_columns, widest_counted_line - 1)];
        ++s.lines_counted;
    }
}

// A line begins, nothing of it shown yet; measured: it begins where the screen
// line does, so its width is its own.
void begin_line(voice_splitter& s, bool measured)
{
    s.line_has_words = false;
    s.at_line_start = true;
    s.indent = 0;
    s.line_columns = 0;
    s.line_text_columns = 0;
    s.line_measured = measured;
    s.line_alone = false;
    s.dropping_rule = false;
}

bool line_end(voice_splitter& s, std::vector<voice_piece>& out)
{
    bool starts = s.holding && settle_line(s, out);
    // A sentence ends at its line end, but a bracket closed after a stop waits
    // for what the next line begins with.
    if (s.after_stop && !s.stop_was_in_brackets)
        hand_over(s, sentence_end::stop, out);
    s.line_end_after_word = s.has_words && !s.blank_pending;
    if (s.line_has_words || s.line_alone) {  // a table's border is no empty line
        remember_line(s);
        s.paragraph_pending = s.paragraph_pending || s.line_has_words;
    } else {
        paragraph_end(s, out);
        s.previous_words = false;
    }
    begin_line(s, true);
    return starts;
}

// Control bytes, inside a sequence or not: the console acts on them either way.
bool control_byte(voice_splitter& s, byte b, std::vector<voice_piece>& out)
{
    if (b == '\n')
        return line_end(s, out);
    if (b != '\t')
        return false;
    // A tab moves on to the next stop: an indent at a line's start, else a blank.
    s.line_columns = (s.line_columns / tab_columns + 1) * tab_columns;
    if (s.at_line_start) {
        s.indent = s.line_columns;
    } else if (s.holding) {
        byte blank = ' ';
        hold(s, &blank, 1, true);
        hold(s, &blank, 1, true);
        return line_start_settled(s.held) && settle_line(s, out);
    } else if (s.has_words) {
        s.blank_pending = true;
        s.blanks += 2;
    }
    return false;
}

// A blank before a line's first word: its indent, or with a full-width space
// the start of a paragraph.
void line_start_blank(voice_splitter& s, size_t count, std::vector<voice_piece>& out)
{
    if (count == 2) {
        paragraph_end(s, out);
        s.previous_words = false;
    }
    s.indent = s.line_columns;
}

// One whole character with something to say: one byte, or a lead byte and its
// second byte.
bool word_character(voice_splitter& s, const byte* bytes, size_t count, character_kind kind,
                    std::vector<voice_piece>& out)
{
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
    // An option with its description on its line, set apart by a wide gap
    // (-C      多段組で...): the option is said apart, with a comma's rest.
    else if (s.blank_pending && s.blanks >= 2 && s.unit_is_option && s.unit_lines == 0 && s.latin == s.sentence.size()
             && this_script == script::japanese && s.last_script == script::latin)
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
    } else if (s.line_end_after_word && s.has_words && count == 1 && wrap_took_a_blank(s.last_character, bytes[0])) {
        s.phrase_end = s.sentence.size();
        s.sentence.push_back(' ');
        ++s.latin;
    }
    s.blank_pending = false;
    s.blanks = 0;
    s.line_end_after_word = false;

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

// A character read as the line goes on: blanks, words, and the rest of a
// border, which is not read.
bool said_character(voice_splitter& s, const byte* bytes, size_t count, std::vector<voice_piece>& out)
{
    character_kind kind = count == 2 ? kind_of_pair(bytes[0], bytes[1]) : kind_of_single(bytes[0]);
    if (s.dropping_rule) {
        if (kind == blank || (count == 1 && is_rule_sign(bytes[0])))
            return false;
        s.dropping_rule = false;
    }
    if (kind == blank) {
        if (s.has_words) {
            s.blank_pending = true;
            ++s.blanks;
        }
        return false;
    }
    return word_character(s, bytes, count, kind, out);
}

bool character(voice_splitter& s, const byte* bytes, size_t count, std::vector<voice_piece>& out)
{
    s.line_columns += count == 2 ? static_cast<size_t>(sjis_pair_columns(bytes[0], bytes[1])) : 1;
    character_kind kind = count == 2 ? kind_of_pair(bytes[0], bytes[1]) : kind_of_single(bytes[0]);
    if (kind == unread)
        return false;
    if (kind != blank)
        s.line_text_columns = s.line_columns;
    if (s.at_line_start) {
        if (kind == blank) {
            line_start_blank(s, count, out);
            return false;
        }
        s.at_line_start = false;
        s.holding = true;
    }
    if (!s.holding)
        return said_character(s, bytes, count, out);
    hold(s, bytes, count, kind == blank);
    return line_start_settled(s.held) && settle_line(s, out);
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

int rest_at_rate(int ms, double rate)
{
    if (!(rate >= slowest_rate && rate <= fastest_rate))
        rate = rate > fastest_rate ? fastest_rate : default_rate;
    return static_cast<int>(ms / rate + 0.5);
}

bool splitter_feed(voice_splitter& s, byte b, std::vector<voice_piece>& out)
{
    scan_report r = scan_byte(s.scanner, b);
    if (r.event == scan_event::control)
        return control_byte(s, static_cast<byte>(r.code), out);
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
    if (s.holding)
        settle_line(s, out);
    hand_over(s, s.after_stop ? sentence_end::stop : sentence_end::cut, out);
    s.from_quiet = true;
    // The voice catches up before a wait, a prompt or a cleared screen, and
    // what is shown next begins a line: the start notice has no line end, and
    // the text comes on the cleared screen. Caught up inside a line, how the
    // line after stands to the one before, and how wide it is, is not known.
    if (!s.at_line_start) {
        begin_line(s, false);
        s.previous_measured = false;
    }
}
