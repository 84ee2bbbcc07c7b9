// A run that cannot go on fails the test it is in, with the screen.
#include <gtest/gtest.h>

#include "machine/sim/sim_state.h"

void sim_fail(const std::string& why)
{
    ADD_FAILURE() << why << "\n" << sim_dump_screen();
    throw sim_abort{};
}
