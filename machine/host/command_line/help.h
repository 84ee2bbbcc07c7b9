// --help and --version as the only argument.
#pragma once

// With the single argument --version or --help: the version, or the usage in
// the locale's encoding, on standard output, then the end with status 0. Any
// other command line returns. The version is ASCII and needs no locale: it is
// answered before the locale is loaded, which would cost its start a sixth.
void answer_version(int count, char** values);
void answer_help(int count, char** values);
