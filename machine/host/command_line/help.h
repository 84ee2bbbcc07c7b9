// --help and --version as the only argument.
#pragma once

// With the single argument --help or --version: the usage or the version on
// standard output, then the end with status 0. Any other command line returns.
void answer_help_or_version(int count, char** values);
