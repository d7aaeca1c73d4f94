#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/GfxDevice/VertexDeclarationCache.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/meshes/StaticVertexFormat.h"
#include "Runtime/testing/LogCapture.h"

// Records of two modules, registered by static initialisers as a module does.
StaticVertexFormat g_TestQuadFormat(0x0D);
StaticVertexFormat g_TestNormalFormat(0x02);

namespace {

// A device that hands out one declaration per layout and keeps every layout it was asked
// to make one for.
class DeclarationDevice : public GfxDeviceRecording
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& layout) override
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        requests.push_back(layout);
        declarations.push_back(std::make_unique<VertexDeclaration>());
        return declarations.back().get();
    }
    std::vector<VertexChannelsInfo> requests;
    std::vector<std::unique_ptr<VertexDeclaration>> declarations;

private:
    std::mutex m_Mutex;
};

// The layout of channels with default formats in one stream.
VertexChannelsInfo DefaultLayout(uint32_t channels)
{
    VertexChannelsInfo layout;
    BuildChannelLayoutFromMask(channels, kDefaultChannelFormats, layout.channels);
    return layout;
}

std::string Describe(const VertexChannelsInfo& layout)
{
    std::string text;
    for (int c = 0; c < kShaderChannelCount; ++c) {
        const ChannelInfo& i = layout.channels[c];
        text += "{" + std::to_string(i.stream) + "," + std::to_string(i.offset) + "," + std::to_string(i.format) + "," +
                std::to_string(i.dimension) + "}";
    }
    return text;
}

class VertexFormatTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevicePresent() ? &GetGfxDevice() : nullptr;
        m_PreviousChannels = GetGraphicsCapabilities().requiredVertexChannels;
        SetGfxDevice(&device);
    }
    void TearDown() override
    {
        SetGfxDevice(m_PreviousDevice);
        GetGraphicsCapabilities().requiredVertexChannels = m_PreviousChannels;
    }

    DeclarationDevice device;

private:
    GfxDevice* m_PreviousDevice = nullptr;
    int32_t m_PreviousChannels = 0;
};

