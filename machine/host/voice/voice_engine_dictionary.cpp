// MeCab reads a dictionary only from a directory that holds its settings file
// (dicrc), which the engine's dictionary has none of: the dictionary is opened
// through a private directory of links to its files and a settings file of
// our own, removed again once MeCab has opened them.
#include "machine/host/voice/voice_engine_dictionary.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <vector>

#include "machine/host/voice/mecab_library.h"

namespace {

// Guards the three pointers below and the contents of the one lattice: a lookup puts its sentence
// there and reads the nodes back from it, so the lock is held until the results are copied into
// strings.
std::mutex lookup_lock;
// Kept to the end of the run once opened.
mecab_model_t* model = nullptr;
// Set together with model or not at all, so a lookup tests model alone.
mecab_t* tagger = nullptr;
mecab_lattice_t* lattice = nullptr;

// What MeCab needs in dicrc to parse at all: the feature of the sentence's
// two ends.
constexpr char settings_text[] = "bos-feature = BOS/EOS,*,*,*,*,*,*,*,*\n";

// A directory that cannot be read gives an empty list, which engine_dictionary_open takes as a
// failure.
std::vector<std::string> files_of(const std::string& directory)
{
    std::vector<std::string> names;
    DIR* dir = opendir(directory.c_str());
    if (dir == nullptr)
        return names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        // A link named dicrc would make write_settings write through it into the engine's own
        // directory.
        if (name != "." && name != ".." && name != "dicrc")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

// Unlinking takes away the links, not the files they lead to. A name that was never linked just
// fails to unlink, so this also clears up after linking that stopped halfway.
void remove_private_directory(const std::string& dir, const std::vector<std::string>& names)
{
    for (const std::string& name : names)
        unlink((dir + "/" + name).c_str());
    unlink((dir + "/dicrc").c_str());
    rmdir(dir.c_str());
}

bool write_settings(const std::string& path)
{
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr)
        return false;
    bool written = std::fputs(settings_text, file) >= 0;
    // fclose comes first so that the file is closed even after a failed write; buffered text may
    // reach the disk only here, so its result counts too.
    return std::fclose(file) == 0 && written;
}

// ASCII as the engine hands it to its dictionary: in full-width letters.
std::string full_width(const std::string& ascii)
{
    std::string wide;
    for (unsigned char c : ascii) {
        // Holds for 0x21 to 0x7E only, which callers ensure. A (0x41) becomes U+FF21, in UTF-8 the
        // three bytes EF BC A1.
        unsigned code = 0xFF01 + (c - 0x21);  // ！ .. ～
        wide.push_back(static_cast<char>(0xE0 | code >> 12));
        wide.push_back(static_cast<char>(0x80 | (code >> 6 & 0x3F)));
        wide.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
    return wide;
}

// A field of a feature (0: the part of speech, 5: the inflected form, 7: the
// reading), or "" where it has none.
std::string field_of(const char* feature, int wanted)
{
    std::string text = feature;
    size_t at = 0;
    // Steps past one comma per field: for "a,b,c" and wanted 1, at becomes 2 and end 3, giving
    // "b". Too few commas give "", as does a field of "*".
    for (int field = 0; field < wanted; ++field) {
        at = text.find(',', at);
        if (at == std::string::npos)
            return {};
        ++at;
    }
    size_t end = text.find(',', at);
    std::string value = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
    return value == "*" ? std::string() : value;
}

std::string reading_of(const char* feature)
{
    return field_of(feature, 7);
}

}  // namespace

bool engine_dictionary_open(const std::string& directory)
{
    std::lock_guard<std::mutex> hold(lookup_lock);
    // Once open, a later call succeeds whatever directory it names; after a failure model is still
    // null, so a later call tries again.
    if (model != nullptr)
        return true;
    if (!mecab().loaded)
        return false;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/velkorn-dictionary.XXXXXX";
    // mkdtemp writes the name it chose over the X's, so it needs a writable, terminated buffer.
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (mkdtemp(name.data()) == nullptr)
        return false;
    std::string dir = name.data();
    std::vector<std::string> names = files_of(directory);
    bool linked = !names.empty();
    // The first link that fails stops the linking. A link's path is resolved from where the link
    // lies, so directory has to be absolute.
    for (const std::string& file : names)
        linked = linked && symlink((directory + "/" + file).c_str(), (dir + "/" + file).c_str()) == 0;
    if (linked && write_settings(dir + "/dicrc")) {
        std::string dicdir = "--dicdir=" + dir;
        std::string rcfile = "--rcfile=" + dir + "/dicrc";
        char program[] = "velkorn";
        char* argv[] = {program, dicdir.data(), rcfile.data(), nullptr};
        model = mecab().model_new(3, argv);
        if (model != nullptr) {
            tagger = mecab().model_new_tagger(model);
            lattice = mecab().model_new_lattice(model);
            // All three or none: a model without its tagger or lattice would pass the lookups'
            // test and have them use a null pointer.
            if (tagger == nullptr || lattice == nullptr) {
                if (tagger != nullptr)
                    mecab().destroy(tagger);
                if (lattice != nullptr)
                    mecab().lattice_destroy(lattice);
                mecab().model_destroy(model);
                tagger = nullptr;
                lattice = nullptr;
                model = nullptr;
            }
        }
    }
    remove_private_directory(dir, names);
    return model != nullptr;
}

std::string engine_dictionary_reading(const std::string& word)
{
    std::lock_guard<std::mutex> hold(lookup_lock);
    if (model == nullptr || word.empty())
        return {};
    for (unsigned char c : word)
        if (c <= 0x20 || c >= 0x7F)
            return {};
    std::string wide = full_width(word);
    mecab().lattice_set_sentence(lattice, wide.c_str());
    if (mecab().parse_lattice(tagger, lattice) == 0)
        return {};
    const mecab_node_t* node = mecab().lattice_get_bos_node(lattice)->next;
    // An unknown word's guessed node has another stat and is refused. The length must cover the
    // whole word: non is 9 bytes in full width, so a first piece n of 3 bytes gives "".
    if (node == nullptr || node->stat != MECAB_NOR_NODE || node->length != wide.size())
        return {};
    if (node->next == nullptr || node->next->stat != MECAB_EOS_NODE)
        return {};
    return reading_of(node->feature);
}

std::vector<dictionary_word> engine_dictionary_words(const std::string& text)
{
    std::vector<dictionary_word> words;
    // The text as the engine hands it on, and where each of its bytes came from.
    std::string wide;
    // One entry per byte of wide: for "aあ" it is 0,0,0,1,2,3 and, with the end added below, 4. The
    // node あ spans bytes 3 to 6 of wide, hence from 1 and length 3.
    std::vector<size_t> origin;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::string piece = c > 0x20 && c < 0x7F ? full_width(std::string(1, static_cast<char>(c)))
                                                 : std::string(1, static_cast<char>(c));
        wide += piece;
        origin.insert(origin.end(), piece.size(), i);
    }
    // A word that ends the text has its end at wide.size(), which needs an entry as well.
    origin.push_back(text.size());
    std::lock_guard<std::mutex> hold(lookup_lock);
    if (!model || text.empty())
        return words;
    mecab().lattice_set_sentence(lattice, wide.c_str());
    if (mecab().parse_lattice(tagger, lattice) == 0)
        return words;
    const char* sentence = mecab().lattice_get_sentence(lattice);
    for (const mecab_node_t* node = mecab().lattice_get_bos_node(lattice)->next; node != nullptr; node = node->next) {
        if (node->stat == MECAB_EOS_NODE)
            break;
        // surface points into the sentence and is not terminated at the word's end, so the word is
        // taken by offset and length.
        size_t begin = static_cast<size_t>(node->surface - sentence);
        size_t end = begin + node->length;
        if (end > wide.size())
            break;
        dictionary_word word;
        word.from = origin[begin];
        word.length = origin[end] - word.from;
        word.part = field_of(node->feature, 0);
        word.detail = field_of(node->feature, 1);
        word.form = field_of(node->feature, 5);
        word.reading = field_of(node->feature, 7);
        words.push_back(std::move(word));
    }
    return words;
}
