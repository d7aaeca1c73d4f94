// The procedural-texture kit: linking (renumbered UIDs, constants, selection, shuffles)
// and the engine's outputs, which are deterministic in their inputs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/proctex/ProcTex.h"

namespace {

const std::string kAssembly = "VorlaProcTex 1\n"
                              "input 1 $outputsize 5 3 2 0 0\n"
                              "input 2 $randomseed 4 0 0 0 0\n"
                              "input 3 tint 3 1 0 0 1\n"
                              "input 4 cell 4 2 0 0 0\n"
                              "output 10 diffuse 0 solid tint\n"
                              "output 11 pattern 7 checker tint cell\n"
                              "output 12 grain 0 noise tint\n";

struct Computed
{
    uint32_t uid;
    int width, height, levels;
    std::vector<uint8_t> pixels;
};

std::vector<std::vector<uint32_t>> g_Collisions;
std::vector<Computed> g_Computed;

void OnCollision(ProcTexLinkerContext*, int kind, uint32_t oldUID, uint32_t newUID)
{
    g_Collisions.push_back({static_cast<uint32_t>(kind), oldUID, newUID});
}

void* Allocate(size_t size, size_t alignment)
{
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}

void OnOutput(ProcTexHandle*, uint32_t, uint32_t uid, const ProcTexOutput* output, void*)
{
    size_t size = 0;
    int w = output->width, h = output->height;
    for (int level = 0; level < output->mipCount; ++level) {
        size += static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
        w = std::max(1, w / 2);
        h = std::max(1, h / 2);
    }
    const uint8_t* bytes = static_cast<const uint8_t*>(output->buffer);
    g_Computed.push_back({uid, output->width, output->height, output->mipCount, {bytes, bytes + size}});
    std::free(output->buffer);
}

class ProcTexTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Collisions.clear();
        g_Computed.clear();
        ASSERT_EQ(0, proctexLinkerContextCreate(&m_Context, kProcTexLinkerVersion, 27));
        ASSERT_EQ(0, proctexLinkerContextSetCallback(m_Context, &OnCollision));
        ASSERT_EQ(0, proctexLinkerCreate(&m_Linker, m_Context));
        const ProcTexEngineCallbacks callbacks = {&Allocate, &std::free, &OnOutput, nullptr};
        ASSERT_EQ(0, proctexEngineContextCreate(&m_Engine, &callbacks));
    }
    void TearDown() override
    {
        proctexHandleRelease(m_Handle);
        proctexEngineContextRelease(m_Engine);
        proctexLinkerRelease(m_Linker);
        proctexLinkerContextRelease(m_Context);
    }
    // Links and makes the handle over an 8-byte aligned copy.
    void Link()
    {
        const void* bytes = nullptr;
        size_t size = 0;
        ASSERT_EQ(0, proctexLinkerLink(m_Linker, &bytes, &size));
        m_Linked.assign((size + 7) / 8, 0);
        std::memcpy(m_Linked.data(), bytes, size);
        ASSERT_EQ(0, proctexHandleCreate(&m_Handle, m_Engine, m_Linked.data(), size));
    }
    std::vector<std::string> InputNames()
    {
        std::vector<std::string> names;
        ProcTexInputDesc description;
        for (uint32_t i = 0; proctexHandleGetInputDesc(m_Handle, i, &description) == 0; ++i)
            names.push_back(description.name);
        return names;
    }
    const Computed& Compute(uint32_t uid)
    {
        g_Computed.clear();
        EXPECT_EQ(0, proctexHandlePushOutputs(m_Handle, kProcTexPushUIDs, &uid, 1));
        EXPECT_EQ(0, proctexHandleRun(m_Handle, 0));
        EXPECT_EQ(1u, g_Computed.size());
        return g_Computed.back();
    }
    uint32_t IndexOf(const char* name)
    {
        const std::vector<std::string> names = InputNames();
        return static_cast<uint32_t>(std::find(names.begin(), names.end(), name) - names.begin());
    }

    ProcTexLinkerContext* m_Context = nullptr;
    ProcTexLinker* m_Linker = nullptr;
    ProcTexEngineContext* m_Engine = nullptr;
    ProcTexHandle* m_Handle = nullptr;
    std::vector<uint64_t> m_Linked;
};

