// What every program the host starts shares.
#pragma once

#include <spawn.h>

// Spawn attributes under which a child starts with the signals as a fresh
// program has them: nothing blocked (the voice's worker blocks all of them), and
// a closed pipe ending it as usual (the host ignores SIGPIPE). Destroy after use.
void init_child_attributes(posix_spawnattr_t* attributes);
