// Runs of the program on the simulated machine, and their end.
#include <gtest/gtest.h>

#include "machine/common/text_file.h"
#include "machine/sim/sim_state.h"
#include "run/run.h"

void sim_reset()
{
    close_all_text_files();
    sim_reset_clock();
    sim_reset_channels();
    sim_reset_view();
    sim_reset_keys();
    sim_reset_devices();
    sim_reset_files();
    console_reset(attr_normal, 0, 0);
}

int sim_run(std::string_view command_tail)
{
    sim_build_arguments(command_tail);
    int count = 0;
    byte** arguments = nullptr;
    argument_vector(count, arguments);
    try {
        run(count, arguments);
    } catch (const sim_exit& end) {
        return end.status;
    } catch (const sim_abort&) {
        close_all_text_files();
    }
    return sim_run_aborted;
}

void sim_fail(const std::string& why)
{
    ADD_FAILURE() << why << "\n" << sim_dump_screen();
    throw sim_abort{};
}

void exit_program(int status)
{
    sim_flush_output();
    close_all_text_files();
    throw sim_exit{status & 0xFF};
}
