#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include <cstring>
#include <string>

namespace {
std::string g_Calls;

void RecordInit(void* userData)
{
    g_Calls += "i";
    g_Calls += static_cast<const char*>(userData);
}
void RecordCleanup(void* userData)
{
    g_Calls += "c";
    g_Calls += static_cast<const char*>(userData);
}

class InitCleanupCallbacks : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Calls.clear();
        std::memset(static_cast<void*>(&table), 0, sizeof(table));
    }
    InitCleanupCallbackTable table;
};

TEST_F(InitCleanupCallbacks, InitRunsByOrderCleanupInReverse)
{
    table.Register(RecordInit, RecordCleanup, 1, const_cast<char*>("1"));
    table.Register(RecordInit, RecordCleanup, -1, const_cast<char*>("-"));
    table.Register(RecordInit, RecordCleanup, 0, const_cast<char*>("0"));
    table.Register(nullptr, RecordCleanup, 0, const_cast<char*>("n")); // cleanup only
    table.ExecuteInit();
    EXPECT_EQ(g_Calls.substr(0, 4), "i-i0");
    EXPECT_EQ(g_Calls.substr(4), "i1");
    g_Calls.clear();
    table.ExecuteCleanup();
    // The two order-0 entries may come in either order.
    EXPECT_EQ(g_Calls.substr(0, 2), "c1");
    EXPECT_EQ(g_Calls.size(), 8u);
    EXPECT_EQ(g_Calls.substr(6), "c-");
    EXPECT_NE(g_Calls.find("cn"), std::string::npos);

    // Nothing is removed and done stays set.
    g_Calls.clear();
    table.ExecuteInit();
    EXPECT_EQ(g_Calls, "");
    EXPECT_EQ(table.GetCount(), 4);
}

InitCleanupCallbackTable* g_Table = nullptr;
void RegisterMoreDuringInit(void*)
{
    g_Calls += "r";
    g_Table->Register(RecordInit, nullptr, -5, const_cast<char*>("late"));
}

TEST_F(InitCleanupCallbacks, LaterPassesRunOnlyNewEntries)
{
    g_Table = &table;
    table.Register(RegisterMoreDuringInit, nullptr, 0, nullptr);
    table.ExecuteInit();
    EXPECT_EQ(g_Calls, "rilate"); // added during the pass, run in the same pass

    g_Calls.clear();
    table.Register(RecordInit, nullptr, 3, const_cast<char*>("new"));
    table.ExecuteInit();
    EXPECT_EQ(g_Calls, "inew");
}

TEST_F(InitCleanupCallbacks, FourHundredEntriesThenTheProcessEnds)
{
    for (int i = 0; i < InitCleanupCallbackTable::kMaxEntries; ++i)
        table.Register(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(table.GetCount(), 400);
    // At once: an exit handler would print, but the child's output stays empty.
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            table.Register(nullptr, nullptr, 0, nullptr);
        },
        ::testing::ExitedWithCode(255), "^$");
}

TEST(StartupCallbacks, RegisterStartupCallbacksReturnsItsValue)
{
    int before = GetInitCleanupCallbackTable().GetCount();
    EXPECT_EQ(RegisterStartupCallbacks(17, nullptr, nullptr, 0, nullptr), 17);
    EXPECT_EQ(GetInitCleanupCallbackTable().GetCount(), before + 1);
}

struct Counted
{
    static int constructed;
    static int destroyed;
    alignas(32) int value = 5;
    Counted() { ++constructed; }
    ~Counted() { ++destroyed; }
};
int Counted::constructed = 0;
int Counted::destroyed = 0;

TEST_F(InitCleanupCallbacks, HolderCreatesAndDestroysItsObject)
{
    struct Case
    {
        int createMode;
        bool createdNow;
        bool createdByInit;
    };
    const Case cases[] = {{0, true, true}, {1, false, true}, {2, false, false}};
    for (const Case& c : cases) {
        SetUp();
        Counted::constructed = Counted::destroyed = 0;
        StaticObject<Counted> holder(kMemLabelUtility, "Area", nullptr, c.createMode, 0, table);
        EXPECT_EQ(holder.Get() != nullptr, c.createdNow) << c.createMode;
        table.ExecuteInit();
        ASSERT_EQ(holder.Get() != nullptr, c.createdByInit) << c.createMode;
        EXPECT_EQ(Counted::constructed, c.createdByInit ? 1 : 0);
        if (holder.Get()) {
            EXPECT_EQ(holder.Get()->value, 5);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(holder.Get()) % 32, 0u);
        }
        EXPECT_EQ(holder.GetLabel(), kMemLabelUtility);
        EXPECT_EQ(holder.GetAlignment(), 16);
        EXPECT_STREQ(holder.GetObjectName(), "");
        table.ExecuteCleanup();
        EXPECT_EQ(holder.Get(), nullptr);
        EXPECT_EQ(Counted::destroyed, Counted::constructed);
        table.ExecuteCleanup(); // a second shut-down finds nothing to destroy
        EXPECT_EQ(Counted::destroyed, Counted::constructed);
    }
}

TEST_F(InitCleanupCallbacks, HolderNamesKeepThirtyOneCharacters)
{
    const char* forty = "0123456789012345678901234567890123456789";
    StaticObject<int> holder(kMemLabelUtility, forty, "Name", StaticObjectHolder::kCreateManually, 0, table);
    EXPECT_EQ(std::string(holder.GetAreaName()), std::string(forty, 31));
    EXPECT_STREQ(holder.GetObjectName(), "Name");
    table.ExecuteCleanup();
}
} // namespace
