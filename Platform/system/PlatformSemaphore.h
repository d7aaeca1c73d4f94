// Counting semaphores of the platform (POSIX), created with count 0.
#pragma once

struct PlatformSemaphore;

// Null (after reporting the error) when the platform refuses.
PlatformSemaphore* PlatformSemaphoreCreate();
void PlatformSemaphoreDestroy(PlatformSemaphore* semaphore);
// Waits without time-out (interruptions by signals are retried).
void PlatformSemaphoreWait(PlatformSemaphore* semaphore);
void PlatformSemaphoreSignal(PlatformSemaphore* semaphore);
