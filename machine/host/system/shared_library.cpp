#include "machine/host/system/shared_library.h"

#include <dlfcn.h>

bool library_load(const char* soname, const char* package, std::initializer_list<library_symbol> symbols,
                  std::string& error)
{
    auto failed = [&](const std::string& what) {
        error = what + ": install the Debian package " + package + ".";
        return false;
    };
    // Bound at once, so that a function missing shows here and not at a call.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        return failed(std::string(soname) + " cannot be loaded (" + (why != nullptr ? why : "not found") + ")");
    }
    for (const library_symbol& symbol : symbols) {
        void* address = symbol.version != nullptr ? dlvsym(library, symbol.name, symbol.version)
                                                  : dlsym(library, symbol.name);
        if (address == nullptr) {
            for (const library_symbol& each : symbols)
                *each.slot = nullptr;
            dlclose(library);
            return failed(std::string(soname) + " lacks " + symbol.name);
        }
        *symbol.slot = address;
    }
    // Kept loaded for the rest of the run: its functions may be called to the end.
    return true;
}
