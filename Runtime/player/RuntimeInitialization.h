// Process-wide start-up and shut-down of the runtime, around everything else the player
// does: memory, the file system and the start-up and shut-down callback table.
#pragma once

// Once per process (later calls do nothing), on the main thread: records the calling
// thread as the main thread, creates the allocators, sets up the file system and runs
// the init callbacks. The command line is parsed before, by the application shell.
void RuntimeInitialize(int argc, const char* const* argv);

// Once, after RuntimeInitialize (otherwise, and when repeated, it does nothing): runs
// the cleanup callbacks, the allocators' final maintenance, releases what the log still
// holds and tears the allocators down last; afterwards every label uses the fallback heap.
void RuntimeCleanup();
