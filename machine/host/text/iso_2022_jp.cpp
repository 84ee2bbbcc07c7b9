/*
 * Walks the bytes once, keeping the designated set and the shift state in the caller's
 * jis_reading, and writes each character in its EUC-JP form. What the end of a block cuts off is
 * kept there too and put before the next block, so one jis_reading has to follow one text from its
 * start to its end.
 */
#include "machine/host/text/iso_2022_jp.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

constexpr byte escape = 0x1B;
constexpr byte shift_out = 0x0E;
constexpr byte shift_in = 0x0F;

struct designation {
    std::string_view bytes;  // after ESC
    jis_reading::set g0;
};
// JIS X 0213 (ESC $ ( O, Q) is read as JIS X 0208, which it extends; ESC & @,
// the announcer of the 1990 edition, changes nothing.
constexpr designation designations[] = {
    {"(B", jis_reading::set::ascii},      {"(J", jis_reading::set::ascii},
    {"(H", jis_reading::set::ascii},      {"(I", jis_reading::set::kana},
    {"$@", jis_reading::set::jis_x0208},  {"$B", jis_reading::set::jis_x0208},
    {"$(B", jis_reading::set::jis_x0208}, {"$(O", jis_reading::set::jis_x0208},
    {"$(Q", jis_reading::set::jis_x0208}, {"$(D", jis_reading::set::jis_x0212},
};

bool is_graphic(byte b)
{
    // Space and control bytes fall outside, so neither can be taken for half of a pair.
    return b >= 0x21 && b <= 0x7E;
}

}  // namespace

size_t iso_2022_jp_to_euc_jp(jis_reading& r, const byte* in, size_t length, byte* out, bool final)
{
    std::vector<byte> text(r.held, r.held + r.held_length);
    text.insert(text.end(), in, in + length);
    r.held_length = 0;
    size_t n = text.size();
    size_t o = 0;
    size_t i = 0;
    auto hold_rest = [&] {
        r.held_length = n - i;
        std::memcpy(r.held, text.data() + i, r.held_length);
        i = n;
    };
    while (i < n) {
        byte b = text[i];
        if (b == escape) {
            std::string_view rest(reinterpret_cast<const char*>(text.data()) + i + 1, n - i - 1);
            if (rest.substr(0, 2) == "&@") {
                i += 3;
                continue;
            }
            bool known = false;
            // True while the bytes left could still grow into a known sequence: ESC $ ( at the end
            // of a block may become ESC $ ( B. A lone ESC counts as well.
            bool cut_off = rest.size() < 2 && std::string_view("&@").substr(0, rest.size()) == rest;
            for (const designation& d : designations) {
                if (rest.substr(0, d.bytes.size()) == d.bytes) {
                    r.g0 = d.g0;
                    i += 1 + d.bytes.size();
                    known = true;
                    break;
                }
                cut_off = cut_off || (rest.size() < d.bytes.size() && d.bytes.substr(0, rest.size()) == rest);
            }
            if (known)
                continue;
            if (cut_off && !final && n - i < sizeof r.held) {
                hold_rest();
                break;
            }
            // Only the ESC passes here; the bytes after it are then read in the current set.
            out[o++] = b;
            ++i;
            continue;
        }
        if (b == shift_out || b == shift_in) {
            r.shifted_out = b == shift_out;
            ++i;
            continue;
        }
        // A line end leaves g0 alone: a designation lasts until the next one.
        if (!is_graphic(b)) {
            out[o++] = b;
            ++i;
            continue;
        }
        // The shift wins over whatever g0 holds. 31h goes out as 8Eh B1h, the doubling that the
        // room at out allows for.
        if (r.shifted_out || r.g0 == jis_reading::set::kana) {
            out[o++] = 0x8E;
            out[o++] = static_cast<byte>(b | 0x80);
            ++i;
            continue;
        }
        if (r.g0 == jis_reading::set::ascii) {
            out[o++] = b;
            ++i;
            continue;
        }
        // g0 stays in r, so the held half meets its other half under the same set.
        if (i + 1 == n && !final) {
            hold_rest();
            break;
        }
        // A pair; half of one (before a control byte or the end) goes out alone,
        // where the decoder finds it invalid.
        if (r.g0 == jis_reading::set::jis_x0212)
            out[o++] = 0x8F;
        // In JIS X 0208, 24h 22h goes out as A4h A2h; a JIS X 0212 pair takes three bytes with its
        // 8Fh.
        out[o++] = static_cast<byte>(b | 0x80);
        ++i;
        if (i < n && is_graphic(text[i]))
            out[o++] = static_cast<byte>(text[i++] | 0x80);
    }
    return o;
}
