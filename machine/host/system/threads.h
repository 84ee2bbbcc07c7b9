// The host's threads besides the program's own.
#pragma once

#include <functional>
#include <thread>

// Starts body on a thread that takes no signal: they all go to the program's
// thread, whose handlers and waits act on them and restore the terminal, and
// none interrupts what the thread does. Null when no thread can be started.
std::thread* start_thread_taking_no_signals(std::function<void()> body);
