// The rules file is a Scheme list: for each letter, a tree whose inner nodes
// are ((feature is value) yes no) and whose leaves are
// (((phone probability) ... best)). A feature names a letter before or after
// the one being said (p.name, n.n.name); the word is bounded by # on either
// side, and past that every letter is 0.
#include "machine/host/voice/voice_letter_to_sound.h"

#include <fstream>
#include <mutex>
#include <sstream>

namespace {

// Turns a written word into phones by walking one decision tree for each of its letters. Loading
// parses the rules text recursively into one flat vector, where nodes refer to each other by
// index, and keeps the root of each letter's tree. A lookup lower-cases the word, goes from each
// letter's root to a leaf by comparing the letters around it, and splits the leaf into phones.
// Both work on the same nodes, roots and loaded flag under one mutex, and a lookup gives nothing
// until a load has succeeded.
struct tree_node {
    int offset = 0;       // of the letter asked about; 0 for a leaf
    char value = 0;       // what it is asked to be
    int yes = -1, no = -1;
    std::string phones;   // a leaf's best phone ("" says nothing; k-s says two)
};

std::mutex rules_lock;
std::vector<tree_node> nodes;
// Indexes into nodes, for a to z. They count only while loaded is true: a failed load can leave -1
// here, or an index into the emptied vector.
int root_of[26];
bool loaded = false;

struct reader {
    const std::string& text;
    size_t at = 0;

    void skip_space()
    {
        while (at < text.size()) {
            if (text[at] == ';') {
                while (at < text.size() && text[at] != '\n')
                    ++at;
            } else if (text[at] == ' ' || text[at] == '\n' || text[at] == '\t' || text[at] == '\r') {
                ++at;
            } else {
                return;
            }
        }
    }
    // Passes blanks and comments even when c does not follow, but c itself only on a match, so a
    // caller may go on to try something else.
    bool take(char c)
    {
        skip_space();
        if (at < text.size() && text[at] == c) {
            ++at;
            return true;
        }
        return false;
    }
    std::string atom()
    {
        skip_space();
        size_t from = at;
        while (at < text.size() && text[at] != '(' && text[at] != ')' && text[at] != ' ' && text[at] != '\n'
               && text[at] != '\t' && text[at] != '\r')
            ++at;
        return text.substr(from, at - from);
    }
    // Passes one list with all it nests, or a single atom. False when the text ends before the
    // brackets balance.
    bool skip_list()
    {
        if (!take('('))
            return !atom().empty();
        int depth = 1;
        while (at < text.size() && depth > 0) {
            if (text[at] == '(')
                ++depth;
            else if (text[at] == ')')
                --depth;
            ++at;
        }
        return depth == 0;
    }
};

// p.p.name is -2, n.name is +1.
int offset_of(const std::string& feature)
{
    int offset = 0;
    size_t at = 0;
    // For n.n.name, two rounds add 1 each and leave at on "name", giving 2. Any other ending gives
    // 0, which read_tree refuses.
    while (at + 1 < feature.size() && feature[at + 1] == '.') {
        offset += feature[at] == 'n' ? 1 : feature[at] == 'p' ? -1 : 0;
        at += 2;
    }
    return feature.compare(at, std::string::npos, "name") == 0 ? offset : 0;
}

// One tree, its opening bracket already taken; the index of its node, or -1.
int read_tree(reader& r)
{
    r.skip_space();
    // With the tree's own bracket gone, a question goes on with one bracket and a leaf with two.
    if (r.at + 1 < r.text.size() && r.text[r.at] == '(' && r.text[r.at + 1] != '(') {
        // A question: (feature is value), then the two subtrees.
        r.take('(');
        std::string feature = r.atom();
        std::string is = r.atom();
        std::string value = r.atom();
        if (!r.take(')') || is != "is" || value.size() != 1)
            return -1;
        tree_node node;
        node.offset = offset_of(feature);
        node.value = value[0];
        // An offset of 0 marks a leaf, so a question that came out as 0 would end the walk early.
        if (node.offset == 0 || !r.take('('))
            return -1;
        int yes = read_tree(r);
        if (yes < 0 || !r.take('('))
            return -1;
        int no = read_tree(r);
        if (no < 0 || !r.take(')'))
            return -1;
        node.yes = yes;
        node.no = no;
        // Pushed after both subtrees, so a child's index is always below its parent's and a walk
        // down must end.
        nodes.push_back(node);
        return static_cast<int>(nodes.size()) - 1;
    }
    // A leaf: ((phone probability) ... best).
    if (!r.take('('))
        return -1;
    std::string best;
    while (true) {
        r.skip_space();
        if (r.at >= r.text.size())
            return -1;
        if (r.text[r.at] == ')')
            break;
        if (r.text[r.at] == '(') {
            if (!r.skip_list())
                return -1;
        } else {
            // Each atom replaces the one before, so the last in the list, the best phone, stays.
            best = r.atom();
        }
    }
    r.take(')');
    // The first bracket closed the leaf's list; this one closes the tree, whose opening the caller
    // took.
    if (!r.take(')'))
        return -1;
    tree_node leaf;
    leaf.phones = best == "_epsilon_" ? std::string() : best;
    nodes.push_back(leaf);
    return static_cast<int>(nodes.size()) - 1;
}

bool read_rules(const std::string& text)
{
    reader r{text};
    size_t start = text.find("'(");
    if (start == std::string::npos)
        return false;
    r.at = start + 2;
    for (int& root : root_of)
        root = -1;
    while (r.take('(')) {
        std::string letter = r.atom();
        if (!r.take('('))
            return false;
        int root = read_tree(r);
        if (root < 0 || !r.take(')'))
            return false;
        if (letter.size() == 1 && letter[0] >= 'a' && letter[0] <= 'z')
            root_of[letter[0] - 'a'] = root;
    }
    // Every letter needs a tree, since a lookup uses its root unchecked.
    for (int root : root_of)
        if (root < 0)
            return false;
    return true;
}

// For cat, -1 and 3 give #, while -2 and 4 give 0.
char letter_at(const std::string& word, int at)
{
    if (at == -1 || at == static_cast<int>(word.size()))
        return '#';
    if (at < -1 || at > static_cast<int>(word.size()))
        return '0';
    return word[static_cast<size_t>(at)];
}

}  // namespace

