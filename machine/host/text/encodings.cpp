/*
 * Sorts the locale's character set into three kinds and carries text between it, code page 932 and
 * UTF-8. Text leaving code page 932 goes through the one iconv loop in converted, whose callers
 * choose the mark for a failure and how much is skipped; text coming in is decoded by mbrtowc and
 * encoded one character at a time. The locale is asked anew at each call, so setlocale has to run
 * before any result is relied on.
 */
#include "machine/host/text/encodings.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <langinfo.h>
#include <locale.h>
#include <mutex>
#include <strings.h>

#include "machine/common/sjis.h"

namespace {

// What glibc calls the character set of the C and POSIX locales.
const char* const c_locale_codeset = "ANSI_X3.4-1968";

// text converted whole by converter. Where it meets a sequence it cannot
// convert it writes stand_in and passes over one byte, or one Shift-JIS
// character when by_character.
std::string converted(iconv_t converter, const std::string& text, const char* stand_in, bool by_character)
{
    std::string out;
    // Clears what an earlier text left in the converter, which cp932_to_utf8 uses again and again.
    iconv(converter, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char buffer[1024];
    while (in_left > 0) {
        char* to = buffer;
        size_t to_left = sizeof buffer;
        size_t result = iconv(converter, &in, &in_left, &to, &to_left);
        out.append(buffer, static_cast<size_t>(to - buffer));
        // Success has used up the input and ends the loop; a full buffer is already appended, so
        // the next round goes on from where iconv moved in.
        if (result != static_cast<size_t>(-1) || errno == E2BIG)
            continue;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        // Skipping only the lead of 87h 40h would let 40h through as a stray "@" after the mark. A
        // lead that is the last byte counts as one, so in_left cannot wrap.
        size_t skipped = by_character && in_left >= 2 && sjis_lead(static_cast<byte>(*in)) ? 2 : 1;
        in += skipped;
        in_left -= skipped;
        out += stand_in;
    }
    return out;
}

// One character in code page 932, or "?" where it has none.
void append_cp932(iconv_t to_cp932, char32_t c, std::string& out)
{
    // Taken before the converter is looked at, so ASCII survives even where none could be opened.
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
        return;
    }
    // Low byte first whatever the host's order, as UTF-32LE wants: U+3042 becomes 42h 30h 00h 00h.
    char in[4] = {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8 & 0xFF), static_cast<char>(c >> 16 & 0xFF),
                  static_cast<char>(c >> 24 & 0xFF)};
    char bytes[8];
    char* in_p = in;
    char* out_p = bytes;
    size_t in_left = sizeof in;
    size_t out_left = sizeof bytes;
    if (to_cp932 == no_conversion) {
        out.push_back('?');
        return;
    }
    iconv(to_cp932, nullptr, nullptr, nullptr, nullptr);
    // A call that succeeds but writes nothing also counts as having no form.
    if (iconv(to_cp932, &in_p, &in_left, &out_p, &out_left) == static_cast<size_t>(-1) || in_left != 0 ||
        out_p == bytes) {
        out.push_back('?');
        return;
    }
    out.append(bytes, static_cast<size_t>(out_p - bytes));
}

}  // namespace

bool names_shift_jis(const char* name)
{
    for (const char* shift_jis : {"SJIS", "SHIFT_JIS", "SHIFT-JIS", "CP932", "WINDOWS-31J", "MS_KANJI", "MS932",
                                  "IBM-943", "SHIFT_JISX0213"})
        if (strcasecmp(name, shift_jis) == 0)
            return true;
    return false;
}

encoding_kind kind_of_codeset(const char* codeset)
{
    // Matched in exact case, unlike the Shift-JIS names: "utf-8" would come out as other.
    if (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, c_locale_codeset) == 0)
        return encoding_kind::utf8;
    if (names_shift_jis(codeset))
        return encoding_kind::shift_jis;
    return encoding_kind::other;
}

encoding_kind locale_encoding()
{
    return kind_of_codeset(nl_langinfo(CODESET));
}

const char* locale_iconv_name()
{
    const char* codeset = nl_langinfo(CODESET);
    // Under its own name iconv would take the C locale for plain ASCII and refuse every Japanese
    // character.
    return std::strcmp(codeset, c_locale_codeset) == 0 ? "UTF-8" : codeset;
}

std::string cp932_to_utf8(const std::string& text)
{
    // One converter for the run, reset for each text.
    static iconv_t converter = open_conversion("UTF-8", "CP932");
    static std::mutex lock;
    if (converter == no_conversion)
        return {};
    // A converter carries state between calls, so two threads must not be in it at once.
    std::lock_guard<std::mutex> hold(lock);
    return converted(converter, text, "", false);
}

bool cp932_to_utf8_available()
{
    iconv_t converter = open_conversion("UTF-8", "CP932");
    close_conversion(converter);
    return converter != no_conversion;
}

std::string cp932_to_locale(const std::string& text)
{
    if (locale_encoding() == encoding_kind::shift_jis)
        return text;
    iconv_t converter = open_conversion(locale_iconv_name(), "CP932");
    if (converter == no_conversion)
        converter = open_conversion("UTF-8", "CP932");
    if (converter == no_conversion)
        return text;
    std::string out = converted(converter, text, "?", true);
    close_conversion(converter);
    return out;
}

std::string locale_to_cp932(const std::string& text)
{
    if (locale_encoding() == encoding_kind::shift_jis)
        return text;
    // Read by the locale's own rules, a byte at a time where they find no character.
    bool c_locale = std::strcmp(nl_langinfo(CODESET), c_locale_codeset) == 0;
    locale_t decoding = c_locale ? newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr) : duplocale(LC_GLOBAL_LOCALE);
    if (decoding == nullptr)
        return text;
    iconv_t to_cp932 = open_conversion("CP932", "UTF-32LE");
    std::string out;
    // Changes the locale of this thread only; mbrtowc follows it.
    locale_t previous = uselocale(decoding);
    mbstate_t state{};
    size_t i = 0;
    while (i < text.size()) {
        wchar_t c;
        size_t n = mbrtowc(&c, text.data() + i, text.size() - i, &state);
        if (n == static_cast<size_t>(-1) || n == static_cast<size_t>(-2)) {
            out.push_back('?');
            state = mbstate_t{};
            ++i;
            continue;
        }
        append_cp932(to_cp932, static_cast<char32_t>(c), out);
        // mbrtowc gives 0 for a null character, which still takes one byte; without the step the
        // loop would never end.
        i += n == 0 ? 1 : n;
    }
    // The thread must be off this locale before it is freed.
    uselocale(previous);
    close_conversion(to_cp932);
    freelocale(decoding);
    return out;
}
