// Converting a text file to code page 932 as it is read. The conversion sits
// below the reading rules: the rules see the converted bytes, and as a carriage
// return and a 1Ah are the same single bytes in every encoding converted here,
// they act in a UTF-8 or EUC-JP file exactly as in the Shift-JIS one. Memory
// stays a few fixed buffers whatever the file's size.
//
// A file starts undecided and passes as it is while it is plain ASCII (the same
// bytes in all of these encodings). Its first block holding a byte of 80h or
// above, or ESC $ (ISO-2022-JP's switch to kanji), decides: on up to 64 KiB
// read again from that block where the file allows it, else on the block alone
// (a FIFO or a device cannot be rewound), and the choice is kept to the end.
//
// A character with no code page 932 form, and a byte that is no character of
// the encoding, become the geta mark 〓 (81ACh): the mark Japanese print has
// long used for a character it cannot set, full-width like the text around it,
// and not a character a paragraph pattern or the voice takes for punctuation
// (as "?" would be).
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iconv.h>
#include <initializer_list>
#include <iterator>
#include <new>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "machine/common/code_conversion.h"
#include "machine/common/sjis.h"
#include "machine/host/system/messages.h"
#include "machine/host/text/encodings.h"
#include "machine/host/text/iso_2022_jp.h"
#include "machine/host/text/text_encoding.h"
#include "machine/host/system/wait.h"

namespace {

constexpr size_t raw_size = 4096;
constexpr wchar_t geta = 0x3013;

// VELKORN_FILE_ENCODING: unset, each file's encoding is found; else the iconv
// name every file is converted from, or empty when it names code page 932.
bool encoding_named = false;
std::string named_encoding;

struct conversion {
    iconv_t decoder;  // the file's encoding (EUC-JP for ISO-2022-JP) to wchar_t
    iconv_t encoder;  // wchar_t to code page 932
    byte raw[raw_size];
    size_t raw_length;
    bool input_ended;
    bool from_jis;  // ISO-2022-JP, turned into EUC-JP first
    size_t unit;    // the bytes of one code unit (2 in UTF-16): what an invalid one takes
    jis_reading jis;
    byte euc[2 * raw_size + 32];
    size_t euc_length;
    wchar_t wide[raw_size + 16];   // a byte of the file gives at most one character
    byte out[2 * raw_size + 32];   // a character gives at most two bytes
    size_t out_start;
    size_t out_length;
};

enum class reading { undecided, as_is, converting };

struct file_reader {
    text_converter hooks;  // first, so the text file's pointer is the reader's
    reading mode;
    bool rereadable;   // a regular file: the sample can be read again with pread
    off_t offset;      // bytes handed on so far: where the next block starts
    bool held_escape;  // an ESC that ended a block, kept with the next one (ESC $ may be split)
    conversion* converting;
};

file_reader* reader_of(text_converter* self)
{
    return reinterpret_cast<file_reader*>(self);
}

}  // namespace

void use_pc98_rows(byte* text, size_t length)
{
    for (size_t i = 0; i + 1 < length; ++i) {
        if (!sjis_lead(text[i]))
            continue;
        uint16_t form = pc98_character_code(text[i], text[i + 1]);
        text[i] = static_cast<byte>(form >> 8);
        text[i + 1] = static_cast<byte>(form & 0xFF);
        ++i;
    }
}