TEST_F(ProcTexTest, OutputsFollowTheirInputsAndCarryTheirMipChain)
{
    ASSERT_EQ(0, proctexLinkerPushAssembly(m_Linker, kAssembly.data(), kAssembly.size()));
    Link();
    EXPECT_EQ((std::vector<std::string>{"$outputsize", "$randomseed", "tint", "cell"}), InputNames());

    const Computed& solid = Compute(10);
    EXPECT_EQ(8, solid.width);
    EXPECT_EQ(4, solid.height);
    EXPECT_EQ(4, solid.levels) << "8x4, 4x2, 2x1, 1x1";
    EXPECT_EQ((std::vector<uint8_t>{255, 0, 0, 255}), std::vector<uint8_t>(solid.pixels.end() - 4, solid.pixels.end()));

    const float green[4] = {0, 1, 0, 1};
    ASSERT_EQ(0, proctexHandleSetInput(m_Handle, 0, IndexOf("tint"), kProcTexFloat4, green));
    const std::vector<uint8_t> tinted = Compute(10).pixels;
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}), std::vector<uint8_t>(tinted.begin(), tinted.begin() + 4));

    // Checker cells of 2 pixels: pixel 2 of row 0 is black.
    const std::vector<uint8_t> checker = Compute(11).pixels;
    EXPECT_EQ(255, checker[1]);
    EXPECT_EQ(0, checker[2 * 4 + 1]);
    const int32_t cell = 4;
    ASSERT_EQ(0, proctexHandleSetInput(m_Handle, 0, IndexOf("cell"), kProcTexInt, &cell));
    EXPECT_EQ(255, Compute(11).pixels[2 * 4 + 1]);

    // Noise: the same seed gives the same pixels, another seed others.
    const std::vector<uint8_t> first = Compute(12).pixels;
    EXPECT_EQ(first, Compute(12).pixels);
    const int32_t seed = 7;
    ASSERT_EQ(0, proctexHandleSetInput(m_Handle, 0, IndexOf("$randomseed"), kProcTexInt, &seed));
    EXPECT_NE(first, Compute(12).pixels);

    const int32_t sides[2] = {0, 0};
    ASSERT_EQ(0, proctexHandleSetInput(m_Handle, 0, IndexOf("$outputsize"), kProcTexInt2, sides));
    EXPECT_EQ(1, Compute(10).levels);
}

TEST_F(ProcTexTest, APushOfTheSameAssemblyRenumbersItsUIDs)
{
    ASSERT_EQ(0, proctexLinkerPushAssembly(m_Linker, kAssembly.data(), kAssembly.size()));
    EXPECT_TRUE(g_Collisions.empty());
    ASSERT_EQ(0, proctexLinkerPushAssembly(m_Linker, kAssembly.data(), kAssembly.size()));
    EXPECT_EQ((std::vector<std::vector<uint32_t>>{
                  {1, 1, 13}, {1, 2, 14}, {1, 3, 15}, {1, 4, 16}, {0, 10, 17}, {0, 11, 18}, {0, 12, 19}}),
              g_Collisions);
    // Only the selected output links, with the second assembly's renumbered inputs.
    ASSERT_EQ(0, proctexLinkerSelectOutputs(m_Linker, 2, 0));
    ASSERT_EQ(0, proctexLinkerSelectOutputs(m_Linker, 1, 17));
    EXPECT_NE(0, proctexLinkerSelectOutputs(m_Linker, 1, 999));
    Link();
    uint32_t outputs = 0;
    ASSERT_EQ(0, proctexHandleGetOutputCount(m_Handle, &outputs));
    EXPECT_EQ(1u, outputs);
    EXPECT_NE(0, proctexHandlePushOutputs(m_Handle, kProcTexPushUIDs, std::vector<uint32_t>{10}.data(), 1));
    EXPECT_EQ(8, Compute(17).width);
}

TEST_F(ProcTexTest, ConstantsLeaveTheInputsAndShufflesTakeChannels)
{
    ASSERT_EQ(0, proctexLinkerPushAssembly(m_Linker, kAssembly.data(), kAssembly.size()));
    const int32_t seed[4] = {3, 0, 0, 0};
    ASSERT_EQ(0, proctexLinkerSetConstant(m_Linker, 2, seed));
    EXPECT_NE(0, proctexLinkerSetConstant(m_Linker, 99, seed));
    // Red of the solid output into green, alpha of nothing.
    const ProcTexChannels channels = {{0, 10, 0, 0}, {0, 0, 0, 0}};
    uint32_t shuffled = 0;
    ASSERT_EQ(0, proctexLinkerShuffleOutputs(m_Linker, 0, 1, 2, &channels, &shuffled));
    EXPECT_EQ(13u, shuffled);
    Link();
    EXPECT_EQ((std::vector<std::string>{"$outputsize", "tint", "cell"}), InputNames());
    const Computed& result = Compute(shuffled);
    EXPECT_EQ(1, result.levels);
    EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}),
              std::vector<uint8_t>(result.pixels.begin(), result.pixels.begin() + 4));
}

