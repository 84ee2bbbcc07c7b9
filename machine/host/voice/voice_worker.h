// The voice's worker thread and its queue: shared by the reading-aloud files.
#pragma once

#include "machine/host/voice/voice_engine.h"

// Keeps the engine's settings for the worker that makes and queues the sound of
// what is shown.
void voice_worker_start(const engine_settings& settings);
