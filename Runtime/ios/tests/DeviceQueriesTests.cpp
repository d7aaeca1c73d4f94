#include <gtest/gtest.h>

#include <unistd.h>

#include "Runtime/ios/DeviceQueries.h"

namespace {

TEST(DeviceQueries, PlatformValues)
{
    // The processors this process may run on: at least one, never more than are online.
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_LE(GetProcessorCount(), sysconf(_SC_NPROCESSORS_ONLN));
    const uint32_t memory = GetPhysicalMemoryMB();
    EXPECT_GT(memory, 0u);
    EXPECT_EQ(memory, GetPhysicalMemoryMB());
    EXPECT_EQ(0, GetDeviceGenerationCode());
}

TEST(DeviceQueries, TimeSinceStartupCountsFromTheFirstCall)
{
    const double first = TimeSinceStartup();
    EXPECT_GE(first, 0.0);
    usleep(2000);
    const double later = TimeSinceStartup();
    EXPECT_GE(later - first, 0.0015);
    EXPECT_LT(later, 60.0);
}

TEST(DeviceQueries, RenderingAPI)
{
    EXPECT_EQ(0, ShellGetRenderingAPI());
    ShellSetRenderingAPI(3);
    EXPECT_EQ(3, ShellGetRenderingAPI());
    ShellSetRenderingAPI(0);
}

} // namespace
