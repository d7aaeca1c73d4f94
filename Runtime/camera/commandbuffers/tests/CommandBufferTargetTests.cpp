#include <gtest/gtest.h>

#include "Runtime/camera/commandbuffers/tests/CommandBufferFixture.h"

namespace {

class CommandBufferTargetTest : public CommandBufferDeviceTest
{
protected:
    void SetUp() override
    {
        CommandBufferDeviceTest::SetUp();
        m_Start = &MakeTarget(32, 32);
        m_Other = &MakeTarget(24, 24);
        RenderTexture::SetActive(m_Start);
    }
    // The active render texture when the buffer's probe ran; the start target is active
    // again after the buffer.
    RenderTexture* ProbedAfterRun()
    {
        gProbedTargets.clear();
        Run();
        EXPECT_EQ(m_Start, RenderTexture::GetActive(0)) << "the targets are put back";
        EXPECT_EQ(1u, gProbedTargets.size());
        return gProbedTargets.empty() ? nullptr : gProbedTargets[0];
    }

    RenderTexture* m_Start = nullptr;
    RenderTexture* m_Other = nullptr;
};

} // namespace

TEST_F(CommandBufferTargetTest, EmptyAndClearOnlyBuffersLeaveTheTargetsAlone)
{
    m_Device->SetRecordQueries(true);
    RenderingCommandBuffer& empty = Buffer("Empty");
    m_Device->ClearEntries();
    Run();
    EXPECT_TRUE(m_Device->GetEntryTexts().empty()) << "nothing saved or restored";

    StreamWriter(empty).Clear(kGfxClearColor, 0.0f, 1.0f, 0.0f, 1.0f);
    m_Device->ClearEntries();
    Run();
    EXPECT_EQ(1u, Entries("Clear(").size());
    EXPECT_TRUE(Entries("SetRenderTargets(").empty()) << "no target changed: none restored";
}

TEST_F(CommandBufferTargetTest, TargetIdentifiersResolveToTheirTextures)
{
    const int32_t temp = Id("_VorlaTemp");
    const int32_t twice = Id("_VorlaTwice");
    RenderTexturePool& pool = GetRenderTexturePool();

    // Built-in type 2 without a camera target: the back buffer.
    {
        StreamWriter writer(Buffer("Probe"));
        writer.SetRenderTarget(0, 2, -1);
        writer.PluginEvent(&ProbeTarget, 0);
        LogCapture log;
        EXPECT_EQ(nullptr, ProbedAfterRun());
        EXPECT_TRUE(log.messages.empty());
        m_Lists.RemoveAll();
    }
    // Type 0 without a property: the texture of the instance id.
    {
        StreamWriter writer(Buffer("Probe"));
        writer.SetRenderTarget(m_Other->GetInstanceID(), 0, -1);
        writer.PluginEvent(&ProbeTarget, 0);
        EXPECT_EQ(m_Other, ProbedAfterRun());
        m_Lists.RemoveAll();
    }
    // Type 1: the active texture.
    {
        StreamWriter writer(Buffer("Probe"));
        writer.SetRenderTarget(m_Other->GetInstanceID(), 0, -1);
        writer.SetRenderTarget(0, 1, -1);
        writer.PluginEvent(&ProbeTarget, 0);
        EXPECT_EQ(m_Other, ProbedAfterRun());
        m_Lists.RemoveAll();
    }
    // A released temporary still resolves in the same buffer.
    {
        RenderingCommandBuffer& buffer = Buffer("Probe");
        StreamWriter writer(buffer);
        writer.Acquire(temp, 8, 8);
        writer.Release(temp);
        writer.SetRenderTarget(0, 0, temp);
        writer.PluginEvent(&ProbeTarget, 0);
        RenderTexture* probed = ProbedAfterRun();
        ASSERT_NE(nullptr, probed);
        EXPECT_EQ(8, probed->GetDataWidth());
        EXPECT_EQ(1, pool.GetTakenCount()) << "held until the frame's release";
        m_Lists.ReleaseFrameResources();
        EXPECT_EQ(0, pool.GetTakenCount());
        m_Lists.RemoveAll();
    }
    // Two acquires of one id: both taken and released, look-ups find the first.
    {
        RenderingCommandBuffer& buffer = Buffer("Probe");
        StreamWriter writer(buffer);
        writer.Acquire(twice, 16, 16);
        writer.Acquire(twice, 40, 40);
        writer.SetRenderTarget(0, 0, twice);
        writer.PluginEvent(&ProbeTarget, 0);
        RenderTexture* probed = ProbedAfterRun();
        ASSERT_NE(nullptr, probed);
        EXPECT_EQ(16, probed->GetDataWidth());
        EXPECT_EQ(2, buffer.GetTemporaryTargetCount());
        EXPECT_EQ(2, pool.GetTakenCount());
        m_Lists.ReleaseFrameResources();
        EXPECT_EQ(0, buffer.GetTemporaryTargetCount());
        EXPECT_EQ(0, pool.GetTakenCount());
        m_Lists.RemoveAll();
    }
}

