// A growing pause between retries of a failed compare-and-swap: threads that lost the
// race step back for a moment, so the word's cache line is not fought over on every
// try and the winner's next operation goes through.
#pragma once

#include "Runtime/foundation/threads/CurrentThread.h"

class ContentionBackoff
{
public:
    void Pause()
    {
        for (int i = 0; i < m_Pauses; ++i)
            ProcessorYield();
        if (m_Pauses < kMaxPauses)
            m_Pauses *= 2;
    }

private:
    static constexpr int kMaxPauses = 64;
    int m_Pauses = 1;
};
