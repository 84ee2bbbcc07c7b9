// The host's side of every way out.
#pragma once

// Everything a way out needs in normal context: terminal restored, audio shut down.
void host_shutdown();
