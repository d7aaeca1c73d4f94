// What the game asked of the sound service, in order, for game tests: set as the service's
// observer while the test runs. A voice counts as playing from its request on, or while the
// watched timer (when set) is below `busyUntil`.
#pragma once

#include <cstdint>
#include <vector>

#include "Game/framework/sound/SoundService.h"

namespace GameTests {

class SoundRequestLog final : public Game::SoundRequestObserver
{
public:
    struct Entry
    {
        Request what;
        int32_t slot;
        int32_t cue;
        float seconds;
    };
    void Requested(Request what, int32_t slot, int32_t cue, float seconds) override
    {
        entries.push_back({what, slot, cue, seconds});
        voiced = voiced || what == kVoice;
    }
    bool IsVoicePlaying(int32_t, bool) override { return voiced || (timer && *timer < busyUntil); }
    std::vector<Entry> Of(Request what) const
    {
        std::vector<Entry> found;
        for (const Entry& e : entries)
            if (e.what == what)
                found.push_back(e);
        return found;
    }
    // The cues of one kind of request, in order.
    std::vector<int32_t> CuesOf(Request what) const
    {
        std::vector<int32_t> cues;
        for (const Entry& e : entries)
            if (e.what == what)
                cues.push_back(e.cue);
        return cues;
    }
    void Clear()
    {
        entries.clear();
        voiced = false;
    }

    std::vector<Entry> entries;
    bool voiced = false;
    const float* timer = nullptr;
    float busyUntil = 0;
};

} // namespace GameTests
