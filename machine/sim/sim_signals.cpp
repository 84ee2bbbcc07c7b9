// Signals from outside on the simulated machine: a stop is virtual time going
// by, a continue or a resize a repaint, an ending signal the run's end at once.
#include "machine/common/text_file.h"
#include "machine/sim/sim_state.h"

void sim_stop_for(uint64_t ms)
{
    sim_advance(ms);
    sim_repaint();
}

void sim_repaint()
{
    sim_view_repaint();
}

void sim_end_by_signal(int number)
{
    // The host's end silences the sound and closes nothing by hand: the
    // program's own end (its last words, standard output's buffer) never runs.
    beeper_off();
    close_all_text_files();
    throw sim_exit{128 + number};
}
