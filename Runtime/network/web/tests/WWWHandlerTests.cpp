// The body's upload handler and the response's download buffer: what the transport reads
// and what the progress figures say.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/network/web/DownloadHandler.h"
#include "Runtime/network/web/UploadHandler.h"

namespace {

template <class T, class... Args> T* New(Args&&... args)
{
    return VorlaNew<T>(kMemLabelWebRequest, std::forward<Args>(args)...);
}

TEST(UploadHandlerRaw, WithoutABodyTheReadFailsAndProgressIsComplete)
{
    const char bytes[] = "x";
    for (UploadHandlerRaw* handler : {New<UploadHandlerRaw>(nullptr, 5), New<UploadHandlerRaw>(bytes, 0)}) {
        char out[4];
        EXPECT_EQ(4294967295u, handler->CopyNextBytes(out, 1, sizeof out));
        EXPECT_EQ(1.0f, handler->GetProgress());
        EXPECT_EQ(0u, handler->GetRemaining());
        EXPECT_EQ(nullptr, handler->GetData());
        handler->Release();
    }
}

TEST(UploadHandlerRaw, CopiesAPrivateCopyInPiecesAndReadsAgainAfterAReset)
{
    std::string body = "vorla-body";
    UploadHandlerRaw* handler = New<UploadHandlerRaw>(body.data(), body.size());
    body[0] = 'X'; // the handler has its own copy
    char out[32] = {};
    EXPECT_EQ(4u, handler->CopyNextBytes(out, 2, 2));
    EXPECT_FLOAT_EQ(0.4f, handler->GetProgress());
    EXPECT_EQ(6u, handler->GetRemaining());
    EXPECT_EQ(6u, handler->CopyNextBytes(out + 4, 1, 100)); // only the rest
    EXPECT_EQ(0u, handler->CopyNextBytes(out, 1, 100));
    EXPECT_EQ("vorla-body", std::string(out));
    EXPECT_EQ(1.0f, handler->GetProgress());
    handler->ResetRead();
    EXPECT_EQ(10u, handler->GetRemaining());
    EXPECT_EQ(3u, handler->CopyNextBytes(out, 1, 3));
    EXPECT_EQ("vor", std::string(out, 3));
    handler->Retain();
    handler->Release(); // one reference left
    EXPECT_EQ(3u, handler->GetSent());
    handler->Release();
}

TEST(DownloadHandlerBuffer, ProgressIsTheReceivedShareOfTheReservation)
{
    DownloadHandlerBuffer* buffer = New<DownloadHandlerBuffer>();
    EXPECT_EQ(0.0f, buffer->GetProgress());
    buffer->ReserveExpected(1000);
    const std::vector<uint8_t> block(250, 7);
    EXPECT_EQ(250u, buffer->ReceiveData(block.data(), block.size()));
    EXPECT_FLOAT_EQ(0.25f, buffer->GetProgress());
    buffer->ReserveExpected(500); // never shrinks
    EXPECT_EQ(1000u, buffer->GetCapacity());
    EXPECT_FLOAT_EQ(0.25f, buffer->GetProgress());
    for (int i = 0; i < 5; ++i)
        buffer->ReceiveData(block.data(), block.size());
    EXPECT_EQ(1500u, buffer->GetSize());
    EXPECT_EQ(2000u, buffer->GetCapacity()); // doubled
    EXPECT_FLOAT_EQ(0.75f, buffer->GetProgress());
    EXPECT_FALSE(buffer->IsDone());
    buffer->OnCompleted();
    EXPECT_TRUE(buffer->IsDone());
    EXPECT_EQ(1.0f, buffer->GetProgress());
    EXPECT_EQ(7, buffer->GetData()[1499]);
    buffer->Release();

    // Nothing reserved: the first block sets the capacity to its size.
    DownloadHandlerBuffer* unannounced = New<DownloadHandlerBuffer>();
    unannounced->ReceiveData(block.data(), 100);
    EXPECT_EQ(1.0f, unannounced->GetProgress());
    unannounced->ReceiveData(block.data(), 50);
    EXPECT_EQ(200u, unannounced->GetCapacity());
    EXPECT_FLOAT_EQ(0.75f, unannounced->GetProgress());
    unannounced->Release();
}

TEST(DownloadHandlerBuffer, AHugeAnnouncedLengthTakesNoMemoryUntilTheBytesCome)
{
    DownloadHandlerBuffer* buffer = New<DownloadHandlerBuffer>();
    buffer->ReserveExpected(1ull << 50); // a server's claim
    EXPECT_EQ(1ull << 50, buffer->GetCapacity());
    const char bytes[] = "small";
    buffer->ReceiveData(bytes, 5);
    EXPECT_EQ(5u, buffer->GetSize());
    EXPECT_EQ("small", std::string(reinterpret_cast<const char*>(buffer->GetData()), 5));
    buffer->Release();
}

TEST(DownloadHandlerBuffer, ReadersOnAnotherThreadWhileTheBufferGrows)
{
    DownloadHandlerBuffer* buffer = New<DownloadHandlerBuffer>();
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        uint64_t last = 0;
        while (!stop.load()) {
            buffer->Lock();
            const uint64_t size = buffer->GetSize();
            const uint8_t* data = buffer->GetData();
            if (size != 0) {
                EXPECT_EQ(static_cast<uint8_t>((size - 1) & 0xFF), data[size - 1]);
            }
            buffer->Unlock();
            EXPECT_GE(size, last);
            last = size;
            const float progress = buffer->GetProgress();
            EXPECT_TRUE(progress >= 0.0f && progress <= 1.0f);
        }
    });
    for (int i = 0; i < 20000; ++i) {
        const uint8_t byte = static_cast<uint8_t>(i & 0xFF);
        buffer->ReceiveData(&byte, 1);
    }
    stop.store(true);
    reader.join();
    EXPECT_EQ(20000u, buffer->GetSize());
    buffer->Release();
}

} // namespace
