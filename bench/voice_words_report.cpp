// What the voice makes of the Latin words and addresses of real texts (UTF-8):
// for each text, how many Latin word occurrences are said as words or spelled
// as the initialisms they are, and how many are spelled though they are no
// initialism; then, for bench/voice_words.sh to have the engine say them, the
// addresses (URLs, paths, e-mail addresses) and a sample of lines, each as
// written and as the engine is now given it.
//
//   voice_words_report ADDRESSES SAMPLE_LINES SAMPLE_EVERY TEXT...
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "machine/host/voice/voice_latin_reading.h"
#include "machine/host/voice/voice_settings.h"
#include "machine/host/voice/voice_words.h"

namespace {

std::string whole_file(const char* path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

const char* address_kind(const std::string& run)
{
    static const std::regex url(R"(^[A-Za-z][A-Za-z0-9+.-]*://.+|^www\..+)");
    static const std::regex mail(R"(^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}$)");
    static const std::regex path(R"(^~?/[A-Za-z0-9._~-]+(/[A-Za-z0-9._~-]*)*$)");
    if (std::regex_match(run, url))
        return "url";
    if (std::regex_match(run, mail))
        return "mail";
    if (std::regex_match(run, path))
        return "path";
    return nullptr;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) {
        std::cerr << "usage: voice_words_report ADDRESSES SAMPLE_LINES SAMPLE_EVERY TEXT...\n";
        return 2;
    }
    voice_words_start(default_dictionary);
    std::ofstream addresses(argv[1]);
    std::ofstream sample(argv[2]);
    int every = std::max(1, std::stoi(argv[3]));
    static const std::regex word(R"([A-Za-z]{2,})");
    static const std::regex run(R"([!-~]+)");
    int line_number = 0;
    for (int t = 4; t < argc; ++t) {
        std::string text = whole_file(argv[t]);
        long words = 0, as_words = 0, initialisms = 0;
        std::map<std::string, long> spelled;
        std::map<std::string, std::string> reading_of;
        for (std::sregex_iterator w(text.begin(), text.end(), word), end; w != end; ++w) {
            std::string found = w->str();
            auto known = reading_of.find(found);
            if (known == reading_of.end())
                known = reading_of.emplace(found, latin_name_reading(found)).first;
            ++words;
            if (known->second != letters_spelled(found))
                ++as_words;
            else if (is_initialism(found))
                ++initialisms;
            else
                ++spelled[found];
        }
        std::vector<std::pair<long, std::string>> worst;
        for (const auto& [w, n] : spelled)
            worst.emplace_back(-n, w);
        std::sort(worst.begin(), worst.end());
        std::cout << argv[t] << ": " << words << " Latin word occurrences: " << as_words << " said as words, "
                  << initialisms << " spelled as initialisms, " << words - as_words - initialisms
                  << " spelled though no initialism; good " << (words ? 100.0 * (as_words + initialisms) / words : 0)
                  << " %\n  most frequent spelled:";
        for (size_t i = 0; i < worst.size() && i < 15; ++i)
            std::cout << ' ' << worst[i].second << " (" << -worst[i].first << ")";
        std::cout << '\n';
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line)) {
            bool has_latin = false;
            for (std::sregex_iterator r(line.begin(), line.end(), run), end; r != end; ++r) {
                std::string found = r->str();
                while (!found.empty() && std::string(".,;:)]}>\"'").find(found.back()) != std::string::npos)
                    found.pop_back();
                if (const char* kind = address_kind(found))
                    addresses << kind << '\t' << found << '\t' << spoken_text(found) << '\n';
                has_latin = true;
            }
            if (has_latin && ++line_number % every == 0)
                sample << line << '\t' << spoken_text(line) << '\n';
        }
    }
    return 0;
}