TEST_F(VertexFormatTest, DeclarationsFillMissingChannels)
{
    // Position and uv0 in stream 0; colour and uv2 in stream 1.
    VertexChannelsInfo split;
    split.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    split.channels[kShaderChannelTexCoord0] = ChannelInfo{0, 12, kChannelFormatFloat16, 2};
    split.channels[kShaderChannelColor] = ChannelInfo{1, 0, kChannelFormatUNorm8, 4};
    split.channels[kShaderChannelTexCoord2] = ChannelInfo{1, 4, kChannelFormatFloat32, 2};
    const ChannelInfo uv0 = split.channels[kShaderChannelTexCoord0];
    const ChannelInfo uv2 = split.channels[kShaderChannelTexCoord2];
    const ChannelInfo none;
    struct Case
    {
        const char* name;
        VertexChannelsInfo layout;
        int32_t deviceChannels; // the device's default-stream mask
        uint32_t requested;
        std::vector<ChannelInfo> expected; // eight entries
    };
    const Case cases[] = {
        {"uv1 reads uv0",
         DefaultLayout(0x09),
         0,
         0x11,
         {ChannelInfo{0, 0, 0, 3}, none, none, none, ChannelInfo{0, 12, 0, 2}, none, none, none}},
        {"uv1 and uv3 read the nearest lower set, requested or not",
         split,
         0,
         0x51,
         {ChannelInfo{0, 0, 0, 3}, none, none, none, uv0, none, uv2, none}},
        {"uv0 without texture coordinates or default stream stays absent",
         DefaultLayout(0x01),
         134,
         0x09,
         {ChannelInfo{0, 0, 0, 3}, none, none, none, none, none, none, none}},
        {"normal and tangent share one kind-1 stream, colour gets kind 0",
         DefaultLayout(0x01),
         134,
         0x87,
         {ChannelInfo{0, 0, 0, 3}, ChannelInfo{1, 0, 2, 4}, ChannelInfo{2, 0, 2, 4}, none, none, none, none,
          ChannelInfo{1, 4, 2, 4}}},
        {"default streams follow every stream of the format",
         split,
         0xFF,
         0x8F,
         {ChannelInfo{0, 0, 0, 3}, ChannelInfo{2, 0, 2, 4}, ChannelInfo{1, 0, 2, 4}, uv0, none, none, none,
          ChannelInfo{2, 4, 2, 4}}},
        {"uv0 on a device that wants it gets kind 0 at offset 4",
         DefaultLayout(0x01),
         0x08,
         0x09,
         {ChannelInfo{0, 0, 0, 3}, none, none, ChannelInfo{1, 4, 2, 4}, none, none, none, none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GetGraphicsCapabilities().requiredVertexChannels = c.deviceChannels;
        VertexFormat format(1, c.layout, false);
        device.requests.clear();
        ASSERT_NE(nullptr, format.GetVertexDeclaration(c.requested));
        ASSERT_EQ(1u, device.requests.size());
        VertexChannelsInfo expected;
        std::copy(c.expected.begin(), c.expected.end(), expected.channels);
        EXPECT_EQ(Describe(expected), Describe(device.requests[0]));
    }
}

TEST_F(VertexFormatTest, SecondFormatStreamsFollowAndItsChannelsWin)
{
    GetGraphicsCapabilities().requiredVertexChannels = 0;
    VertexChannelsInfo first;
    first.channels[kShaderChannelVertex] = ChannelInfo{0, 0, kChannelFormatFloat32, 3};
    first.channels[kShaderChannelNormal] = ChannelInfo{1, 0, kChannelFormatFloat32, 3};
    VertexChannelsInfo second;
    second.channels[kShaderChannelNormal] = ChannelInfo{0, 0, kChannelFormatSNorm8, 4};
    second.channels[kShaderChannelTexCoord1] = ChannelInfo{0, 4, kChannelFormatFloat32, 2};
    VertexFormat a(1, first, false);
    VertexFormat b(2, second, false);
    VertexDeclaration* both = a.GetVertexDeclaration(0x13, &b);
    ASSERT_EQ(1u, device.requests.size());
    const VertexChannelsInfo& made = device.requests[0];
    EXPECT_EQ(Describe(first).substr(0, 9), Describe(made).substr(0, 9)) << "position from the first format";
    EXPECT_EQ(2, made.channels[kShaderChannelNormal].stream);
    EXPECT_EQ(kChannelFormatSNorm8, made.channels[kShaderChannelNormal].format);
    EXPECT_EQ(2, made.channels[kShaderChannelTexCoord1].stream);
    EXPECT_EQ(4, made.channels[kShaderChannelTexCoord1].offset);

    // The second format is part of the key; the same request is served from the cache.
    EXPECT_EQ(both, a.GetVertexDeclaration(0x13, &b));
    VertexDeclaration* alone = a.GetVertexDeclaration(0x13);
    EXPECT_NE(both, alone);
    EXPECT_EQ(2u, device.requests.size());
}

TEST_F(VertexFormatTest, ChannelsOutsideTheFormatLeaveTheKeyUnchanged)
{
    GetGraphicsCapabilities().requiredVertexChannels = 0x04; // colour
    VertexFormat format(3, DefaultLayout(0x03), false);
    VertexDeclaration* base = format.GetVertexDeclaration(0x03);
    // The tangent is in neither the format, the device's mask nor the texture coordinates.
    EXPECT_EQ(base, format.GetVertexDeclaration(0x83));
    EXPECT_EQ(1u, device.requests.size());
    // Colour (the device's) and a texture coordinate are part of the key.
    EXPECT_NE(base, format.GetVertexDeclaration(0x07));
    EXPECT_NE(base, format.GetVertexDeclaration(0x43));
    EXPECT_EQ(3u, device.requests.size());
    // Without a device there is nothing to make and nothing is cached.
    SetGfxDevice(nullptr);
    EXPECT_EQ(nullptr, format.GetVertexDeclaration(0x01));
    SetGfxDevice(&device);
    EXPECT_NE(nullptr, format.GetVertexDeclaration(0x01));
}

TEST_F(VertexFormatTest, NullAnswersAreKeptAndEachDeviceGetsItsOwnDeclarations)
{
    GetGraphicsCapabilities().requiredVertexChannels = 0;
    VertexFormat format(4, DefaultLayout(0x8F), false);
    const uint32_t keys[] = {0x01, 0x03, 0x0D};
    // The recording device makes no declarations: its null answer is cached like any other,
    // so a scene drawn frame after frame publishes no more tables than it has keys.
    GfxDeviceRecording recording;
    SetGfxDevice(&recording);
    for (int frame = 0; frame < 200; ++frame) {
        for (uint32_t key : keys)
            EXPECT_EQ(nullptr, format.GetVertexDeclaration(key));
    }
    EXPECT_EQ(3u, format.CountCacheTables());

    // Devices replacing one another: each is asked for its own declarations (the last one's
    // are gone with it) and the tables of the one before are freed.
    for (int round = 0; round < 50; ++round) {
        DeclarationDevice next;
        SetGfxDevice(&next);
        EXPECT_EQ(0u, format.CountCacheTables());
        for (int frame = 0; frame < 3; ++frame) {
            for (uint32_t key : keys)
                EXPECT_NE(nullptr, format.GetVertexDeclaration(key));
        }
        ASSERT_EQ(3u, next.requests.size()) << "round " << round;
        EXPECT_EQ(next.declarations[0].get(), format.GetVertexDeclaration(keys[0]));
        EXPECT_EQ(3u, format.CountCacheTables());
        SetGfxDevice(&device);
    }
}

TEST_F(VertexFormatTest, ConcurrentRequestsMakeOneDeclarationPerKeyAndAClearStartsOver)
{
    // Threads asking for many keys of one format in different orders, while others are being
    // made: every key is made once and every thread gets that declaration for it.
    GetGraphicsCapabilities().requiredVertexChannels = 0;
    VertexFormat format(9, DefaultLayout(0xFF), false);
    const int kThreads = 8;
    const uint32_t kKeys = 255;
    std::vector<std::vector<VertexDeclaration*>> got(kThreads, std::vector<VertexDeclaration*>(kKeys + 1));
    std::atomic<int> changed{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 3; ++round) {
                for (uint32_t i = 0; i < kKeys; ++i) {
                    const uint32_t key = 1 + (i * 7 + uint32_t(t) * 31) % kKeys;
                    VertexDeclaration* declaration = format.GetVertexDeclaration(key);
                    if (got[t][key] != nullptr && got[t][key] != declaration)
                        ++changed;
                    got[t][key] = declaration;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, changed.load());
    EXPECT_EQ(kKeys, device.requests.size());
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(got[0], got[t]) << "thread " << t;
    // After a clear (the device's declarations are gone) a key is made anew, once.
    format.ClearDeclarationCache();
    VertexDeclaration* remade = format.GetVertexDeclaration(0x0F);
    EXPECT_EQ(kKeys + 1, device.requests.size());
    EXPECT_EQ(remade, format.GetVertexDeclaration(0x0F));
    EXPECT_EQ(kKeys + 1, device.requests.size());
}

TEST_F(VertexFormatTest, ManagerGivesOneFormatPerLayout)
{
    MeshVertexFormatManager manager;
    VertexFormat* a = manager.GetVertexFormat(DefaultLayout(0x0D));
    VertexFormat* b = manager.GetVertexFormat(DefaultLayout(0x8F));
    EXPECT_EQ(1u, a->GetID());
    EXPECT_EQ(2u, b->GetID());
    EXPECT_EQ(0x0Du, a->GetChannelMask());
    EXPECT_FALSE(a->UsesRealDevice());
    EXPECT_EQ(a, manager.GetVertexFormat(DefaultLayout(0x0D)));
    EXPECT_EQ(2, manager.GetFormatCount());
    // The same channels elsewhere are another layout.
    VertexChannelsInfo moved = DefaultLayout(0x0D);
    moved.channels[kShaderChannelColor].stream = 1;
    moved.channels[kShaderChannelColor].offset = 0;
    EXPECT_EQ(3u, manager.GetVertexFormat(moved)->GetID());

    // Chunk jobs draw at once: every thread gets the same formats and declarations.
    GetGraphicsCapabilities().requiredVertexChannels = 0;
    device.requests.clear();
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    std::vector<VertexDeclaration*> seen(8, nullptr);
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                VertexFormat* format = manager.GetVertexFormat(DefaultLayout(0x01u | (1u << (1 + i % 4))));
                VertexDeclaration* declaration = format->GetVertexDeclaration(0x1F);
                if (i % 4 == 0) {
                    if (seen[t] == nullptr)
                        seen[t] = declaration;
                    else if (seen[t] != declaration)
                        ++mismatches;
                }
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
    EXPECT_EQ(7, manager.GetFormatCount());
    EXPECT_EQ(4u, device.requests.size()) << "one declaration per format and key";
    for (int t = 1; t < 8; ++t)
        EXPECT_EQ(seen[0], seen[t]);
}

TEST(StaticVertexFormat, ResolvedInRegistrationOrderAtGraphicsStartUp)
{
    // The engine's records were resolved by the graphics start-up of the test program.
    ASSERT_NE(nullptr, g_TestQuadFormat.Get());
    ASSERT_NE(nullptr, g_TestNormalFormat.Get());
    EXPECT_EQ(g_TestQuadFormat.Get(), GetMeshVertexFormatManager().GetVertexFormat(DefaultLayout(0x0D)));
    const VertexChannelsInfo& quad = g_TestQuadFormat.Get()->GetLayout();
    EXPECT_EQ(12, quad.channels[kShaderChannelColor].offset);
    EXPECT_EQ(16, quad.channels[kShaderChannelTexCoord0].offset);
    EXPECT_EQ(0x02u, g_TestNormalFormat.Get()->GetChannelMask());

    StaticVertexFormatRegistry registry = {};
    MeshVertexFormatManager manager;
    StaticVertexFormat records[StaticVertexFormatRegistry::kMaxRecords + 1];
    const uint32_t masks[] = {159, 13, 143, 13};
    for (int i = 0; i < StaticVertexFormatRegistry::kMaxRecords; ++i)
        EXPECT_TRUE(registry.Register(records[i], masks[i % 4]));
    LogCapture log;
    EXPECT_FALSE(registry.Register(records[StaticVertexFormatRegistry::kMaxRecords], 15));
    EXPECT_EQ(1u, log.messages.size());
    for (const StaticVertexFormat& record : records)
        EXPECT_EQ(nullptr, record.Get()) << "null before graphics start-up";
    registry.Resolve(manager);
    EXPECT_EQ(1u, records[0].Get()->GetID());
    EXPECT_EQ(2u, records[1].Get()->GetID());
    EXPECT_EQ(3u, records[2].Get()->GetID());
    EXPECT_EQ(records[1].Get(), records[3].Get());
    EXPECT_EQ(records[0].Get(), records[16].Get());
    EXPECT_EQ(nullptr, records[StaticVertexFormatRegistry::kMaxRecords].Get()) << "the refused record";
    EXPECT_EQ(3, manager.GetFormatCount());
}

} // namespace
