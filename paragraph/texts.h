// The fixed bytes of paragraph signalling.
#pragma once

#include <cstdint>

// The voice set: "s2", "m1", then "bu" and 46 times "*u".
inline constexpr char voice_speed_command[] = "s2";
inline constexpr char voice_mode_command[] = "m1";
inline constexpr char voice_text_head[] = "bu";
inline constexpr char voice_text_unit[] = "*u";
inline constexpr int voice_text_units = 46;
// The plain set: this text four times.
inline constexpr char plain_command[] = "0001";
inline constexpr int plain_command_count = 4;

// Frame bytes.
inline constexpr unsigned char frame_start = 0x02;
inline constexpr unsigned char frame_end = 0x03;
inline constexpr unsigned char lead_number = 0x84;
inline constexpr unsigned char lead_text = 0x81;

// Ports and status bits.
inline constexpr uint16_t port_7fd8_address = 0x7FD8;
inline constexpr uint16_t port_3d8_data = 0x3D8;
inline constexpr uint16_t port_3da_status = 0x3DA;
inline constexpr unsigned char probe_mask = 0x7E;
inline constexpr unsigned char probe_answer = 0x3E;
inline constexpr unsigned char port_7fd8_busy = 0x80;
inline constexpr unsigned char port_3da_busy = 0x01;
inline constexpr int printer_bios_interrupt = 0x1A;
inline constexpr uint16_t printer_output_function = 0x1100;  // AH = 11h
