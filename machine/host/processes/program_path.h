// Finding a program that a setting names (COMSPEC, the reading-aloud engine).
#pragma once

#include <string>

// A name with a slash as it is; one without, looked for along PATH as a shell
// would (PATH unset: /usr/local/bin, /usr/bin and /bin), but never in the current
// directory: an empty or relative element of PATH, which a shell takes from the
// current directory, is passed over, so a program lying beside the text is never
// run. The path of an executable regular file, or empty when there is none.
std::string find_program(const std::string& name);
