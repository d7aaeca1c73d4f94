#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/testing/ConsoleCapture.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>

namespace {
typedef EngineCallbackList<void(int)> IntList;

std::string g_Calls;
IntList* g_List = nullptr;

void Plain(int v)
{
    g_Calls += "p" + std::to_string(v);
}
void WithData(const void* userData, int v)
{
    g_Calls += static_cast<const char*>(userData) + std::to_string(v);
}
void Other(int v)
{
    g_Calls += "o" + std::to_string(v);
}
void RegistersAnother(int)
{
    g_Calls += "r";
    g_List->Register(Other);
}

class EngineCallbackListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        std::memset(static_cast<void*>(&list), 0, sizeof(list));
        g_List = &list;
    }
    IntList list;
};

TEST_F(EngineCallbackListTest, InvokesInOrderWithUserDataWhereGiven)
{
    list.Register(Plain);
    list.Register(nullptr, WithData, "u");
    list.Register(Other);
    list.Invoke(3);
    EXPECT_EQ(g_Calls, "p3u3o3");

    list.Register(Plain);
    list.Unregister(Plain); // the first one only; later entries move down
    g_Calls.clear();
    list.Invoke(1);
    EXPECT_EQ(g_Calls, "u1o1p1");
    list.Unregister(WithData);
    list.Unregister(Plain);
    list.Unregister(Plain); // absent: nothing
    EXPECT_EQ(list.count, 1);
}

TEST_F(EngineCallbackListTest, EntriesAddedDuringInvokeRunInThePass)
{
    list.Register(RegistersAnother);
    list.Invoke(2);
    EXPECT_EQ(g_Calls, "ro2");
    EXPECT_EQ(list.count, 2);
}

TEST_F(EngineCallbackListTest, SixtyFifthRegistrationIsRefusedWithAnError)
{
    for (int i = 0; i < IntList::kMaxCallback; ++i)
        list.Register(Plain);
    std::string console;
    {
        ConsoleCapture capture(ConsoleCapture::kAllOutput);
        list.Register(Other);
        console = capture.Text();
    }
    EXPECT_EQ(list.count, 64);
    EXPECT_NE(console.find("Callback registration failed. Increase kMaxCallback."), std::string::npos);
    list.Invoke(0);
    EXPECT_EQ(g_Calls.find('o'), std::string::npos);
}

// Nothing in the engine registers before main here: every one of the 48 lists, read at its
// fixed place in the block, starts empty.
TEST(EngineCallbacksTest, AllFortyEightListsStartEmpty)
{
    const EngineCallbacks& block = GetEngineCallbacks();
    const char* bytes = reinterpret_cast<const char*>(&block);
    for (int i = 0; i < kEngineCallbackListCount; ++i) {
        int count = -1;
        std::memcpy(&count, bytes + i * sizeof(EngineCallbacks::Slot) + offsetof(EngineCallbacks::Slot, count),
                    sizeof(count));
        EXPECT_EQ(count, 0) << "list " << i;
    }
}
} // namespace
