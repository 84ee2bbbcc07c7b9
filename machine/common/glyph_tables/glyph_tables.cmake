# The glyph tables, made at build time by running their derivation once.
# include() it with velkorn_root set to the source tree; it defines
# glyph_tables_source, the generated file to add to whatever uses glyph_of.
# The generator is a plain tool of the build: none of the project's
# sanitizer or fuzzer options, which would make it something else.
set(glyph_tables_dir ${velkorn_root}/machine/common/glyph_tables)
add_executable(glyph_table_generator
    ${glyph_tables_dir}/glyph_table_generator.cpp
    ${glyph_tables_dir}/glyph_derivation.cpp
    ${velkorn_root}/machine/common/code_conversion.cpp
    ${velkorn_root}/machine/common/east_asian_width.cpp
    ${velkorn_root}/machine/common/sjis.cpp)
set_target_properties(glyph_table_generator PROPERTIES COMPILE_OPTIONS "-Wall;-Wextra" LINK_OPTIONS "")
set(glyph_tables_source ${CMAKE_BINARY_DIR}/generated/glyph_tables_built.cpp)
add_custom_command(OUTPUT ${glyph_tables_source}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
    COMMAND glyph_table_generator ${glyph_tables_source}
    DEPENDS glyph_table_generator
    COMMENT "Making the glyph tables")
