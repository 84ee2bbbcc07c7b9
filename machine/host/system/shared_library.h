// A library loaded when it is first needed rather than at every start: the
// text display never maps the sound's and the voice's libraries, nor has the
// dynamic loader resolve their symbols.
#pragma once

#include <initializer_list>
#include <string>

// One function of a library's table: where its address goes, its name, and the
// symbol version the library's header binds (null for an unversioned symbol).
struct library_symbol {
    void** slot;
    const char* name;
    const char* version;
};

// Opens the library by its soname and fills every slot; false, with why in
// error (the loader's own words and the Debian package that ships it), when
// the library or one of its functions cannot be found. Then no slot is kept.
bool library_load(const char* soname, const char* package, std::initializer_list<library_symbol> symbols,
                  std::string& error);

// The slot of a function pointer, as library_symbol takes it.
template <typename Function>
void** library_slot(Function*& pointer)
{
    return reinterpret_cast<void**>(&pointer);
}
