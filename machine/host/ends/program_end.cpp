/*
 * Holds one handed-over function and calls it to end the run.
 */
#include "machine/host/ends/program_end.h"

#include "machine/host/ends/ends.h"

namespace {

void (*program_end)() = nullptr;

}  // namespace

void set_program_end(void (*end)())
{
    program_end = end;
}

void end_as_program()
{
    if (program_end != nullptr)
        program_end();
    // Reached also if program_end returns.
    end_now(1);
}
