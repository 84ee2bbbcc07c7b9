// Writes the program's glyph tables as a C++ source: the derivation run once,
// at build time, on the system the program is built for.
//
//   glyph_table_generator out.cpp
#include <cstdio>
#include <memory>

#include "machine/common/glyph_tables/glyph_tables.h"

namespace {

void write_glyph(FILE* out, const glyph& g)
{
    std::fprintf(out, "{0x%X,0x%X,%d,%d,%d,%d},", static_cast<unsigned>(g.first), static_cast<unsigned>(g.mark),
                 g.columns, g.pc98_columns, g.ambiguous ? 1 : 0, g.replacement ? 1 : 0);
}

void write_row(FILE* out, const glyph (&row)[256])
{
    std::fputs("{\n", out);
    for (int i = 0; i < 256; ++i) {
        write_glyph(out, row[i]);
        if (i % 8 == 7)
            std::fputs("\n", out);
    }
    std::fputs("},\n", out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: glyph_table_generator out.cpp\n");
        return 2;
    }
    auto tables = std::make_unique<glyph_tables>();
    if (!derive_glyph_tables(*tables)) {
        // Tables of stand-ins would build a program that shows no Japanese.
        std::fprintf(stderr, "glyph_table_generator: this system has no iconv CP932 converter or no C.UTF-8 locale\n");
        return 1;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    std::fputs("// Made by glyph_table_generator when the program was built.\n"
               "#include \"machine/common/glyph_tables/glyph_tables.h\"\n\n"
               "const glyph_tables built_glyph_tables = {\n",
               out);
    write_row(out, tables->singles);
    std::fputs("{\n", out);
    for (const auto& row : tables->pairs)
        write_row(out, row);
    std::fputs("},\n};\n", out);
    if (std::fclose(out) != 0) {
        std::perror(argv[1]);
        std::remove(argv[1]);
        return 1;
    }
    return 0;
}
