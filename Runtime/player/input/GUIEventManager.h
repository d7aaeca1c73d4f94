// The queue of GUI events of the frame, oldest first. The player loop empties it at the
// end of each frame.
#pragma once

#include <cstddef>
#include <deque>

#include "Runtime/player/input/InputEvent.h"

class GUIEventManager
{
public:
    // Keeps a copy; ignored (11) and context-click (16) events are dropped.
    void QueueEvent(const InputEvent& event);
    // Moves the oldest event into destination; false, destination untouched, when empty.
    bool PopEvent(InputEvent& destination);
    size_t GetEventCount() const { return m_Events.size(); }
    // Null past the end.
    const InputEvent* GetEvent(size_t index) const { return index < m_Events.size() ? &m_Events[index] : nullptr; }
    void RemoveEvent(size_t index);
    // The newest event of the display, or null.
    const InputEvent* FindLastEventForDisplay(int32_t display) const;
    void Clear() { m_Events.clear(); }

private:
    std::deque<InputEvent> m_Events;
};

GUIEventManager& GetGUIEventManager();
