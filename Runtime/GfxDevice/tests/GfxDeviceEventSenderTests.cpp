#include <gtest/gtest.h>

#include <vector>

#include "Runtime/GfxDevice/GfxDeviceEventSender.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"

namespace {

std::vector<int> s_Events;

void RecordEvent(int eventType)
{
    s_Events.push_back(eventType);
}

TEST(GfxDeviceEvents, InitialiseRecordsTheRendererAndInvokesTheCallbacks)
{
    GetEngineCallbacks().onGfxDeviceEvent.Register(RecordEvent);
    SendDeviceEvent(nullptr, 11, kGfxDeviceEventInitialize);
    EXPECT_EQ(11, GetDeviceEventRendererCode());
    SendDeviceEvent(nullptr, 8, kGfxDeviceEventShutdown);
    EXPECT_EQ(11, GetDeviceEventRendererCode()) << "only the initialise event records the code";
    EXPECT_EQ((std::vector<int>{0, 1}), s_Events);
    GetEngineCallbacks().onGfxDeviceEvent.Unregister(RecordEvent);
}

} // namespace