TEST_F(CommandBufferTargetTest, TargetsThatDoNotResolveWarnOnceAndBindNothing)
{
    const int32_t present = Id("_VorlaPresent");
    const int32_t missing = Id("_Missing");
    struct Case
    {
        const char* name;
        void (*write)(StreamWriter&, int32_t other, int32_t present, int32_t missing);
        const char* warning;
        bool bindsOther;
    } cases[] = {
        {"MultiMissingColour",
         [](StreamWriter& w, int32_t other, int32_t present, int32_t missing) {
             w.Acquire(present, 8, 8);
             const size_t r = w.Record(kCommandSetRenderTargetMulti, 8, 272);
             w.Put(r, 0, int32_t(3));
             const int32_t ids[3] = {other, 0, 0}, properties[3] = {-1, present, missing};
             for (int i = 0; i < 3; ++i) {
                 w.Put(r, 4 + 4 * i, ids[i]);
                 w.Put(r, 68 + 4 * i, properties[i]);
             }
             w.Target(r, 100, 0, 0, -1);
             w.Put(r, 116, int32_t(-1));
             w.PluginEvent(&ProbeTarget, 0);
         },
         "CommandBuffer: temporary render texture _Missing not found while executing Probe (SetRenderTarget color "
         "buffer)",
         false},
        {"MultiPresent",
         [](StreamWriter& w, int32_t other, int32_t present, int32_t) {
             w.Acquire(present, 8, 8);
             const size_t r = w.Record(kCommandSetRenderTargetMulti, 8, 272);
             w.Put(r, 0, int32_t(2));
             w.Put(r, 4, other);
             w.Put(r, 68, int32_t(-1));
             w.Put(r, 72, present);
             w.Target(r, 100, 0, 0, -1);
             w.PluginEvent(&ProbeTarget, 0);
         },
         nullptr, true},
        {"MissingBuiltin",
         [](StreamWriter& w, int32_t, int32_t, int32_t) {
             w.SetRenderTarget(0, 5, -1);
             w.PluginEvent(&ProbeTarget, 0);
         },
         "CommandBuffer: built-in render texture type 5 not found while executing Probe (SetRenderTarget)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Lists.RemoveAll();
        StreamWriter writer(Buffer("Probe"));
        c.write(writer, m_Other->GetInstanceID(), present, missing);
        LogCapture log;
        EXPECT_EQ(c.bindsOther ? m_Other : m_Start, ProbedAfterRun());
        EXPECT_EQ(c.bindsOther ? m_Other : m_Start, ProbedAfterRun()) << "again";
        if (c.warning != nullptr) {
            ASSERT_EQ(1u, log.messages.size());
            EXPECT_EQ(c.warning, log.messages[0]);
        } else {
            EXPECT_TRUE(log.messages.empty());
        }
        m_Lists.ReleaseFrameResources();
    }
}

TEST_F(CommandBufferTargetTest, OnlyTheLastShadowMapSamplingIsReset)
{
    RenderTexture& first = MakeTarget(16, 16, kRTFormatShadowMap);
    RenderTexture& second = MakeTarget(16, 16, kRTFormatShadowMap);
    RenderingCommandBuffer& buffer = Buffer("Shadows");
    StreamWriter writer(buffer);
    for (RenderTexture* map : {&first, &second}) {
        const size_t r = writer.Record(kCommandSetShadowMapSampling, 8, 24);
        writer.Target(r, 0, map->GetInstanceID(), 0, -1);
        writer.Put(r, 12, int32_t(1));
    }
    writer.PluginEvent(&ProbeTarget, 0);
    ASSERT_EQ(1, second.GetSettings().m_FilterMode);
    Run();
    EXPECT_EQ(1, first.GetCompareMode()) << "replaced by the second: left as the buffer set it";
    EXPECT_EQ(0, first.GetSettings().m_FilterMode);
    EXPECT_EQ(0, second.GetCompareMode());
    EXPECT_EQ(1, second.GetSettings().m_FilterMode);
}

TEST_F(CommandBufferTargetTest, ExecutingLeavesTheRecordAsThePreparePassWroteIt)
{
    const int32_t temp = Id("_VorlaTemp");
    RenderingCommandBuffer& buffer = Buffer("Record");
    StreamWriter writer(buffer);
    writer.Acquire(temp, 8, 8);
    writer.SetRenderTarget(m_Other->GetInstanceID(), 0, -1);
    const size_t r = writer.Record(kCommandSetRenderTargetMulti, 8, 272);
    writer.Put(r, 0, int32_t(2));
    writer.Put(r, 4, m_Other->GetInstanceID());
    writer.Put(r, 68, int32_t(-1));
    writer.Put(r, 72, temp);
    writer.Target(r, 100, m_Other->GetInstanceID(), 0, -1);
    writer.Clear(kGfxClearAll, 0, 0, 0, 1);

    const std::vector<uint8_t> recorded(buffer.GetCommands().begin(), buffer.GetCommands().end());
    Prepare();
    const std::vector<uint8_t> prepared(buffer.GetCommands().begin(), buffer.GetCommands().end());
    EXPECT_NE(recorded, prepared) << "the prepare slots are filled";
    m_Device->ClearEntries();
    Execute();
    ASSERT_EQ(3u, Entries("SetRenderTargets(").size()) << "both targets bound, then the start put back";
    const std::vector<uint8_t> executed(buffer.GetCommands().begin(), buffer.GetCommands().end());
    EXPECT_EQ(prepared, executed);
}

TEST_F(CommandBufferTargetTest, ABlitSetsItsMaterialsMainTextureAndNeedsItsDestination)
{
    Material* material = MakeMaterial(
        MakeShader("Shader \"Vorla/CommandBlit\" { Properties { _MainTex (\"Tex\", 2D) = \"white\" {} } SubShader {"
                   " Pass { Program \"vp\" { SubProgram { } } Program \"fp\" { SubProgram { } } } } }"));
    const int32_t source = Id("_VorlaBlitSource");
    RenderingCommandBuffer& buffer = Buffer("Probe");
    StreamWriter writer(buffer);
    writer.Acquire(source, 8, 8);
    for (int32_t destination : {-1, Id("_VorlaNoDestination")}) {
        const size_t r = writer.Record(kCommandBlit, 8, 64);
        writer.Target(r, 0, 0, 0, source);
        writer.Target(r, 12, destination == -1 ? m_Other->GetInstanceID() : 0, 0, destination);
        writer.Put(r, 24, material->GetInstanceID());
        writer.Put(r, 28, int16_t(0));
    }
    LogCapture log;
    Prepare();
    Texture* mainTexture = material->GetTexture(Id("_MainTex"));
    ASSERT_NE(nullptr, mainTexture);
    EXPECT_EQ(8, mainTexture->GetDataWidth()) << "the temporary";
    m_Device->ClearEntries();
    Execute();
    EXPECT_EQ((std::vector<std::string>{"CommandBuffer: temporary render texture _VorlaNoDestination not found while "
                                        "executing Probe (Blit destination)"}),
              BufferMessages(log));
    EXPECT_EQ(1u, Entries("ImmediateEnd(").size()) << "one quad, into the other target";
    EXPECT_EQ(m_Start, RenderTexture::GetActive(0));
}
