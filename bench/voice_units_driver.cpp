// Feeds a text (code page 932) through the voice's splitter as the display
// shows it, and tells for each pair of lines with words that follow each other
// what the splitter made of the line end between them. One line a pair, its
// fields apart by 1Fh (the lines hold tabs):
//
//   first line's number, second's, cut (1: a piece ended there), the rest
//   there (none, stop, comma, phrase, cut, paragraph), blank (1: the unit has
//   a blank where the lines meet), inside_word (1: MeCab reads the two lines'
//   meeting characters as one word), the two lines (UTF-8)
//
// bench/voice_units.sh judges these. The dictionary is Open JTalk's own (the
// voice reads by it), in a directory the script prepares for MeCab.
//
//   voice_units_driver text.txt mecab_dictionary_directory
#include <mecab.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "machine/common/sjis.h"
#include "machine/host/voice/voice_engine.h"
#include "machine/host/voice/voice_text.h"

namespace {

struct source_character {
    size_t line;
    std::string bytes;
};

// The characters of s, each one or two bytes.
std::vector<std::string> characters_of(const std::string& s)
{
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = sjis_lead(static_cast<unsigned char>(s[i])) && i + 1 < s.size() ? 2 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool is_blank(const std::string& c)
{
    return c == " " || c == "\t" || c == "\r" || c == "\x81\x40";
}

// Kana or kanji: a character a Japanese word is made of.
bool is_japanese_word(const std::string& c)
{
    if (c.size() != 2)
        return false;
    unsigned code = static_cast<unsigned char>(c[0]) << 8 | static_cast<unsigned char>(c[1]);
    return (code >= 0x829F && code <= 0x82F1) || (code >= 0x8340 && code <= 0x8396) || code == 0x815B
        || (code >= 0x889F && code <= 0xEAA4);
}

// Whether MeCab reads the last characters of one line and the first of the next
// as one word: no word boundary where they meet.
bool inside_word(MeCab::Tagger& tagger, const std::string& tail, const std::string& head)
{
    std::string before = utf8_of_cp932(tail);
    std::string text = before + utf8_of_cp932(head);
    size_t at = 0;
    for (const MeCab::Node* n = tagger.parseToNode(text.c_str()); n != nullptr; n = n->next) {
        if (n->stat == MECAB_BOS_NODE || n->stat == MECAB_EOS_NODE)
            continue;
        at = static_cast<size_t>(n->surface - text.c_str());
        if (at == before.size())
            return false;
        if (at > before.size())
            return true;
    }
    return false;
}

const char* rest_name(const voice_piece& p, bool paragraph_follows)
{
    if (paragraph_follows)
        return "paragraph";
    switch (p.end) {
    case sentence_end::stop:
        return "stop";
    case sentence_end::comma:
        return "comma";
    case sentence_end::phrase:
        return "phrase";
    case sentence_end::cut:
        return "cut";
    }
    return "none";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: voice_units_driver text.txt mecab_dictionary_directory\n");
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    std::vector<std::string> lines;
    for (std::string line; std::getline(content, line);)
        lines.push_back(line);

    voice_splitter splitter;
    splitter.from_quiet = false;
    std::vector<voice_piece> pieces;
    std::vector<source_character> source;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string shown = lines[i] + "\r\n";
        for (char c : shown)
            splitter_feed(splitter, static_cast<unsigned char>(c), pieces);
        for (const std::string& c : characters_of(lines[i]))
            if (!is_blank(c))
                source.push_back({i, c});
    }
    splitter_flush(splitter, pieces);

    // Each character said found in the text: a piece where its first
    // characters stand together (what the splitter leaves out, a bullet or a
    // border, is before them), the rest of it in order after them.
    const size_t none = static_cast<size_t>(-1);
    const size_t window = 2000;
    std::vector<size_t> piece_of(source.size(), none);
    std::vector<bool> blank_after(source.size(), false);
    std::vector<size_t> paragraph_after_piece(pieces.size(), 0);
    size_t next = 0;
    for (size_t p = 0; p < pieces.size(); ++p) {
        if (pieces[p].paragraph_pause) {
            if (p > 0)
                paragraph_after_piece[p - 1] = 1;
            continue;
        }
        std::vector<std::string> said;
        std::vector<bool> blank_before;
        bool blank = false;
        for (const std::string& c : characters_of(pieces[p].text)) {
            if (c == " ") {
                blank = true;
                continue;
            }
            said.push_back(c);
            blank_before.push_back(blank);
            blank = false;
        }
        size_t k = std::min<size_t>(4, said.size());
        for (size_t q = next; q + k <= source.size() && q < next + window; ++q) {
            size_t n = 0;
            while (n < k && source[q + n].bytes == said[n])
                ++n;
            if (n == k) {
                next = q;
                break;
            }
        }
        size_t last = none;
        for (size_t i = 0; i < said.size(); ++i) {
            size_t found = next;
            while (found < source.size() && found < next + window && source[found].bytes != said[i])
                ++found;
            if (found >= source.size() || found >= next + window)
                continue;  // not in the text near here
            if (last != none && blank_before[i])
                blank_after[last] = true;
            piece_of[found] = p;
            last = found;
            next = found + 1;
        }
    }
    // A paragraph's pause may come after empty pieces: it belongs to the last piece with words.
    for (size_t p = pieces.size(); p-- > 1;)
        if (pieces[p].paragraph_pause && pieces[p - 1].paragraph_pause)
            paragraph_after_piece[p - 1] = 0;

    MeCab::Tagger* tagger = MeCab::createTagger((std::string("-r /dev/null -d ") + argv[2]).c_str());
    if (tagger == nullptr) {
        std::fprintf(stderr, "MeCab cannot read the dictionary in %s\n", argv[2]);
        return 1;
    }
    // The last and first said characters of each line.
    std::vector<size_t> first_of(lines.size(), none);
    std::vector<size_t> last_of(lines.size(), none);
    for (size_t k = 0; k < source.size(); ++k) {
        if (piece_of[k] == none)
            continue;
        size_t l = source[k].line;
        if (first_of[l] == none)
            first_of[l] = k;
        last_of[l] = k;
    }
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        if (last_of[i] == none || first_of[i + 1] == none)
            continue;  // an empty line, or one with nothing said, is between
        size_t a = last_of[i];
        size_t b = first_of[i + 1];
        bool cut = piece_of[a] != piece_of[b];
        std::string rest = "none";
        if (cut) {
            bool paragraph = false;
            for (size_t p = piece_of[a]; p < piece_of[b]; ++p)
                paragraph = paragraph || pieces[p].paragraph_pause || paragraph_after_piece[p] != 0;
            rest = rest_name(pieces[piece_of[a]], paragraph);
        }
        std::string tail;
        std::string head;
        for (size_t k = a >= 4 ? a - 4 : 0; k <= a; ++k)
            tail += source[k].bytes;
        for (size_t k = b; k < b + 5 && k < source.size() && source[k].line == i + 1; ++k)
            head += source[k].bytes;
        bool japanese = is_japanese_word(source[a].bytes) && is_japanese_word(source[b].bytes);
        bool word = japanese && inside_word(*tagger, tail, head);
        std::printf("%zu\x1f%zu\x1f%d\x1f%s\x1f%d\x1f%d\x1f%s\x1f%s\n", i + 1, i + 2, cut ? 1 : 0, rest.c_str(),
                    blank_after[a] ? 1 : 0, word ? 1 : 0, utf8_of_cp932(lines[i]).c_str(), utf8_of_cp932(lines[i + 1]).c_str());
    }
    delete tagger;
    return 0;
}