namespace {

// Characters code page 932 lacks that have a plain stand-in, or none at all.
wchar_t fold(wchar_t c)
{
    switch (c) {
    case 0xFEFF:
        return 0;  // the byte order mark, or a zero-width no-break space: nothing to show
    case 0x00A0:
        return ' ';  // no-break space
    case 0x3099:
        return 0x309B;  // combining voiced sound marks the kana before cannot take: the spacing ones
    case 0x309A:
        return 0x309C;
    default:
        return c;
    }
}

// The kana that mark (a combining voiced or semi-voiced sound mark, as in
// decomposed text) makes of kana, or 0 when it makes none that code page 932
// has. Voiced kana follow their plain ones in Unicode, the semi-voiced ones of
// the ha row one further.
wchar_t composed(wchar_t kana, wchar_t mark)
{
    wchar_t hiragana = kana >= 0x30A1 && kana <= 0x30F6 ? kana - 0x60 : kana;
    bool ha_row = hiragana >= 0x306F && hiragana <= 0x307B && (hiragana - 0x306F) % 3 == 0;
    if (mark == 0x309A)
        return ha_row ? kana + 2 : 0;
    constexpr wchar_t voiced_bases[] = {0x304B, 0x304D, 0x304F, 0x3051, 0x3053, 0x3055, 0x3057, 0x3059,
                                        0x305B, 0x305D, 0x305F, 0x3061, 0x3064, 0x3066, 0x3068};
    for (wchar_t base : voiced_bases)
        if (hiragana == base)
            return kana + 1;
    if (ha_row)
        return kana + 1;
    if (kana == 0x30A6)
        return 0x30F4;  // ヴ (code page 932 has no hiragana ゔ)
    if (kana == 0x309D || kana == 0x30FD)
        return kana + 1;  // ゞ ヾ
    return 0;
}

// Converts what raw holds into out (empty before); an incomplete character at
// raw's end waits for the rest unless the input has ended.
void convert(conversion* c)
{
    byte* source = c->raw;
    size_t* source_length = &c->raw_length;
    if (c->from_jis) {
        c->euc_length += iso_2022_jp_to_euc_jp(c->jis, c->raw, c->raw_length, c->euc + c->euc_length, c->input_ended);
        c->raw_length = 0;
        source = c->euc;
        source_length = &c->euc_length;
    }
    char* in = reinterpret_cast<char*>(source);
    size_t in_left = *source_length;
    size_t characters = 0;
    while (in_left > 0) {
        char* out = reinterpret_cast<char*>(c->wide + characters);
        size_t out_left = (std::size(c->wide) - characters) * sizeof(wchar_t);
        size_t done = iconv(c->decoder, &in, &in_left, &out, &out_left);
        characters = static_cast<size_t>(reinterpret_cast<wchar_t*>(out) - c->wide);
        if (done != static_cast<size_t>(-1) || errno == E2BIG || characters == std::size(c->wide))
            break;
        if (errno == EINVAL && !c->input_ended)
            break;
        // An invalid code unit, or a character cut off by the end of the file.
        // A whole unit is passed over, so that the text after it is read in
        // step (one byte on would read UTF-16 from the middle of its units).
        c->wide[characters++] = geta;
        size_t skipped = errno == EINVAL ? in_left : std::min(c->unit, in_left);
        in += skipped;
        in_left -= skipped;
    }
    std::memmove(source, in, in_left);
    *source_length = in_left;

    size_t kept = 0;
    for (size_t i = 0; i < characters; ++i) {
        wchar_t w = c->wide[i];
        if ((w == 0x3099 || w == 0x309A) && kept > 0)
            if (wchar_t k = composed(c->wide[kept - 1], w); k != 0) {
                c->wide[kept - 1] = k;
                continue;
            }
        if ((w = fold(w)) != 0)
            c->wide[kept++] = w;
    }

    char* wide = reinterpret_cast<char*>(c->wide);
    size_t wide_left = kept * sizeof(wchar_t);
    char* out = reinterpret_cast<char*>(c->out);
    size_t out_left = sizeof c->out;
    while (wide_left > 0) {
        if (iconv(c->encoder, &wide, &wide_left, &out, &out_left) != static_cast<size_t>(-1) || errno != EILSEQ)
            break;
        *out++ = static_cast<char>(0x81);  // 〓
        *out++ = static_cast<char>(0xAC);
        out_left -= 2;
        wide += sizeof(wchar_t);
        wide_left -= sizeof(wchar_t);
    }
    c->out_start = 0;
    c->out_length = static_cast<size_t>(out - reinterpret_cast<char*>(c->out));
    use_pc98_rows(c->out, c->out_length);
}

ssize_t read_converted(file_reader* r, int fd, byte* buffer, size_t size)
{
    conversion* c = r->converting;
    for (;;) {
        if (c->out_start < c->out_length) {
            size_t n = std::min(size, c->out_length - c->out_start);
            std::memcpy(buffer, c->out + c->out_start, n);
            c->out_start += n;
            return static_cast<ssize_t>(n);
        }
        if (c->raw_length > 0 || c->euc_length > 0 || (c->input_ended && c->jis.held_length > 0)) {
            convert(c);
            if (c->out_length > 0)
                continue;
        }
        if (c->input_ended)
            return 0;
        ssize_t n = read_some(fd, c->raw + c->raw_length, raw_size - c->raw_length);
        if (n < 0)
            return -1;
        if (n == 0)
            c->input_ended = true;
        c->raw_length += static_cast<size_t>(n);
        r->offset += n;
    }
}

// The bytes of one code unit of encoding: what one ASCII letter takes in it
// (taken from iconv, so that every name and alias of UTF-16 or UTF-32 counts,
// and a byte order mark the encoder puts first is left out of the count).
size_t code_unit_size(const char* encoding)
{
    iconv_t encoder = open_conversion(encoding, "WCHAR_T");
    if (encoder == no_conversion)
        return 1;
    auto length_of = [&](size_t letters) -> size_t {
        wchar_t in[2] = {L'A', L'A'};
        char out[32];
        char* in_p = reinterpret_cast<char*>(in);
        size_t in_left = letters * sizeof(wchar_t);
        char* out_p = out;
        size_t out_left = sizeof out;
        iconv(encoder, nullptr, nullptr, nullptr, nullptr);
        if (iconv(encoder, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1))
            return 0;
        return sizeof out - out_left;
    };
    size_t one = length_of(1);
    size_t two = length_of(2);
    close_conversion(encoder);
    return two > one && one > 0 ? two - one : 1;
}

// Starts converting from encoding; false when iconv cannot (the file then passes as it is).
bool start_conversion(file_reader* r, const std::string& encoding)
{
    auto* c = new (std::nothrow) conversion{};
    if (c == nullptr)
        return false;
    c->from_jis = strcasecmp(encoding.c_str(), "ISO-2022-JP") == 0;
    const char* decoded = c->from_jis ? "EUC-JP-MS" : encoding.c_str();
    c->decoder = open_conversion("WCHAR_T", decoded);
    c->encoder = open_conversion("CP932", "WCHAR_T");
    if (c->decoder == no_conversion || c->encoder == no_conversion) {
        close_conversion(c->decoder);
        close_conversion(c->encoder);
        delete c;
        return false;
    }
    c->unit = code_unit_size(decoded);
    r->converting = c;
    r->mode = reading::converting;
    return true;
}

// Where the text stops being plain ASCII in block, or length.
size_t first_not_ascii(const byte* block, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (block[i] >= 0x80 || (block[i] == 0x1B && i + 1 < length && block[i + 1] == '$'))
            return i;
    return length;
}

ssize_t read_undecided(file_reader* r, int fd, byte* buffer, size_t size)
{
    for (;;) {
        size_t held = r->held_escape ? 1 : 0;
        buffer[0] = 0x1B;
        ssize_t n = read_some(fd, buffer + held, size - held);
        if (n < 0)
            return -1;
        size_t length = held + static_cast<size_t>(n);
        r->held_escape = false;
        if (first_not_ascii(buffer, length) == length) {
            if (n > 0 && buffer[length - 1] == 0x1B) {
                r->held_escape = true;
                --length;
                if (length == 0)
                    continue;
            }
            r->offset += static_cast<off_t>(length);
            return static_cast<ssize_t>(length);
        }
        std::vector<byte> sample;
        if (r->rereadable) {
            sample.resize(text_encoding_sample_size);
            ssize_t got = pread(fd, sample.data(), sample.size(), r->offset);
            sample.resize(got > static_cast<ssize_t>(length) ? static_cast<size_t>(got) : 0);
        }
        if (sample.empty())
            sample.assign(buffer, buffer + length);
        std::string encoding = detect_text_encoding(sample.data(), sample.size(), r->offset == 0);
        if (encoding.empty() || !start_conversion(r, encoding)) {
            r->mode = reading::as_is;
            r->offset += static_cast<off_t>(length);
            return static_cast<ssize_t>(length);
        }
        std::memcpy(r->converting->raw, buffer, length);
        r->converting->raw_length = length;
        r->converting->input_ended = n == 0;
        r->offset += static_cast<off_t>(length);
        return read_converted(r, fd, buffer, size);
    }
}

ssize_t reader_read(text_converter* self, int fd, byte* buffer, size_t size)
{
    file_reader* r = reader_of(self);
    switch (r->mode) {
    case reading::undecided:
        return read_undecided(r, fd, buffer, size);
    case reading::converting:
        return read_converted(r, fd, buffer, size);
    case reading::as_is:
        break;
    }
    return read_some(fd, buffer, size);
}

void reader_end(text_converter* self)
{
    file_reader* r = reader_of(self);
    if (r->converting != nullptr) {
        close_conversion(r->converting->decoder);
        close_conversion(r->converting->encoder);
        delete r->converting;
    }
    delete r;
}

}  // namespace

