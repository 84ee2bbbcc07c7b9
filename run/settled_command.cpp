/*
 * Runs the command line, then waits 500 ms before writing to the screen.
 */
#include "run/run.h"
#include "run/run_internal.h"
#include "run/texts.h"

void run_settled_command(const char* line)
{
    run_command(line);
    for (int i = 0; i < settle_waits; ++i)
        wait_ms(settle_wait_ms);
    output_print("%s", blank_and_back);
}
