// What uchardet alone names as the encoding of standard input (up to 16 MiB),
// beside which the program's own finding is judged.
#include <cstdio>
#include <uchardet.h>
#include <vector>

int main()
{
    std::vector<char> data(1 << 24);
    size_t n = std::fread(data.data(), 1, data.size(), stdin);
    uchardet_t detector = uchardet_new();
    uchardet_handle_data(detector, data.data(), n);
    uchardet_data_end(detector);
    std::printf("%s\n", uchardet_get_charset(detector));
    uchardet_delete(detector);
    return 0;
}
