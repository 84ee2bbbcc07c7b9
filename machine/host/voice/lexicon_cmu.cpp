// Reading the CMU pronouncing dictionary's Scheme lines. The variants of a
// word stand on lines one after the other, so the choice among them needs
// only the word at hand.
#include "machine/host/voice/lexicon_cmu.h"

#include <cctype>
#include <fstream>

const char* const cmu_dictionary_path = "/usr/share/festival/dicts/cmu/cmudict-0.4.out";

namespace {

// How much a part of speech is the one meant; the lowest is taken.
int rank_of(const std::string& part_of_speech)
{
    static const char* const order[] = {"n", "nil", "j", "v"};
    for (int k = 0; k < 4; ++k)
        if (part_of_speech == order[k])
            return k;
    return 4;
}

// One line's word, part of speech and sound; false when it is no entry.
bool parse_line(const std::string& line, std::string& word, std::string& part_of_speech,
                std::vector<phoneme>& sound)
{
    size_t open = line.find("(\"");
    size_t close = open == std::string::npos ? open : line.find('"', open + 2);
    if (close == std::string::npos)
        return false;
    word = line.substr(open + 2, close - open - 2);
    size_t at = close + 1;
    while (at < line.size() && line[at] == ' ')
        ++at;
    size_t end = line.find(' ', at);
    if (end == std::string::npos)
        return false;
    part_of_speech = line.substr(at, end - at);
    sound.clear();
    // The syllables: ((ph ph ...) stress); a stress digit follows its group.
    size_t group_start = 0;
    for (size_t k = end; k < line.size(); ++k) {
        char ch = line[k];
        if (ch == '(') {
            group_start = sound.size();
        } else if (std::isalpha(static_cast<unsigned char>(ch))) {
            size_t from = k;
            while (k + 1 < line.size() && std::isalpha(static_cast<unsigned char>(line[k + 1])))
                ++k;
            sound.push_back({line.substr(from, k + 1 - from), -1});
        } else if (std::isdigit(static_cast<unsigned char>(ch))) {
            for (size_t g = group_start; g < sound.size(); ++g)
                if (is_vowel_phoneme(sound[g].name))
                    sound[g].stress = ch - '0';
        }
    }
    return !sound.empty();
}

bool is_plain_word(const std::string& word)
{
    if (word.empty())
        return false;
    for (char ch : word)
        if (ch < 'a' || ch > 'z')
            return false;
    return true;
}

}  // namespace

bool read_cmu(const std::string& path,
              const std::function<void(const std::string& word, const std::vector<phoneme>& sound)>& each)
{
    std::ifstream in(path);
    if (!in)
        return false;
    std::string line, word, part_of_speech, held_word;
    std::vector<phoneme> sound, held_sound;
    int held_rank = 0;
    while (std::getline(in, line)) {
        if (!parse_line(line, word, part_of_speech, sound) || !is_plain_word(word))
            continue;
        int rank = rank_of(part_of_speech);
        if (word == held_word) {
            if (rank < held_rank) {
                held_rank = rank;
                held_sound = sound;
            }
            continue;
        }
        if (!held_word.empty())
            each(held_word, held_sound);
        held_word = word;
        held_sound = sound;
        held_rank = rank;
    }
    if (!held_word.empty())
        each(held_word, held_sound);
    return !in.bad();
}
