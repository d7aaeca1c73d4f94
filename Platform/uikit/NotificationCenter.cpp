#include "Platform/uikit/NotificationCenter.h"

#include <algorithm>
#include <cstring>

const char* const kUIScreenDidConnectNotification = "UIScreenDidConnectNotification";
const char* const kUIScreenDidDisconnectNotification = "UIScreenDidDisconnectNotification";

NSNotificationCenter& NSNotificationCenter::Default()
{
    static NSNotificationCenter* center = new NSNotificationCenter();
    return *center;
}

void NSNotificationCenter::AddObserver(const void* owner, const std::string& name, Handler handler)
{
    m_Entries.push_back({owner, name, std::move(handler)});
}

void NSNotificationCenter::RemoveObserver(const void* owner, const char* name)
{
    m_Entries.erase(std::remove_if(m_Entries.begin(), m_Entries.end(),
                                   [&](const Entry& entry) {
                                       return entry.owner == owner && (name == nullptr || entry.name == name);
                                   }),
                    m_Entries.end());
}

void NSNotificationCenter::Post(const std::string& name, void* object, void* userInfo)
{
    void* const outer = m_UserInfo;
    m_UserInfo = userInfo;
    std::vector<Handler> handlers;
    for (const Entry& entry : m_Entries) {
        if (entry.name == name)
            handlers.push_back(entry.handler);
    }
    for (Handler& handler : handlers)
        handler(object);
    m_UserInfo = outer;
}

int NSNotificationCenter::ObserverCount(const void* owner, const std::string& name) const
{
    return static_cast<int>(std::count_if(m_Entries.begin(), m_Entries.end(), [&](const Entry& entry) {
        return entry.owner == owner && entry.name == name;
    }));
}