bool letter_to_sound_load(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    if (file)
        text << file.rdbuf();
    // Taken only after the file is read, so lookups wait for the parsing but not for the disk.
    std::lock_guard<std::mutex> hold(rules_lock);
    nodes.clear();
    loaded = file && read_rules(text.str());
    if (!loaded)
        nodes.clear();
    return loaded;
}

std::vector<std::string> letter_to_sound(const std::string& written)
{
    std::vector<std::string> phones;
    std::string word;
    for (char c : written) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        // One other byte, such as a digit or a hyphen, refuses the whole word.
        if (c < 'a' || c > 'z')
            return {};
        word.push_back(c);
    }
    std::lock_guard<std::mutex> hold(rules_lock);
    if (!loaded)
        return {};
    for (int i = 0; i < static_cast<int>(word.size()); ++i) {
        int n = root_of[word[static_cast<size_t>(i)] - 'a'];
        while (nodes[static_cast<size_t>(n)].offset != 0) {
            const tree_node& q = nodes[static_cast<size_t>(n)];
            n = letter_at(word, i + q.offset) == q.value ? q.yes : q.no;
        }
        std::string said = nodes[static_cast<size_t>(n)].phones;
        size_t from = 0;
        // k-s gives k, then s from index 2. An empty leaf adds nothing, so a silent letter leaves
        // no trace.
        while (!said.empty() && from <= said.size()) {
            size_t dash = said.find('-', from);
            std::string phone = said.substr(from, dash == std::string::npos ? std::string::npos : dash - from);
            if (!phone.empty())
                phones.push_back(phone);
            if (dash == std::string::npos)
                break;
            from = dash + 1;
        }
    }
    return phones;
}