TEST_F(ProcTexTest, AnImageOutputScalesAndTintsTheImageOfItsRun)
{
    const std::string assembly = "VorlaProcTex 1\n"
                                 "input 1 $outputsize 5 2 1 0 0\n"
                                 "input 2 tint 3 1 0.5 1 1\n"
                                 "input 3 picture 6 0 0 0 0\n"
                                 "output 10 framed 0 image tint picture\n";
    ASSERT_EQ(0, proctexLinkerPushAssembly(m_Linker, assembly.data(), assembly.size()));
    Link();
    ProcTexInputDesc description;
    ASSERT_EQ(0, proctexHandleGetInputDesc(m_Handle, IndexOf("picture"), &description));
    EXPECT_EQ(kProcTexImage, description.type);

    // A 2 x 1 image over a 4 x 2 output: each texel covers two columns of both rows.
    const uint8_t pixels[8] = {200, 100, 50, 255, 10, 20, 30, 40};
    const ProcTexImage image = {2, 1, pixels};
    ASSERT_EQ(0, proctexHandleSetInput(m_Handle, 0, IndexOf("picture"), kProcTexImage, &image));
    const Computed& framed = Compute(10);
    ASSERT_EQ(4, framed.width);
    ASSERT_EQ(2, framed.height);
    const std::vector<uint8_t> left = {200, 50, 50, 255}, right = {10, 10, 30, 40};
    for (int pixel = 0; pixel < 8; ++pixel) {
        const std::vector<uint8_t> texel(framed.pixels.begin() + pixel * 4, framed.pixels.begin() + pixel * 4 + 4);
        EXPECT_EQ(pixel % 4 < 2 ? left : right, texel) << pixel;
    }

    // The end of the run drops the description: the next run has the colour alone.
    ASSERT_EQ(0, proctexHandleEnd(m_Handle));
    const std::vector<uint8_t> plain = Compute(10).pixels;
    EXPECT_EQ((std::vector<uint8_t>{255, 128, 255, 255}), std::vector<uint8_t>(plain.begin(), plain.begin() + 4));

    // Descriptions without pixels or past the side limit are refused; width 0 is no image.
    const ProcTexImage refused[] = {{2, 1, nullptr}, {5000, 1, pixels}, {2, 0, pixels}};
    for (const ProcTexImage& bad : refused)
        EXPECT_EQ(kProcTexBadArgument, proctexHandleSetInput(m_Handle, 0, IndexOf("picture"), kProcTexImage, &bad));
    const ProcTexImage none = {0, 0, nullptr};
    EXPECT_EQ(0, proctexHandleSetInput(m_Handle, 0, IndexOf("picture"), kProcTexImage, &none));
    EXPECT_EQ(kProcTexBadArgument, proctexHandleSetInput(m_Handle, 0, IndexOf("picture"), kProcTexFloat, pixels));
}

TEST_F(ProcTexTest, BadAssembliesAndArgumentsAreRefused)
{
    const std::string header = "VorlaProcTex 1\n";
    const std::string bad[] = {
        "",
        "VorlaProcTex 2\n",
        header + "input 0 zero 0 0 0 0 0\n",
        header + "input 1 t 9 0 0 0 0\n",
        header + "input 1 t 0 x 0 0 0\n",
        header + "input 1 t 0 1e30 0 0 0\n",
        header + "output 5 o 0 solid missing\n",
        header + "input 1 t 3 1 1 1 1\noutput 5 o 0 spiral t\n",
        header + "input 1 " + std::string(65, 'n') + " 3 1 1 1 1\n",
        header + std::string(600, 'x') + "\n",
        header + "unknown\n",
        std::string("VorlaProcTex 1\n\0", 16),
    };
    for (const std::string& assembly : bad)
        EXPECT_EQ(kProcTexBadAssembly, proctexLinkerPushAssembly(m_Linker, assembly.data(), assembly.size()))
            << assembly.substr(0, 60);
    const void* bytes = nullptr;
    size_t size = 0;
    EXPECT_EQ(kProcTexNothingToLink, proctexLinkerLink(m_Linker, &bytes, &size));

    ASSERT_EQ(0, proctexLinkerPushAssembly(m_Linker, kAssembly.data(), kAssembly.size()));
    ASSERT_EQ(0, proctexLinkerLink(m_Linker, &bytes, &size));
    std::vector<uint64_t> copy((size + 16) / 8);
    std::memcpy(reinterpret_cast<char*>(copy.data()) + 1, bytes, size);
    EXPECT_EQ(kProcTexBadArgument,
              proctexHandleCreate(&m_Handle, m_Engine, reinterpret_cast<char*>(copy.data()) + 1, size));
    const std::string linked(static_cast<const char*>(bytes), size);
    std::memcpy(copy.data(), linked.data(), size / 2);
    EXPECT_NE(0, proctexHandleCreate(&m_Handle, m_Engine, copy.data(), size / 2)) << "cut linked bytes";
    EXPECT_EQ(nullptr, m_Handle);
    ProcTexLinkerContext* other = nullptr;
    EXPECT_EQ(kProcTexBadArgument, proctexLinkerContextCreate(&other, 1, 27)) << "another linker version";
    EXPECT_EQ(nullptr, other);
}

} // namespace
