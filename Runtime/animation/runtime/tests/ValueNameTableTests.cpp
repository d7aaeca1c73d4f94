// The well-known value names and their CRC-32 ids.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <vector>

#include "Runtime/animation/runtime/ValueNameTable.h"
#include "Runtime/foundation/hash/CRC32.h"

using namespace velmora::animation;

TEST(ValueNameTable, IdsAreTheCRC32OfTheNames)
{
    // Concurrent first calls share one build.
    std::vector<const ValueNameTable*> seen(4, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &GetValueNameTable(); });
    for (std::thread& t : threads)
        t.join();
    const ValueNameTable& table = GetValueNameTable();
    for (const ValueNameTable* t : seen)
        EXPECT_EQ(t, &table);

    EXPECT_EQ(GetValueNameId(kValueNameGravityWeight), 0x7D7FBE84u);
    EXPECT_STREQ(table.entries[43].name, "GravityWeight");
    EXPECT_EQ(GetValueNameId(0), 0xBE047A60u);
    EXPECT_STREQ(table.entries[0].name, "T");
    EXPECT_STREQ(table.entries[67].name, "LeftFoot.WeightT");
    EXPECT_STREQ(table.entries[102].name, "DynamicCurve");
    for (const ValueNameEntry& entry : table.entries) {
        ASSERT_NE(entry.name, nullptr);
        EXPECT_EQ(entry.id, CRC32Finish(CRC32Update(CRC32Begin(), entry.name, std::strlen(entry.name))));
    }
    EXPECT_EQ(CRC32Finish(CRC32Update(CRC32Begin(), "", 0)), 0u);
    EXPECT_EQ(GetValueNameId(-1), 0u);
    EXPECT_EQ(GetValueNameId(kValueNameCount), 0u);
}
