#include "Runtime/player/input/GUIEventManager.h"

void GUIEventManager::QueueEvent(const InputEvent& event)
{
    if (event.type == kInputEventIgnore || event.type == kInputEventContextClick)
        return;
    m_Events.push_back(event);
}

bool GUIEventManager::PopEvent(InputEvent& destination)
{
    if (m_Events.empty())
        return false;
    destination = std::move(m_Events.front());
    m_Events.pop_front();
    return true;
}

void GUIEventManager::RemoveEvent(size_t index)
{
    if (index < m_Events.size())
        m_Events.erase(m_Events.begin() + static_cast<std::ptrdiff_t>(index));
}

const InputEvent* GUIEventManager::FindLastEventForDisplay(int32_t display) const
{
    for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it) {
        if (it->displayIndex == display)
            return &*it;
    }
    return nullptr;
}

GUIEventManager& GetGUIEventManager()
{
    static GUIEventManager manager;
    return manager;
}
