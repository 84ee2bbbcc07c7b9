// The lines the engine is given for a text (code page 932, as the display
// shows it): the text cut into pieces as reading aloud cuts it, and each
// piece as the voice hands it to the engine, one line each (UTF-8; a piece
// the engine gets in several lines, or none, as it gets it), with the piece as
// written after a tab.
//
//   voice_lines TEXT.sjis
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/host/voice/voice_breath_groups.h"
#include "machine/host/voice/voice_engine.h"
#include "machine/host/voice/voice_lexicon.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_text.h"
#include "machine/host/voice/voice_words.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: voice_lines TEXT.sjis\n");
        return 2;
    }
    voice_words_start(default_dictionary);
    lexicon_wait_ready(60'000);
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    voice_splitter splitter;
    splitter.from_quiet = false;
    std::vector<voice_piece> pieces;
    for (std::string line; std::getline(content, line);) {
        line += "\r\n";
        for (char c : line)
            splitter_feed(splitter, static_cast<unsigned char>(c), pieces);
    }
    splitter_flush(splitter, pieces);
    for (const voice_piece& p : pieces)
        if (!p.paragraph_pause)
            for (const std::string& line : engine_lines(spoken_text(utf8_of_cp932(p.text))))
                std::cout << line << '\t' << utf8_of_cp932(p.text) << '\n';
    return 0;
}
