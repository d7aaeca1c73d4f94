// The phone's notification centre, reduced to what the shell posts and observes: named
// notifications with an object, observers registered per owner and name, delivered in the
// order they were added. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

extern const char* const kUIScreenDidConnectNotification;
extern const char* const kUIScreenDidDisconnectNotification;

class NSNotificationCenter
{
public:
    typedef std::function<void(void* object)> Handler;

    static NSNotificationCenter& Default();

    // The owner identifies the registration for RemoveObserver.
    void AddObserver(const void* owner, const std::string& name, Handler handler);
    // Every registration of the owner, or only those for the name when one is given.
    void RemoveObserver(const void* owner, const char* name = nullptr);
    // Handlers added or removed while a post runs take effect with the next post.
    void Post(const std::string& name, void* object, void* userInfo = nullptr);
    // The user info of the notification being delivered (null outside a delivery).
    void* GetUserInfo() const { return m_UserInfo; }
    // How many registrations the owner has for the name (tests).
    int ObserverCount(const void* owner, const std::string& name) const;

private:
    struct Entry
    {
        const void* owner;
        std::string name;
        Handler handler;
    };
    std::vector<Entry> m_Entries;
    void* m_UserInfo = nullptr;
};
