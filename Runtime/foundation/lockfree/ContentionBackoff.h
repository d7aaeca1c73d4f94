// A growing pause between retries of a failed compare-and-swap: threads that lost the
// race step back for a moment, so the word's cache line is not fought over on every
// try and the winner's next operation goes through.
#pragma once

#include "Runtime/foundation/threads/CurrentThread.h"

class ContentionBackoff
{
public:
    // The step back doubles from one pause up to maxPauses.
    explicit ContentionBackoff(int maxPauses = kDefaultMaxPauses) : m_MaxPauses(maxPauses) {}

    void Pause()
    {
        for (int i = 0; i < m_Pauses; ++i)
            ProcessorYield();
        if (m_Pauses < m_MaxPauses)
            m_Pauses *= 2;
    }

    static constexpr int kDefaultMaxPauses = 64;

private:
    int m_MaxPauses;
    int m_Pauses = 1;
};
