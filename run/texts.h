// The fixed texts of run control, as the Shift-JIS bytes the console shows.
#pragma once

// " 時間指定で一時停止&段落でトーン VELKORN" and a line end
inline constexpr char banner_text[] =
    " \x8E\x9E\x8A\xD4\x8Ew\x92\xE8\x82\xC5\x88\xEA\x8E\x9E\x92\xE2\x8E~&\x92i\x97\x8E\x82\xC5"
    "\x83g\x81[\x83\x93 VELKORN\r\n";

// Hidden notice, spoken but not seen: " %dﾌﾝｺﾞﾄﾆﾖﾐｱｹﾞｦﾃｲｼｼﾏｽ ﾘﾀｰﾝｷｰﾃﾞｼﾞｯｺｰ
// ｴｽｹｰﾌﾟｷｰﾃﾞﾁｭｳﾀﾞﾝ" in the secret attribute with the cursor hidden.
inline constexpr char notice_text[] =
    "\x1B[16m\x1B[>5h %d\xCC\xDD\xBA\xDE\xC4\xC6\xD6\xD0\xB1\xB9\xDE\xA6\xC3\xB2\xBC\xBC\xCF\xBD "
    "\xD8\xC0\xB0\xDD\xB7\xB0\xC3\xDE\xBC\xDE\xAF\xBA\xB0 "
    "\xB4\xBD\xB9\xB0\xCC\xDF\xB7\xB0\xC3\xDE\xC1\xAD\xB3\xC0\xDE\xDD\x1B[>5l\x1B[m";

// "  リターンキーでスタート" and a carriage return
inline constexpr char start_prompt_text[] =
    "  \x83\x8A\x83^\x81[\x83\x93\x83L\x81[\x82\xC5\x83X\x83^\x81[\x83g\r";

// "  時間(分) 段落形態文字列(省略可) ファイル名を指定して下さい。"
inline constexpr char usage_text_1[] =
    "  \x8E\x9E\x8A\xD4(\x95\xAA) \x92i\x97\x8E\x8C`\x91\xD4\x95\xB6\x8E\x9A\x97\xF1"
    "(\x8F\xC8\x97\xAA\x89\xC2) \x83t\x83@\x83" "C\x83\x8B\x96\xBC\x82\xF0\x8Ew\x92\xE8"
    "\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B\n";

// "  (例)  A>VELKORN 15T "/D。^　" FILE.TXT (リターン)  ^ は改行を意味します。"
inline constexpr char usage_text_2[] =
    "  (\x97\xE1)  A>VELKORN 15T \"/D\x81" "B^\x81@\" FILE.TXT (\x83\x8A\x83^\x81[\x83\x93)  "
    "^ \x82\xCD\x89\xFC\x8Ds\x82\xF0\x88\xD3\x96\xA1\x82\xB5\x82\xDC\x82\xB7\x81" "B\n";

// "  時間数値指定に謝りがあります。正しい数値を入力して下さい。  １～９９９"
inline constexpr char minutes_error_text[] =
    "  \x8E\x9E\x8A\xD4\x90\x94\x92l\x8Ew\x92\xE8\x82\xC9\x8E\xD3\x82\xE8\x82\xAA\x82\xA0"
    "\x82\xE8\x82\xDC\x82\xB7\x81" "B\x90\xB3\x82\xB5\x82\xA2\x90\x94\x92l\x82\xF0\x93\xFC"
    "\x97\xCD\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B  \x82P\x81`\x82X\x82X\x82X\n";

// "  オプション２に、ファイル名か段落形態文字列を指定して下さい。"
inline constexpr char option_2_error_text[] =
    "  \x83I\x83v\x83V\x83\x87\x83\x93\x82Q\x82\xC9\x81" "A\x83t\x83@\x83" "C\x83\x8B\x96\xBC"
    "\x82\xA9\x92i\x97\x8E\x8C`\x91\xD4\x95\xB6\x8E\x9A\x97\xF1\x82\xF0\x8Ew\x92\xE8\x82\xB5"
    "\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B\n";

