// The main queue of the phone's dispatch library: blocks queued from any thread, run on the
// main thread in the order they came when the main run loop passes (or when a test drains
// the queue). The queue has one lock of its own.
#pragma once

#include <functional>

void DispatchAsyncMain(std::function<void()> block);
// Runs what is queued now, then the media kit's per-pass work (players reaching their
// end); returns how many blocks ran. Main thread only.
int DrainMainQueue();
// Waits until a block is queued or the time (seconds) has passed; true when one is there.
bool WaitForMainQueue(double seconds);
// Adds the drain as an input source of the main run loop (once per run loop: again after a
// test reset it). Main thread only.
void InstallMainQueueSource();
// InstallMainQueueSource once in the process (the media players' first use).
void EnsureMainQueueSource();
