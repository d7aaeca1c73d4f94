// The player program's shell: command line, start-up, the frame loop until a frame limit
// or a stop signal, and shut-down.
#pragma once

// Parses the command line, then starts the runtime. Callers ignore the result.
bool ShellInitCommandLine(int argc, const char* const* argv);

// The whole run of vorla-player; returns the process's exit status. Options:
//   -frames N         stop after N frames (N a positive whole number)
//   -bundle <folder>  the folder holding "Data" (default: the executable's folder)
// Without -frames, frames run until SIGINT or SIGTERM. A failed start prints one line
// "   <reason>" and returns 1.
int PlayerMain(int argc, const char* const* argv);
