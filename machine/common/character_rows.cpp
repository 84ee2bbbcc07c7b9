// Code page 932 writes some characters twice: in the IBM rows FAh-FCh, as
// Windows does, and in the NEC-selected IBM rows EDh-EEh or the NEC row 87h, as
// the PC-98 does (髙 is FBFCh and EEE0h). The PC-98's code is the one form.
#include <unordered_map>
#include <vector>

#include "machine/common/code_conversion.h"
#include "machine/machine.h"

namespace {

// For FA40h-FC4Bh: the PC-98's code of the same character, or 0.
const std::vector<uint16_t>& pc98_forms_of_ibm_rows()
{
    static const std::vector<uint16_t> forms = [] {
        std::vector<uint16_t> table(3 * 256);
        cp932_decoder decoder = open_cp932_decoder();
        auto decode = [&](int code) -> char32_t {
            byte pair[2] = {static_cast<byte>(code >> 8), static_cast<byte>(code & 0xFF)};
            return cp932_character(decoder, pair, 2);
        };
        std::unordered_map<char32_t, uint16_t> pc98_code;
        for (int lead : {0x81, 0x82, 0x83, 0x84, 0x87, 0xED, 0xEE})
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                if (char32_t c = decode(lead << 8 | trail); c != 0)
                    pc98_code.emplace(c, static_cast<uint16_t>(lead << 8 | trail));
        for (int lead = 0xFA; lead <= 0xFC; ++lead)
            for (int trail = 0x40; trail <= 0xFC; ++trail)
                if (auto found = pc98_code.find(decode(lead << 8 | trail)); found != pc98_code.end())
                    table[(lead - 0xFA) * 256 + trail] = found->second;
        close_cp932_decoder(decoder);
        return table;
    }();
    return forms;
}

}  // namespace

uint16_t pc98_character_code(byte lead, byte trail)
{
    uint16_t code = static_cast<uint16_t>(lead << 8 | trail);
    if (lead < 0xFA || lead > 0xFC)
        return code;
    uint16_t form = pc98_forms_of_ibm_rows()[(lead - 0xFA) * 256 + trail];
    return form != 0 ? form : code;
}
