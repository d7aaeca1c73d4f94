#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/VertexDeclarationCache.h"

namespace {

class CountingDeclarations : public VertexDeclarationCache
{
public:
    ~CountingDeclarations() override { ClearVertexDeclarations(); }
    std::atomic<int> created{0};
    std::atomic<int> destroyed{0};
    using VertexDeclarationCache::GetPendingLock;

protected:
    VertexDeclaration* CreateVertexDeclaration(const VertexChannelsInfo&) override
    {
        ++created;
        // Widens the window in which a second thread could make a duplicate.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return new VertexDeclaration();
    }
    void DestroyVertexDeclaration(VertexDeclaration* declaration) override
    {
        ++destroyed;
        delete declaration;
    }
};

VertexChannelsInfo Layout(uint8_t offset)
{
    VertexChannelsInfo layout;
    layout.channels[0] = {0, offset, 0, 3};
    return layout;
}

TEST(VertexDeclarationCache, ThreadsAskingForOneNewLayoutShareOneDeclaration)
{
    for (int round = 0; round < 20; ++round) {
        CountingDeclarations cache;
        const VertexChannelsInfo layout = Layout(static_cast<uint8_t>(round));
        std::atomic<bool> go{false};
        VertexDeclaration* seen[4] = {};
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&, t] {
                while (!go.load())
                    std::this_thread::yield();
                seen[t] = cache.GetVertexDeclaration(layout);
            });
        go = true;
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_EQ(1, cache.created.load());
        for (VertexDeclaration* declaration : seen)
            EXPECT_EQ(seen[0], declaration);
    }
}

TEST(VertexDeclarationCache, PublishedLookupsTakeNoLock)
{
    CountingDeclarations cache;
    VertexDeclaration* made = cache.GetVertexDeclaration(Layout(12));
    cache.MergePendingVertexDeclarations();
    cache.GetPendingLock().Lock();
    auto lookup = std::async(std::launch::async, [&] { return cache.GetVertexDeclaration(Layout(12)); });
    const bool finished = lookup.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    cache.GetPendingLock().Unlock();
    EXPECT_TRUE(finished) << "the lookup waited for the pending lock";
    EXPECT_EQ(made, lookup.get());
    EXPECT_EQ(1, cache.created.load());
}

TEST(VertexDeclarationCache, EveryByteOfTheLayoutCountsAndClearingStartsAgain)
{
    CountingDeclarations cache;
    VertexChannelsInfo unusedChannelDiffers = Layout(0);
    unusedChannelDiffers.channels[7].format = 1;
    VertexDeclaration* first = cache.GetVertexDeclaration(Layout(0));
    VertexDeclaration* second = cache.GetVertexDeclaration(unusedChannelDiffers);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, cache.GetVertexDeclaration(Layout(0))) << "found in the pending map";
    EXPECT_EQ(2, cache.created.load());

    cache.ClearVertexDeclarations();
    EXPECT_EQ(2, cache.destroyed.load()) << "pending declarations are merged, then destroyed";
    cache.GetVertexDeclaration(Layout(0));
    EXPECT_EQ(3, cache.created.load());
}

} // namespace
