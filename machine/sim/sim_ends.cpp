// The simulated machine made new for a run, and the end of a run.
#include "machine/common/text_file.h"
#include "machine/sim/sim_state.h"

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

void exit_program(int status)
{
    sim_flush_output();
    close_all_text_files();
    throw sim_exit{status & 0xFF};
}
