// The real clock the time manager measures frames with: monotonic seconds since the
// clock's first reading. Tests can replace the source to drive time by hand.
#pragma once

typedef double (*RealClockFunction)();

// Seconds from the replacement source when one is set, else from the monotonic clock.
double GetRealClockSeconds();
// Null restores the monotonic clock.
void SetRealClockSource(RealClockFunction source);
