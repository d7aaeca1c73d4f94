// A run-loop clock that stands still until the loop waits: waiting moves it to the time
// waited for, so loops over seconds of display ticks run at once.
#pragma once

#include "Platform/uikit/RunLoop.h"

class FakeRunLoopClock : public RunLoopClock
{
public:
    FakeRunLoopClock() { SetRunLoopClock(this); }
    ~FakeRunLoopClock() override { SetRunLoopClock(nullptr); }
    double Now() override { return now; }
    void SleepUntil(double time) override
    {
        if (time > now)
            now = time;
    }
    double now = 1000.0;
};