// "  オプション３に、ファイル名を指定して下さい。"
inline constexpr char option_3_error_text[] =
    "  \x83I\x83v\x83V\x83\x87\x83\x93\x82R\x82\xC9\x81" "A\x83t\x83@\x83" "C\x83\x8B\x96\xBC"
    "\x82\xF0\x8Ew\x92\xE8\x82\xB5\x82\xC4\x89\xBA\x82\xB3\x82\xA2\x81" "B\n";

// "  ファイルがありません "
inline constexpr char file_error_text[] =
    "  \x83t\x83@\x83" "C\x83\x8B\x82\xAA\x82\xA0\x82\xE8\x82\xDC\x82\xB9\x82\xF1 \n";

// "        ファイルは  %s" and a line end
inline constexpr char file_header_text[] = "        \x83t\x83@\x83" "C\x83\x8B\x82\xCD  %s\r\n";

// "  指定の %d分が経過しました  スペースキーを押すと音が止まります"
inline constexpr char time_up_announcement_text[] =
    "  \x8Ew\x92\xE8\x82\xCC %d\x95\xAA\x82\xAA\x8Co\x89\xDF\x82\xB5\x82\xDC\x82\xB5\x82\xBD  "
    "\x83X\x83y\x81[\x83X\x83L\x81[\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x89\xB9\x82\xAA\x8E~\x82\xDC"
    "\x82\xE8\x82\xDC\x82\xB7\r";

// " 指定の %d分が経過しました  スペースキーを押すとつづきをタイプします (END = ESC)"
inline constexpr char continue_prompt_text[] =
    " \x8Ew\x92\xE8\x82\xCC %d\x95\xAA\x82\xAA\x8Co\x89\xDF\x82\xB5\x82\xDC\x82\xB5\x82\xBD  "
    "\x83X\x83y\x81[\x83X\x83L\x81[\x82\xF0\x89\x9F\x82\xB7\x82\xC6\x82\xC2\x82\xC3\x82\xAB\x82\xF0"
    "\x83^\x83" "C\x83v\x82\xB5\x82\xDC\x82\xB7 (END = ESC)\r";

// "  %d 行目 " in cyan over an erased line, then back to the line start.
inline constexpr char line_number_text[] = "\x1B[0K\x1B[22m  %d \x8Ds\x96\xDA \r\x1B[m";

inline constexpr char erase_to_line_end[] = "\x1B[0K";
inline constexpr char restore_console[] = "\x1B[>5l\x1B[>1l";  // cursor and function-key line on
inline constexpr char blank_and_back[] = " \x1B[1D";
inline constexpr char bell[] = "\a";

// Command lines whose only effect is the time the command processor takes.
inline constexpr char time_up_command[] = "echo abcdefg>nul";
inline constexpr char paragraph_command[] = "echo abcde>nul";

// Key codes.
inline constexpr int key_escape = 0x1B;
inline constexpr int key_ctrl_z = 0x1A;
inline constexpr int key_space = 0x20;

// Text colours of the direct console.
inline constexpr int colour_red = 4;
inline constexpr int colour_yellow = 6;
inline constexpr int colour_white = 7;

// Beeper.
inline constexpr int reset_pitch_hz = 2000;
inline constexpr int error_beep_low_hz = 1200;
inline constexpr int error_beep_high_hz = 1300;
inline constexpr int error_beep_step_ms = 30;
inline constexpr int error_beep_pairs = 5;

struct melody_note {
    int hz;
    int ms;
};
// The alarm's two phrases; each ends with the beeper off and a rest.
inline constexpr melody_note rising_phrase[] = {{880, 250}, {1175, 250}, {1480, 250}, {1760, 500}};
inline constexpr melody_note falling_phrase[] = {{1760, 250}, {1480, 250}, {1175, 250}, {880, 500}};
inline constexpr int phrase_rest_ms = 250;

// The settle time after a command line, before the blank and back: five waits
// of 100 ms.
inline constexpr int settle_waits = 5;
inline constexpr int settle_wait_ms = 100;