void text_encoding_start()
{
    encoding_named = false;
    named_encoding.clear();
    const char* value = std::getenv("VELKORN_FILE_ENCODING");
    if (value == nullptr || *value == '\0')
        return;
    encoding_named = true;
    if (names_shift_jis(value))
        return;
    named_encoding = value;
    // The same readers as for a found encoding: their supersets.
    for (const char* common : {"EUC-JP", "EUCJP"})
        if (strcasecmp(value, common) == 0)
            named_encoding = "EUC-JP-MS";
    if (strcasecmp(value, "ISO-2022-JP") == 0)
        named_encoding = "ISO-2022-JP";  // the program's own reading of it
    iconv_t decoder =
        open_conversion("WCHAR_T", named_encoding == "ISO-2022-JP" ? "EUC-JP-MS" : named_encoding.c_str());
    if (decoder == no_conversion)
        refuse_to_start(std::string("VELKORN_FILE_ENCODING names no encoding that can be read here: \"") + value +
                        "\" (iconv -l lists them)");
    close_conversion(decoder);
}

void convert_text_file(text_file* file)
{
    if (encoding_named && named_encoding.empty())
        return;  // code page 932 named: every file as it is
    auto* r = new (std::nothrow) file_reader{};
    if (r == nullptr)
        return;
    r->hooks = text_converter{reader_read, reader_end};
    struct stat status {};
    r->rereadable = fstat(file->fd, &status) == 0 && S_ISREG(status.st_mode);
    r->mode = reading::undecided;
    if (encoding_named && !start_conversion(r, named_encoding)) {
        delete r;
        return;
    }
    file->converter = &r->hooks;
}
