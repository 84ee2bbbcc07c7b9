// The cache file: a header line naming the dictionaries it was made from
// (path, size, time of change), the length and a checksum of the lines after
// it, then the lines. A file whose header does not match, cut short or
// changed, is built again.
#include "machine/host/voice/lexicon_table.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "machine/host/voice/lexicon_build.h"
#include "machine/host/system/worker_io.h"

namespace {

// Changes when the lines would come out otherwise from the same dictionaries.
const char* const format_name = "velkorn-lexicon 1";

std::string source_stamp(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return path + " missing";
    return path + ' ' + std::to_string(st.st_size) + ' ' + std::to_string(st.st_mtim.tv_sec) + '.'
           + std::to_string(st.st_mtim.tv_nsec);
}

std::uint64_t checksum(const char* data, size_t size)
{
    std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
    for (size_t k = 0; k < size; ++k)
        hash = (hash ^ static_cast<unsigned char>(data[k])) * 1099511628211ULL;
    return hash;
}

std::string header_of(const std::string& sources, const char* lines, size_t size)
{
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %zu %016llx\n", size,
                  static_cast<unsigned long long>(checksum(lines, size)));
    return std::string(format_name) + ' ' + sources + numbers;
}

// Maps cache_file and takes it when its header matches sources and its lines.
bool open_cache(const std::string& cache_file, const std::string& sources, lexicon_table& table)
{
    int fd = open(cache_file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    if (fstat(fd, &st) != 0 || st.st_size <= 0) {
        close(fd);
        return false;
    }
    size_t file_size = static_cast<size_t>(st.st_size);
    void* mapping = mmap(nullptr, file_size, PROT_READ, MAP_PRIVATE, fd, 0);
    close(fd);
    if (mapping == MAP_FAILED)
        return false;
    const char* data = static_cast<const char*>(mapping);
    const char* header_end = static_cast<const char*>(std::memchr(data, '\n', file_size));
    bool whole = false;
    if (header_end != nullptr) {
        size_t header_size = static_cast<size_t>(header_end - data) + 1;
        const char* lines = data + header_size;
        size_t size = file_size - header_size;
        whole = std::string(data, header_size) == header_of(sources, lines, size);
        // The check read every page; a search needs only a few, which come
        // back from the page cache when touched.
        madvise(mapping, file_size, MADV_DONTNEED);
        if (whole) {
            table.lines = lines;
            table.size = size;
            table.mapping = mapping;
            table.mapping_size = file_size;
        }
    }
    if (!whole)
        munmap(mapping, file_size);
    return whole;
}

// Removes the temporary files that writers which ended before renaming them
// left beside the cache (their process is gone); those of writers still at
// work stay.
void remove_abandoned(const std::string& folder, const std::string& temporary_prefix)
{
    DIR* entries = opendir(folder.c_str());
    if (entries == nullptr)
        return;
    while (const dirent* entry = readdir(entries)) {
        std::string name = entry->d_name;
        if (name.rfind(temporary_prefix, 0) != 0)
            continue;
        std::string number = name.substr(temporary_prefix.size());
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || number.size() > 9)
            continue;
        if (kill(static_cast<pid_t>(std::stol(number)), 0) != 0 && errno == ESRCH)
            unlink((folder + '/' + name).c_str());
    }
    closedir(entries);
}

// Writes the cache beside where it goes and renames it there, so that a reader
// sees the old file or the new one, never half of one.
bool write_cache(const std::string& cache_file, const std::string& header, const std::string& lines)
{
    size_t slash = cache_file.rfind('/');
    if (slash == std::string::npos)
        return false;
    std::string folder = cache_file.substr(0, slash);
    for (size_t at = 1; at <= folder.size(); ++at)
        if (at == folder.size() || folder[at] == '/')
            mkdir(folder.substr(0, at).c_str(), 0700);  // one that exists already is fine
    remove_abandoned(folder, cache_file.substr(slash + 1) + ".new.");
    std::string temporary = cache_file + ".new." + std::to_string(getpid());
    int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool written = write_all_from_worker(fd, header.data(), header.size()) && write_all_from_worker(fd, lines.data(), lines.size());
    written = close(fd) == 0 && written;
    if (written && rename(temporary.c_str(), cache_file.c_str()) == 0)
        return true;
    unlink(temporary.c_str());
    return false;
}

int compare_key(const char* line, const char* end, const std::string& word)
{
    const char* tab = static_cast<const char*>(std::memchr(line, '\t', static_cast<size_t>(end - line)));
    size_t key_size = static_cast<size_t>((tab != nullptr ? tab : end) - line);
    int order = std::memcmp(line, word.data(), std::min(key_size, word.size()));
    if (order != 0)
        return order;
    return key_size < word.size() ? -1 : key_size > word.size() ? 1 : 0;
}

}  // namespace

std::string lexicon_cache_file()
{
    const char* cache_home = std::getenv("XDG_CACHE_HOME");
    if (cache_home != nullptr && cache_home[0] == '/')
        return std::string(cache_home) + "/velkorn/lexicon";
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache/velkorn/lexicon";
    return "";
}

lexicon_origin load_lexicon(const std::string& cache_file, const std::string& edict_file, const std::string& cmu_file,
                            lexicon_table& table)
{
    std::string sources = source_stamp(edict_file) + ' ' + source_stamp(cmu_file);
    if (!cache_file.empty() && open_cache(cache_file, sources, table))
        return lexicon_origin::cache;
    table.built = build_lexicon(edict_file, cmu_file);
    table.lines = table.built.data();
    table.size = table.built.size();
    std::string header = header_of(sources, table.lines, table.size);
    if (cache_file.empty() || !write_cache(cache_file, header, table.built))
        return lexicon_origin::unsaved;
    // The file's pages are shared and left to the kernel, the built copy not.
    lexicon_table mapped;
    if (!open_cache(cache_file, sources, mapped))
        return lexicon_origin::built;
    close_lexicon(table);
    table = mapped;
    return lexicon_origin::built;
}

std::string table_reading(const lexicon_table& table, const std::string& word)
{
    // A binary search over the bytes: the line around the middle one is
    // compared, and the half the word must be in is kept.
    const char* low = table.lines;
    const char* high = table.lines + table.size;
    while (low < high) {
        const char* middle = low + (high - low) / 2;
        const char* line = middle;
        while (line > low && line[-1] != '\n')
            --line;
        const char* end = static_cast<const char*>(std::memchr(middle, '\n', static_cast<size_t>(high - middle)));
        if (end == nullptr)
            end = high;
        int order = compare_key(line, end, word);
        if (order == 0) {
            const char* tab = static_cast<const char*>(std::memchr(line, '\t', static_cast<size_t>(end - line)));
            return tab == nullptr ? "" : std::string(tab + 1, end);
        }
        if (order < 0)
            low = end < high ? end + 1 : high;
        else
            high = line;
    }
    return "";
}

void close_lexicon(lexicon_table& table)
{
    if (table.mapping != nullptr)
        munmap(table.mapping, table.mapping_size);
    std::string().swap(table.built);  // an assignment would keep its buffer
    table = lexicon_table{};
}
