#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceEventSender.h"
#include "Runtime/GfxDevice/GfxPlugins.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/testing/LogCapture.h"

namespace {

std::vector<std::string> s_Calls;

class CallLoggingDevice : public GfxDeviceNull
{
public:
    void BeforePluginEvent() override { s_Calls.push_back("before"); }
    void AfterPluginEvent() override { s_Calls.push_back("after"); }
};

void FirstRenderEvent(int id)
{
    s_Calls.push_back("first " + std::to_string(id));
}
void SecondRenderEvent(int id)
{
    s_Calls.push_back("second " + std::to_string(id));
}
void PluginDeviceEvent(int type)
{
    s_Calls.push_back("plug-in device event " + std::to_string(type));
}
void DeviceEventCallback(int type)
{
    s_Calls.push_back("callback " + std::to_string(type));
}

class GfxPlugins : public ::testing::Test
{
protected:
    // The registry and the graphics interface come from the start-up callbacks.
    static void SetUpTestSuite() { ExecuteInitCallbacks(); }
    // Devices started by earlier tests of this program announced their renderer.
    void SetUp() override
    {
        s_Calls.clear();
        SetPluginRendererType(kGfxRendererNull);
    }

    PluginGraphicsInterface* Graphics()
    {
        return static_cast<PluginGraphicsInterface*>(GetPluginInterfaces().GetInterface(kPluginGraphicsInterfaceGUID));
    }
};

TEST_F(GfxPlugins, TheGraphicsInterfaceIsRegisteredOnceUnderItsIdentifier)
{
    PluginGraphicsInterface* graphics = Graphics();
    ASSERT_NE(nullptr, graphics);
    EXPECT_NE(nullptr, graphics->GetRenderer);
    EXPECT_NE(nullptr, graphics->RegisterDeviceEventCallback);
    EXPECT_NE(nullptr, graphics->UnregisterDeviceEventCallback);

    int other = 0;
    GetPluginInterfaces().RegisterInterface(kPluginGraphicsInterfaceGUID, &other);
    EXPECT_EQ(graphics, Graphics()) << "the first registration stays";
    const PluginInterfaceGUID neighbour = {kPluginGraphicsInterfaceGUID.first, 1};
    EXPECT_EQ(nullptr, GetPluginInterfaces().GetInterface(neighbour));
    GetPluginInterfaces().RegisterInterface(neighbour, &other);
    EXPECT_EQ(&other, GetPluginInterfaces().GetInterface(neighbour));
}

TEST_F(GfxPlugins, TheRendererTypeComesFromTheInitialiseEvent)
{
    PluginGraphicsInterface* graphics = Graphics();
    ASSERT_NE(nullptr, graphics);
    EXPECT_EQ(4, graphics->GetRenderer()) << "before any device event";
    graphics->RegisterDeviceEventCallback(DeviceEventCallback);
    graphics->RegisterDeviceEventCallback(DeviceEventCallback);
    AddLoadedPlugin({"test", nullptr, PluginDeviceEvent});
    SendDeviceEvent(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(11, graphics->GetRenderer());
    graphics->UnregisterDeviceEventCallback(DeviceEventCallback); // only the first entry
    SendDeviceEvent(nullptr, 8, kGfxDeviceEventShutdown);
    EXPECT_EQ(11, graphics->GetRenderer());
    graphics->UnregisterDeviceEventCallback(DeviceEventCallback);
    RemoveLoadedPlugin("test");
    const std::vector<std::string> expected = {"callback 0", "callback 0", "plug-in device event 0", "callback 1",
                                               "plug-in device event 1"};
    EXPECT_EQ(expected, s_Calls);
}

TEST_F(GfxPlugins, TheSixtyFifthDeviceEventCallbackIsRefused)
{
    PluginGraphicsInterface* graphics = Graphics();
    ASSERT_NE(nullptr, graphics);
    EngineCallbackList<void(int)>& list = GetEngineCallbacks().onGfxDeviceEvent;
    const int before = list.count;
    for (int i = before; i < 64; ++i)
        graphics->RegisterDeviceEventCallback(DeviceEventCallback);
    EXPECT_EQ(64, list.count);
    LogCapture log;
    graphics->RegisterDeviceEventCallback(DeviceEventCallback);
    EXPECT_TRUE(log.Contains("Callback registration failed. Increase kMaxCallback."));
    EXPECT_EQ(64, list.count);
    for (int i = before; i < 64; ++i)
        graphics->UnregisterDeviceEventCallback(DeviceEventCallback);
    EXPECT_EQ(before, list.count);
}

TEST_F(GfxPlugins, PluginEventsRunAroundEachEntryPointInLoadOrder)
{
    CallLoggingDevice* device = new CallLoggingDevice;
    SetGfxDevice(device);
    AddLoadedPlugin({"first", FirstRenderEvent, nullptr});
    AddLoadedPlugin({"no render event", nullptr, PluginDeviceEvent});
    AddLoadedPlugin({"second", SecondRenderEvent, nullptr});
    GetGfxDevice().IssuePluginEvent(7);
    GetGfxDevice().InsertPluginEventCallback(SecondRenderEvent, 3);
    RemoveLoadedPlugin("first");
    RemoveLoadedPlugin("no render event");
    RemoveLoadedPlugin("second");
    SetGfxDevice(nullptr);
    delete device;
    const std::vector<std::string> expected = {"before", "first 7", "after",    "before", "second 7",
                                               "after",  "before",  "second 3", "after"};
    EXPECT_EQ(expected, s_Calls);
}

} // namespace
