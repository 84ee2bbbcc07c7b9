/*
 * Builds spawn attributes that start a child with no signal blocked and SIGPIPE at its default.
 */
#include "machine/host/system/processes.h"

#include <csignal>

void init_child_attributes(posix_spawnattr_t* attributes)
{
    posix_spawnattr_init(attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(attributes, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // Exec resets handled signals but keeps ignored ones, and signals_start ignores SIGPIPE.
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(attributes, &defaults);
    posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}
