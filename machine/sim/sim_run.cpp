// A run of the program on the simulated machine, from its command tail to its exit status.
#include "machine/common/text_file.h"
#include "machine/sim/sim_state.h"
#include "run/run.h"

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
