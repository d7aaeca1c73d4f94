#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"

#include <gtest/gtest.h>

TEST(LogSmoke, ReportsWithoutStopping)
{
    ErrorFormat("value %d", 3);
    void* p = VORLA_MALLOC(kMemLabelDefault, 10);
    EXPECT_NE(p, nullptr);
    VORLA_FREE(kMemLabelDefault, p);
}
