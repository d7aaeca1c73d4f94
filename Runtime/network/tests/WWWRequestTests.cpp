#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "Runtime/network/WWWRequest.h"

namespace {

TEST(WWWRequest, ReportsAreRecordedAndTheEndComesOnce)
{
    int completions = 0;
    WWWRequest request(0, [&](WWWRequest& finished) {
        ++completions;
        EXPECT_TRUE(finished.IsFinished());
    });
    EXPECT_EQ(UINT64_MAX, request.ConnectionTimeoutSeconds());
    // Reports come from the connection's thread.
    std::thread connection([&] {
        WWWReportStatus(&request, 404, "not found");
        WWWReportResponse(&request, 404, 5, "Status: HTTP/1.1 404 not found\n");
        WWWReportReceivedData(&request, "gone.", 5, 5);
        WWWReportSentData(&request, 3, 3);
        WWWReportFinished(&request);
        WWWReportFinished(&request);
    });
    connection.join();
    EXPECT_EQ(1, completions);
    EXPECT_EQ(404, request.GetErrorCode());
    EXPECT_STREQ("not found", request.GetErrorText().c_str());
    EXPECT_EQ(404, request.GetResponseStatus());
    EXPECT_EQ(5u, request.GetExpectedLength());
    const dynamic_array<uint8_t> data = request.GetData();
    EXPECT_EQ("gone.", std::string(data.begin(), data.end()));
    EXPECT_EQ(3u, request.GetBytesSent());
    const dynamic_array<EngineString> order = request.GetReportOrder();
    ASSERT_EQ(4u, order.size());
    EXPECT_STREQ("status", order[0].c_str());
    EXPECT_STREQ("response", order[1].c_str());
    EXPECT_STREQ("data", order[2].c_str());
    EXPECT_STREQ("finished", order[3].c_str());
}

TEST(WWWRequest, DataAfterTheTimeOutFailsTheRequest)
{
    WWWRequest request(2);
    EXPECT_EQ(0u, request.ConnectionTimeoutSeconds());
    EXPECT_EQ(60u, WWWRequest(60500).ConnectionTimeoutSeconds());
    usleep(5000);
    WWWReportReceivedData(&request, "late", 4, 4);
    WWWReportSentData(&request, 4, 4);
    EXPECT_EQ(-1001, request.GetErrorCode());
    EXPECT_STREQ("The connection timed out.", request.GetErrorText().c_str());
    EXPECT_TRUE(request.GetData().empty());
    EXPECT_EQ(0u, request.GetBytesSent());
}

} // namespace
