// A library loaded when first needed: what a run says when it cannot be.
#include <gtest/gtest.h>

#include "machine/host/system/shared_library.h"

namespace {

using strlen_function = size_t (*)(const char*);

TEST(shared_library, a_missing_library_or_function_is_named_with_the_package_to_install)
{
    // The two rows fail at different stages: the first soname names no library to open, while
    // libc.so.6 opens and lacks only the second function.
    struct loading {
        const char* soname;
        const char* function;
        const char* said;
    } cases[] = {
        {"libvelkorn-absent.so.9", "strlen", "libvelkorn-absent.so.9 cannot be loaded"},
        {"libc.so.6", "velkorn_absent_function", "libc.so.6 lacks velkorn_absent_function"},
    };
    for (const loading& c : cases) {
        // Fresh null slots for each row, so a pointer found after the call can only come from that
        // call.
        strlen_function present = nullptr;
        strlen_function absent = nullptr;
        std::string error;
        EXPECT_FALSE(library_load(c.soname, "the-package",
                                  {{library_slot(present), "strlen", nullptr}, {library_slot(absent), c.function, nullptr}},
                                  error))
            << c.soname;
        EXPECT_NE(error.find(c.said), std::string::npos) << error;
        EXPECT_NE(error.find("install the Debian package the-package"), std::string::npos) << error;
        // In the libc.so.6 row strlen does exist, so this holds only if one missing function
        // leaves the slots of the others null too.
        EXPECT_EQ(present, nullptr) << "a table half filled is no table";
        EXPECT_EQ(absent, nullptr);
    }
}

TEST(shared_library, a_loaded_function_is_the_library_s_own)
{
    strlen_function length = nullptr;
    std::string error;
    ASSERT_TRUE(library_load("libc.so.6", "libc6", {{library_slot(length), "strlen", nullptr}}, error)) << error;
    // Calling through the slot shows that it holds a working strlen: the seven letters of the word
    // give 7.
    EXPECT_EQ(length("velkorn"), 7u);
    EXPECT_TRUE(error.empty());
}

}  // namespace
