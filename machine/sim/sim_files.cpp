// The simulated drive: a real directory for each test, with MS-DOS names (any
// case, backslashes between directories) mapped onto it.
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "machine/common/sjis.h"
#include "machine/common/text_file.h"
#include "machine/sim/sim_state.h"

namespace {

// Removes the directory of the last test when the test program ends.
struct drive {
    // Host path of the directory in use; empty until the first sim_reset, which the destructor has
    // to allow for. After a reset with a fixed folder it equals fixed.
    std::string root;
    std::string fixed;  // the folder named by sim_use_drive_folder, if any
    ~drive()
    {
        if (!root.empty()) {
            // The error_code form is used so that a failed removal does not throw out of a
            // destructor.
            std::error_code ignored;
            std::filesystem::remove_all(root, ignored);
        }
    }
};
drive current;

// sim_search looks its paths up here as plain strings, so both sides must join directory and name
// with a single "/" and use the case the host holds.
std::vector<std::string> created;  // host paths of the files made, in order
std::vector<sim_open> opens;

bool same_name(std::string_view a, std::string_view b)
{
    return sim_dos_upper(a) == sim_dos_upper(b);
}

// Splits an MS-DOS path at its backslashes and slashes, leaving out a drive.
std::vector<std::string> path_parts(std::string_view name)
{
    // Every drive letter leads to the same root: "A:\DATA\X" and "DATA\X" both give DATA, X.
    if (name.size() >= 2 && name[1] == ':')
        name.remove_prefix(2);
    // Starts with one empty part so that parts.back() is valid from the first byte.
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < name.size(); ++i) {
        byte b = static_cast<byte>(name[i]);
        // Both bytes of a pair are copied together, since the second may be 5Ch, which would
        // otherwise split the name as a backslash (83h 5Ch, for one).
        if (sjis_lead(b) && i + 1 < name.size()) {
            parts.back() += name.substr(i, 2);
            ++i;
        } else if (b == '\\' || b == '/') {
            parts.emplace_back();
        } else {
            parts.back().push_back(name[i]);
        }
    }
    std::vector<std::string> kept;
    for (std::string& p : parts) {
        // Leading, doubled and trailing separators leave empty parts. Dropping them makes a rooted
        // path and a relative one the same.
        if (p.empty() || p == ".")
            continue;
        if (p == "..") {
            // At the top ".." has nothing to take away and is dropped, so the path does not climb
            // above the root.
            if (!kept.empty())
                kept.pop_back();
            continue;
        }
        kept.push_back(std::move(p));
    }
    return kept;
}

// The entry of directory whose name equals part apart from case, or empty.
std::string find_entry(const std::string& directory, const std::string& part)
{
    DIR* d = opendir(directory.c_str());
    if (d == nullptr)
        return {};
    std::string found;
    while (dirent* e = readdir(d)) {
        // An exact match wins at once. The host may hold both "a.txt" and "A.TXT", so a match that
        // differs in case is only kept while the scan goes on.
        if (part == e->d_name) {
            found = part;
            break;
        }
        if (found.empty() && same_name(part, e->d_name))
            found = e->d_name;
    }
    closedir(d);
    return found;
}

bool is_directory(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Characters MS-DOS does not allow in a name.
bool forbidden(byte b)
{
    // The dot is not in this list; directory_entry deals with it, as the first one separates the
    // two fields.
    return b <= 0x20 || std::string_view("\"*+,/:;<=>?[\\]|").find(static_cast<char>(b)) != std::string_view::npos;
}

// The 11 bytes of an 8.3 name as a directory entry holds it, blank-padded; in a
// pattern "*" fills the rest of its field with "?". False when name is not 8.3.
bool directory_entry(std::string_view name, bool pattern, char out[11])
{
    std::fill(out, out + 11, ' ');
    if (name.empty() || name == "." || name == "..")
        return false;
    // The fields below are views into this string, so it has to live as long as they do.
    std::string upper = sim_dos_upper(name);
    size_t dot = upper.find('.');
    std::string_view fields[2] = {std::string_view(upper).substr(0, dot),
                                  dot == std::string::npos ? std::string_view() : std::string_view(upper).substr(dot + 1)};
    const size_t widths[2] = {8, 3};
    char* at = out;
    for (int f = 0; f < 2; ++f) {
        std::string_view field = fields[f];
        // A name with a field too long, or with nothing before the dot, is refused. A pattern is
        // not: the loop below cuts its fields to their widths.
        if (!pattern && (field.size() > widths[f] || (f == 0 && field.empty())))
            return false;
        bool second_byte = false;
        for (size_t i = 0; i < field.size() && i < widths[f]; ++i) {
            byte b = static_cast<byte>(field[i]);
            if (pattern && b == '*') {
                std::fill(at + i, at + widths[f], '?');
                break;
            }
            // The second byte of a pair may be any value, 5Ch and 7Ch included.
            if (!pattern && !second_byte && (forbidden(b) || b == '.'))
                return false;
            // A byte that ends a pair cannot start one, even when its value lies in the lead
            // range.
            second_byte = !second_byte && sjis_lead(b);
            at[i] = static_cast<char>(b);
        }
        at += widths[f];
    }
    return true;
}

bool entry_matches(const char pattern[11], const char name[11])
{
    // A "?" also matches the blank padding, so "A?.TXT" finds A.TXT.
    for (int i = 0; i < 11; ++i)
        if (pattern[i] != '?' && pattern[i] != name[i])
            return false;
    return true;
}

}  // namespace

std::string sim_dos_upper(std::string_view name)
{
    std::string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        byte b = static_cast<byte>(out[i]);
        // Skips the second byte, which may have the value of a small letter; changing it would
        // make another character.
        if (sjis_lead(b))
            ++i;
        else if (b >= 'a' && b <= 'z')
            out[i] = static_cast<char>(b - 'a' + 'A');
    }
    return out;
}

