// The render plug-in delegates: forwarding to the members that answer, in order, and the
// base's keeping of the surface and subscription to the life-cycle notifications.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Classes/Vorla/DisplayManager.h"
#include "Classes/Vorla/RenderPluginDelegate.h"
#include "Platform/uikit/NotificationCenter.h"

namespace {
std::vector<std::string> g_Heard;

intptr_t HeardFirst(NSObject*, void*)
{
    g_Heard.push_back("first");
    return 0;
}

intptr_t HeardThird(NSObject*, void*)
{
    g_Heard.push_back("third");
    return 0;
}

intptr_t HeardActive(NSObject*, void* sender)
{
    g_Heard.push_back(std::string("active ") + static_cast<const char*>(sender));
    return 0;
}

class RenderPluginDelegateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        RegisterRenderPluginDelegates();
        g_Heard.clear();
        ObjCClass* frameClass = ObjCRegisterClass("VorlaTestFramePlugin", "RenderPluginDelegate");
        ObjCClassAddMethod(frameClass, "onFrameResolved", &HeardFirst, "v16@0:8");
        ObjCClass* otherClass = ObjCRegisterClass("VorlaTestOtherPlugin", "RenderPluginDelegate");
        ObjCClassAddMethod(otherClass, "didBecomeActive:", &HeardActive, "v24@0:8@16");
        ObjCClass* thirdClass = ObjCRegisterClass("VorlaTestThirdPlugin", "RenderPluginDelegate");
        ObjCClassAddMethod(thirdClass, "onFrameResolved", &HeardThird, "v16@0:8");
        m_First = ObjCCreateInstance(frameClass);
        m_Other = ObjCCreateInstance(otherClass);
        m_Third = ObjCCreateInstance(thirdClass);
        m_Array =
            static_cast<RenderPluginArrayDelegate*>(ObjCCreateInstance(ObjCGetClass("RenderPluginArrayDelegate")));
        m_Array->delegateArray = {m_First, m_Other, m_Third};
    }
    void TearDown() override
    {
        for (NSObject* object : {m_First, m_Other, m_Third, static_cast<NSObject*>(m_Array)}) {
            NSNotificationCenter::Default().RemoveObserver(object);
            delete object;
        }
    }

    NSObject* m_First = nullptr;
    NSObject* m_Other = nullptr;
    NSObject* m_Third = nullptr;
    RenderPluginArrayDelegate* m_Array = nullptr;
};

TEST_F(RenderPluginDelegateTest, ArrayForwardsOnlyToMembersThatAnswerInOrder)
{
    ObjCSend(m_Array, "onFrameResolved");
    EXPECT_EQ((std::vector<std::string>{"first", "third"}), g_Heard);
    // Nobody answers this one: nothing happens.
    ObjCSend(m_Array, "onAfterMainDisplaySurfaceRecreate");
    EXPECT_EQ(2u, g_Heard.size());
}

TEST_F(RenderPluginDelegateTest, MainDisplayInitedStoresTheSurfaceAndSubscribesToTheLifecycle)
{
    VorlaDisplaySurfaceBase surface = {};
    ObjCSend(m_Array, "mainDisplayInited:", &surface);
    EXPECT_EQ(&surface, m_Array->mainDisplaySurface);
    for (NSObject* member : {m_First, m_Other, m_Third})
        EXPECT_EQ(&surface, static_cast<RenderPluginDelegate*>(member)->mainDisplaySurface);
    // The array answers every forwarded notification; the member only its own.
    EXPECT_EQ(1, NSNotificationCenter::Default().ObserverCount(m_Array, kUIApplicationWillTerminateNotification));
    EXPECT_EQ(0, NSNotificationCenter::Default().ObserverCount(m_First, kUIApplicationDidBecomeActiveNotification));
    EXPECT_EQ(1, NSNotificationCenter::Default().ObserverCount(m_Other, kUIApplicationDidBecomeActiveNotification));

    char sender[] = "app";
    NSNotificationCenter::Default().Post(kUIApplicationDidBecomeActiveNotification, sender);
    // Once directly, once through the array.
    EXPECT_EQ((std::vector<std::string>{"active app", "active app"}), g_Heard);
}
} // namespace
