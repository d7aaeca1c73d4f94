#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/commandbuffers/RenderingCommandBuffer.h"
#include "Runtime/camera/commandbuffers/tests/CommandStreamWriter.h"
#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/testing/LogCapture.h"

namespace {

float GlobalFloat(const ShaderPassState& state, int32_t property)
{
    const int32_t entry = state.properties.FindEntry(kShaderPropFloat, property);
    return entry >= 0 ? state.properties.GetFloatValue(entry) : -1.0f;
}

class CommandBufferTest : public ::testing::Test
{
protected:
    RenderingCommandBuffer* Make(const char* name)
    {
        RenderingCommandBuffer* buffer = new RenderingCommandBuffer(name);
        m_Lists.AddBuffer(10, *buffer);
        buffer->Release(); // the lists hold the only reference
        return buffer;
    }
    void RunEvent(int event)
    {
        m_Lists.Prepare(event, m_State, m_Queue);
        m_Lists.Execute(event, m_State, m_Queue);
    }

    RenderNodeQueue m_Queue;
    CommandBufferEventLists m_Lists{23};
    ShaderPassState m_State;
    int32_t m_Value = FastPropertyName("_VorlaCommandValue").GetIndex();
};

} // namespace

TEST_F(CommandBufferTest, AnUnknownFirstCommandEndsItsBufferOnceAndTheNextBufferRuns)
{
    RenderingCommandBuffer* probe = Make("Probe");
    StreamWriter(*probe).Command(77, 4);
    RenderingCommandBuffer* next = Make("Next");
    StreamWriter(*next).GlobalFloat(m_Value, 2.5f);

    LogCapture log;
    RunEvent(10);
    RunEvent(10);
    ASSERT_EQ(1u, log.messages.size()) << "prepare and execute, twice: one report";
    EXPECT_EQ("Unknown RenderingCommandBuffer command: 77 (previous command: 19) in Probe", log.messages[0]);
    EXPECT_EQ(2.5f, GlobalFloat(m_State, m_Value));
    // Another event's list is empty.
    m_Lists.Execute(11, m_State, m_Queue);
    EXPECT_EQ(1u, log.messages.size());
}

TEST_F(CommandBufferTest, ARecordThatDoesNotFitEndsThePassLikeAnUnknownCommand)
{
    const int32_t vector = FastPropertyName("_VorlaCommandVector").GetIndex();
    struct Case
    {
        const char* name;
        void (*write)(StreamWriter&, int32_t);
        const char* message;
    } cases[] = {
        {"Short",
         [](StreamWriter& w, int32_t id) { // a vector record of 12 of its 20 bytes
             w.Command(kCommandSetGlobalVector, 4);
             w.Value(id);
             w.Value(1.0f);
             w.Value(2.0f);
         },
         "Unknown RenderingCommandBuffer command: 11 (previous command: 10) in Short"},
        {"LongArray",
         [](StreamWriter& w, int32_t id) { // a count of 1000 floats, one given
             w.Command(kCommandSetGlobalFloatArray, 4);
             w.Value(id);
             w.Value(int32_t(1000));
             w.Value(1.0f);
         },
         "Unknown RenderingCommandBuffer command: 14 (previous command: 10) in LongArray"},
        {"NegativeArray",
         [](StreamWriter& w, int32_t id) {
             w.Command(kCommandSetGlobalFloatArray, 4);
             w.Value(id);
             w.Value(int32_t(-1));
         },
         "Unknown RenderingCommandBuffer command: 14 (previous command: 10) in NegativeArray"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Lists.RemoveAll();
        m_State.properties.Clear(true);
        RenderingCommandBuffer* buffer = Make(c.name);
        StreamWriter writer(*buffer);
        writer.GlobalFloat(m_Value, 4.0f);
        c.write(writer, vector);
        LogCapture log;
        RunEvent(10);
        ASSERT_EQ(1u, log.messages.size());
        EXPECT_EQ(c.message, log.messages[0]);
        EXPECT_EQ(4.0f, GlobalFloat(m_State, m_Value)) << "the commands before it ran";
        EXPECT_LT(m_State.properties.FindVector(vector), 0);
    }
}

TEST_F(CommandBufferTest, TheGlobalStatePassAppliesOnlyGlobalsOfBuffersThatAskForIt)
{
    RenderingCommandBuffer* buffer = Make("Globals");
    StreamWriter writer(*buffer);
    writer.Command(kCommandClearTargets, 4); // skipped by the global-state pass
    for (int i = 0; i < 7; ++i)
        writer.Value(0.0f);
    writer.GlobalFloat(m_Value, 7.0f);
    LogCapture log;
    m_Lists.ApplyGlobalState(10, m_State);
    EXPECT_EQ(-1.0f, GlobalFloat(m_State, m_Value));
    buffer->SetHasGlobalState(true);
    m_Lists.ApplyGlobalState(10, m_State);
    EXPECT_EQ(7.0f, GlobalFloat(m_State, m_Value));
    EXPECT_TRUE(log.messages.empty());
    // The execute pass leaves the pass state's stencil option as it found it.
    m_State.applyStencilState = false;
    m_Lists.Execute(10, m_State, m_Queue);
    EXPECT_FALSE(m_State.applyStencilState);
}