void sim_reset_files()
{
    std::error_code ignored;
    if (!current.root.empty())
        std::filesystem::remove_all(current.root, ignored);
    if (!current.fixed.empty()) {
        // create_directories also gives false when the folder already exists, so only false
        // together with an error is a failure.
        if (!std::filesystem::create_directories(current.fixed, ignored) && ignored)
            throw std::runtime_error("cannot make the simulated drive's directory");
        // With root set to the fixed folder, the next reset removes and remakes it, which is how
        // it is emptied.
        current.root = current.fixed;
        created.clear();
        opens.clear();
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "velkorn-sim-XXXXXX").string();
    // mkdtemp writes the name it chose over the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make the simulated drive's directory");
    current.root = pattern;
    created.clear();
    opens.clear();
}

void sim_use_drive_folder(const std::string& folder)
{
    current.fixed = folder;
}

std::string sim_directory()
{
    return current.root;
}

std::string sim_host_path(std::string_view name)
{
    // Walks down one part at a time, taking the case the host holds: with a directory DATA,
    // "data\new.txt" gives DATA/new.txt under the root. A name with no parts gives the root
    // itself.
    std::vector<std::string> parts = path_parts(name);
    std::string path = current.root;
    for (size_t i = 0; i < parts.size(); ++i) {
        std::string entry = find_entry(path, parts[i]);
        if (entry.empty()) {
            if (i + 1 < parts.size())
                return {};
            entry = parts[i];
        }
        path += "/" + entry;
    }
    return path;
}

void sim_make_directory(std::string_view name)
{
    std::string path = current.root;
    for (const std::string& part : path_parts(name)) {
        std::string entry = find_entry(path, part);
        // An existing directory is entered under its host name; a new one is made as typed.
        path += "/" + (entry.empty() ? part : entry);
        if (entry.empty())
            ::mkdir(path.c_str(), 0755);
    }
}

void sim_make_file(std::string_view name, std::string_view bytes)
{
    std::vector<std::string> parts = path_parts(name);
    if (parts.empty())
        throw std::invalid_argument("sim_make_file: no file name");
    std::string directory;
    // The parts are joined with backslashes because sim_make_directory splits them again. A bare
    // file name leaves this empty, and no directory is made.
    for (size_t i = 0; i + 1 < parts.size(); ++i)
        directory += parts[i] + "\\";
    sim_make_directory(directory);
    std::string path = sim_host_path(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("sim_make_file: cannot write " + path);
    // Writing a file again keeps its first place in the search order. The path is the same even
    // when the name is typed in another case, as sim_host_path gives the host's.
    if (std::find(created.begin(), created.end(), path) == created.end())
        created.push_back(path);
}

const std::vector<sim_open>& sim_opens()
{
    return opens;
}

std::vector<std::string> sim_search(std::string_view directory, std::string_view name_pattern)
{
    std::vector<std::string> found;
    char pattern[11];
    if (!directory_entry(name_pattern, true, pattern))
        return found;
    std::string host_directory = sim_host_path(directory);
    if (host_directory.empty())
        return found;
    DIR* d = opendir(host_directory.c_str());
    if (d == nullptr)
        return found;
    std::vector<std::pair<size_t, std::string>> matches;
    while (dirent* e = readdir(d)) {
        char entry[11];
        std::string path = host_directory + "/" + e->d_name;
        struct stat st;
        // Host names that are not 8.3 are passed over, "." and ".." among them, and so is whatever
        // is not an ordinary file.
        if (!directory_entry(e->d_name, false, entry) || !entry_matches(pattern, entry) ||
            ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A file that sim_make_file did not make gets created.size() as its order, so it sorts
        // after those it made, and by name among its like.
        size_t order = static_cast<size_t>(std::find(created.begin(), created.end(), path) - created.begin());
        matches.emplace_back(order, sim_dos_upper(e->d_name));
    }
    closedir(d);
    std::sort(matches.begin(), matches.end());
    for (auto& m : matches)
        found.push_back(std::move(m.second));
    return found;
}

bool names_a_file(const byte* name)
{
    std::string typed(reinterpret_cast<const char*>(name));
    std::string path = sim_host_path(typed);
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0)
        return false;
    // Pipes and character devices count as files too, while a directory does not.
    return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISCHR(status.st_mode);
}

text_file* open_text(const byte* name)
{
    std::string typed(reinterpret_cast<const char*>(name));
    std::vector<std::string> parts = path_parts(typed);
    std::string path;
    // Only the last part is compared, so NUL is the device in whatever directory and case it is
    // typed.
    if (!parts.empty() && sim_dos_upper(parts.back()) == "NUL")
        path = "/dev/null";  // the null device reads as an empty file
    else
        path = sim_host_path(typed);
    // A name without parts would map to the root, so it is refused before the open.
    int fd = path.empty() || parts.empty() ? -1 : ::open(path.c_str(), O_RDONLY);
    // On the host a directory opens for reading without error, so it has to be turned away here.
    if (fd >= 0 && is_directory(path)) {
        ::close(fd);
        fd = -1;
    }
    // Recorded as typed and before returning, so failed opens are listed as well.
    opens.push_back(sim_open{typed, fd >= 0});
    return fd < 0 ? nullptr : text_file_from_fd(fd);
}

// The simulated machine's files are real files in a test's folder: read as they are.
long text_read(int fd, void* data, size_t length)
{
    for (;;) {
        // A read interrupted by a signal is tried again. Otherwise the count goes back as it is: 0
        // at the end of the file, -1 on an error.
        ssize_t n = read(fd, data, length);
        if (n >= 0 || errno != EINTR)
            return static_cast<long>(n);
    }
}
