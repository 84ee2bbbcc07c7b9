/*
 * Finishes the settled command, then sends the voice or plain set.
 */
#include "paragraph/paragraph.h"
#include "run/run.h"
#include "run/run_internal.h"
#include "run/texts.h"

void paragraph_signal()
{
    run_settled_command(paragraph_command);
    send_paragraph_commands(voice_commands);
}
