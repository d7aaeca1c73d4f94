#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/serialization/async/AsyncReadManager.h"

// A read of a file that cannot be opened fails without keeping the file: the failed
// open once wrote through a reference into the map entry it had just erased. Later
// requests for the path try again and read the file once it exists.
TEST(AsyncReadManager, AMissingFileFailsEachReadAndIsOpenedOnceItExists)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/later.resS";
    AsyncReadManager manager;
    char buffer[4] = {};
    for (int attempt = 0; attempt < 2; ++attempt) {
        AsyncReadRequest request;
        request.path = path.c_str();
        request.destination = buffer;
        request.size = sizeof(buffer);
        manager.Request(request);
        AsyncReadManager::WaitDone(request);
        EXPECT_EQ(kAsyncReadFailed, request.status.load());
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    ASSERT_NE(nullptr, out);
    std::fputs("Vorla", out);
    std::fclose(out);
    AsyncReadRequest request;
    request.path = path.c_str();
    request.destination = buffer;
    request.size = sizeof(buffer);
    request.offset = 1;
    manager.Request(request);
    AsyncReadManager::WaitDone(request);
    EXPECT_EQ(kAsyncReadDone, request.status.load());
    EXPECT_EQ(std::string("orla"), std::string(buffer, 4));
}
