// Display lists replayed by the worker: patch values applied per call, nesting to the
// worker's depth and refused beyond it, references dropped when replays end, and the
// direct replay of a client without a render thread.
#include <cstring>

#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/GfxDevice/threaded/GfxCommandRecords.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/tests/WorkerTestSupport.h"

namespace {
const int32_t kMatrixName = 9;
const int32_t kVectorName = 11;

Matrix4x4f TestMatrix(float base)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = base + static_cast<float>(i);
    return m;
}

// A list being recorded into a growable stream, as the client records one.
struct ListRecorder
{
    ListRecorder()
    {
        stream.CreateStream(ThreadCommandStream::kModeGrowable, 0);
        writer.SetStream(&stream);
        writer.SetRecording(true);
    }
    uint64_t Offset(const void* inside) const
    {
        return static_cast<uint64_t>(static_cast<const char*>(inside) - stream.GetBuffer());
    }
    void CullMode(int mode)
    {
        writer.BeginCommand(kGfxCmd_SetForcedCullMode);
        writer.WriteValue<int32_t>(mode);
    }
    // A world matrix whose 64 bytes are patched; returns their offset.
    uint64_t PatchedWorldMatrix()
    {
        writer.BeginCommand(kGfxCmd_SetWorldMatrix);
        void* bytes = writer.Reserve(64, 4);
        std::memset(bytes, 0, 64);
        return Offset(bytes);
    }
    ThreadedDisplayList* Finish()
    {
        writer.BeginCommand(kGfxCmd_DisplayListEnd);
        return new ThreadedDisplayList(stream.GetBuffer(), stream.GetCurrentSize());
    }

    ThreadCommandStream stream;
    GfxCommandWriter writer;
};

DisplayListPatch Patch(int32_t sheetIndex, int32_t name, uint64_t offset, uint16_t count)
{
    return DisplayListPatch{sheetIndex, name, offset, count, 0, 0};
}

// Constant data as the device received it.
class ConstantCaptureDevice : public WorkerTestDevice
{
public:
    void UpdateConstantBuffer(int32_t nameID, uint32_t size, const void* data) override
    {
        WorkerTestDevice::UpdateConstantBuffer(nameID, size, data);
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        m_Constants.assign(bytes, bytes + size);
    }
    std::vector<uint8_t> m_Constants;
};

class DisplayLists : public WorkerOnRecording
{
protected:
    WorkerTestDevice* MakeDevice() override { return VorlaNew<ConstantCaptureDevice>(kMemLabelGfxDevice); }
    void SetUp() override
    {
        WorkerOnRecording::SetUp();
        StreamInto(&m_Writer);
    }
    void TearDown() override
    {
        SetDisplayListCallContext(DisplayListCallContext());
        WorkerOnRecording::TearDown();
    }
    // Calls go into writer (null: replayed at once on this thread).
    void StreamInto(GfxCommandWriter* writer)
    {
        DisplayListCallContext context;
        context.writer = writer;
        context.worker = m_Worker;
        context.client = &m_Client;
        context.builtins = &m_Builtins;
        context.activeStages = m_ActiveStages;
        SetDisplayListCallContext(context);
    }
    // Ends the stream with the quit command and runs the worker's loop over it.
    std::vector<std::string> RunToQuit()
    {
        Words(kGfxCmd_Quit);
        m_Writer.Publish();
        m_Device->ClearEntries();
        m_Worker->RunLoop();
        return m_Device->GetEntryTexts();
    }
    std::string DirectText(void (*call)(GfxDevice&, float), float value)
    {
        GfxDeviceRecording direct;
        call(direct, value);
        return direct.GetEntryTexts().at(0);
    }

    GfxDeviceRecording m_Client;
    BuiltinShaderParamValues m_Builtins;
    uint8_t m_ActiveStages[6] = {};
};

void SetWorld(GfxDevice& device, float base)
{
    device.SetWorldMatrix(TestMatrix(base));
}

void CullMode(GfxDevice& device, float mode)
{
    device.SetForcedCullMode(static_cast<int>(mode));
}
} // namespace

TEST_F(DisplayLists, ListWithoutPatchesIsFollowedDirectlyByTheNextCommand)
{
    ListRecorder recorder;
    recorder.CullMode(1);
    ThreadedDisplayList* list = recorder.Finish();
    const uint32_t start = m_Stream.GetWriterOffset();
    list->Call(nullptr);
    // The id, then the list's address at the next multiple of 8, and nothing else.
    EXPECT_EQ(ThreadCommandStream::AlignUp(start + 4, 8) + 8, m_Stream.GetWriterOffset());
    Words(kGfxCmd_DisableScissor);
    EXPECT_EQ((std::vector<std::string>{DirectText(CullMode, 1), "DisableScissor()"}), RunToQuit());
    EXPECT_EQ(1, list->GetRefCount());
    list->Release();
    EXPECT_TRUE(m_Errors.MessagesOf(kLogTypeError).empty());
}

TEST_F(DisplayLists, EachCallReplaysWithItsOwnValues)
{
    ListRecorder recorder;
    const uint64_t offset = recorder.PatchedWorldMatrix();
    ThreadedDisplayList* list = recorder.Finish();
    list->AddPatch(kDisplayListPatchMatrix, Patch(0, kMatrixName, offset, 1));
    ShaderPropertySheet sheets[3];
    for (int i = 0; i < 3; ++i) {
        sheets[i].SetMatrix(kMatrixName, TestMatrix(10.0f * static_cast<float>(i + 1)), 0);
        list->Call(&sheets[i]);
    }
    EXPECT_EQ((std::vector<std::string>{DirectText(SetWorld, 10), DirectText(SetWorld, 20), DirectText(SetWorld, 30)}),
              RunToQuit());
    EXPECT_EQ(1, list->GetRefCount());
    list->Release();
}

TEST_F(DisplayLists, PatchValuesComeFromTheSheetTheBuiltInsOrZerosAndIdentity)
{
    ListRecorder recorder;
    recorder.writer.BeginCommand(kGfxCmd_UpdateConstantBuffer);
    recorder.writer.WriteValue(GfxCmdUpdateConstantBuffer{5, 192 + 32 + 16, 1});
    uint8_t* bytes = static_cast<uint8_t*>(recorder.writer.Reserve(192 + 32 + 16, 4));
    std::memset(bytes, 0xAB, 192 + 32 + 16);
    const uint64_t matrices = recorder.Offset(bytes);
    ThreadedDisplayList* list = recorder.Finish();
    // Three matrices of a property holding two; two vectors of a missing property; one
    // built-in vector.
    list->AddPatch(kDisplayListPatchMatrix, Patch(-1, kMatrixName, matrices, 3));
    list->AddPatch(kDisplayListPatchVector, Patch(-1, kVectorName, matrices + 192, 2));
    const int32_t builtin = GetBuiltinShaderVectorID(kShaderVecProjectionParams);
    list->AddPatch(kDisplayListPatchVector, Patch(-1, builtin, matrices + 224, 1));
    m_Builtins.SetVectorParam(kShaderVecProjectionParams, Vector4f(1, 2, 3, 4));
    ShaderPropertySheet sheet;
    const Matrix4x4f two[2] = {TestMatrix(1), TestMatrix(100)};
    sheet.SetArray(kMatrixName, kShaderPropMatrix, two, sizeof(Matrix4x4f), 2);
    list->Call(&sheet);
    RunToQuit();

    std::vector<uint8_t> expected(192 + 32 + 16, 0);
    const Matrix4x4f identity;
    std::memcpy(expected.data(), two, 128);
    std::memcpy(expected.data() + 128, identity.m_Data, 64);
    const float projection[4] = {1, 2, 3, 4};
    std::memcpy(expected.data() + 224, projection, 16);
    EXPECT_EQ(expected, static_cast<ConstantCaptureDevice*>(m_Device)->m_Constants);
    list->Release();
}

TEST_F(DisplayLists, NestedListReturnsToTheOuterListAfterItsEnd)
{
    ListRecorder inner;
    inner.CullMode(2);
    ThreadedDisplayList* innerList = inner.Finish();
    ListRecorder outer;
    outer.CullMode(1);
    StreamInto(&outer.writer);
    innerList->Call(nullptr);
    StreamInto(&m_Writer);
    outer.CullMode(3);
    ThreadedDisplayList* outerList = outer.Finish();
    outerList->AddCalledList(innerList);

    // Called twice: the inner list's recorded call is replayed twice as well.
    outerList->Call(nullptr);
    outerList->Call(nullptr);
    Words(kGfxCmd_DisableScissor);
    const std::string one = DirectText(CullMode, 1), two = DirectText(CullMode, 2), three = DirectText(CullMode, 3);
    EXPECT_EQ((std::vector<std::string>{one, two, three, one, two, three, "DisableScissor()"}), RunToQuit());
    EXPECT_EQ(0, m_Worker->GetPlaybackDepth());
    EXPECT_EQ(2, innerList->GetRefCount()); // the engine's and the outer list's
    EXPECT_EQ(1, outerList->GetRefCount());
    innerList->Release();
    outerList->Release();
}

TEST_F(DisplayLists, FifthNestedCallIsRefusedAndTheStreamStaysInStep)
{
    // Five lists, each calling the next: the fifth would be the fifth level.
    ThreadedDisplayList* lists[5] = {};
    for (int i = 4; i >= 0; --i) {
        ListRecorder recorder;
        recorder.CullMode(i + 1);
        if (i < 4) {
            StreamInto(&recorder.writer);
            lists[i + 1]->Call(nullptr);
        }
        recorder.CullMode(10 + i + 1);
        lists[i] = recorder.Finish();
        if (i < 4)
            lists[i]->AddCalledList(lists[i + 1]);
    }
    // The fifth list patches a value: it is read with the refused call.
    ShaderPropertySheet sheet;
    sheet.SetMatrix(kMatrixName, TestMatrix(5), 0);
    StreamInto(&m_Writer);
    lists[0]->Call(nullptr);
    Words(kGfxCmd_DisableScissor);

    std::vector<std::string> expected;
    for (int i = 1; i <= 4; ++i)
        expected.push_back(DirectText(CullMode, static_cast<float>(i)));
    for (int i = 4; i >= 1; --i)
        expected.push_back(DirectText(CullMode, static_cast<float>(10 + i)));
    expected.push_back("DisableScissor()");
    EXPECT_EQ(expected, RunToQuit());
    EXPECT_EQ(std::vector<std::string>{"Display list nesting is deeper than 4"}, m_Errors.MessagesOf(kLogTypeError));
    EXPECT_EQ(0, m_Worker->GetPlaybackDepth());
    // The engine's reference, and the calling list's.
    EXPECT_EQ(1, lists[0]->GetRefCount());
    for (int i = 1; i < 5; ++i)
        EXPECT_EQ(2, lists[i]->GetRefCount());
    for (ThreadedDisplayList* list : lists)
        list->Release();
}

TEST_F(DisplayLists, RefusedCallStillReadsItsPatchValues)
{
    ListRecorder deepest;
    const uint64_t offset = deepest.PatchedWorldMatrix();
    ThreadedDisplayList* patched = deepest.Finish();
    patched->AddPatch(kDisplayListPatchMatrix, Patch(0, kMatrixName, offset, 1));
    ShaderPropertySheet sheet;
    sheet.SetMatrix(kMatrixName, TestMatrix(5), 0);
    // Four levels of lists, the innermost calling the patched list with its values.
    ThreadedDisplayList* levels[4] = {};
    for (int i = 3; i >= 0; --i) {
        ListRecorder recorder;
        StreamInto(&recorder.writer);
        if (i == 3)
            patched->Call(&sheet);
        else
            levels[i + 1]->Call(nullptr);
        recorder.CullMode(i + 1);
        levels[i] = recorder.Finish();
        levels[i]->AddCalledList(i == 3 ? patched : levels[i + 1]);
    }
    StreamInto(&m_Writer);
    levels[0]->Call(nullptr);
    Words(kGfxCmd_DisableScissor);
    const std::vector<std::string> entries = RunToQuit();
    ASSERT_EQ(5u, entries.size());
    EXPECT_EQ(DirectText(CullMode, 4), entries[0]);
    EXPECT_EQ("DisableScissor()", entries[4]);
    EXPECT_EQ(1u, m_Errors.MessagesOf(kLogTypeError).size());
    levels[0]->Release();
    for (int i = 1; i < 4; ++i)
        levels[i]->Release();
    patched->Release();
}

TEST_F(DisplayLists, ListsDieWithTheWorkerWhenTheQuitComesWhileNested)
{
    ListRecorder inner;
    inner.writer.BeginCommand(kGfxCmd_Quit);
    ThreadedDisplayList* innerList = inner.Finish();
    ListRecorder outer;
    StreamInto(&outer.writer);
    innerList->Call(nullptr);
    ThreadedDisplayList* outerList = outer.Finish();
    outerList->AddCalledList(innerList);
    StreamInto(&m_Writer);
    outerList->Call(nullptr);
    m_Writer.Publish();
    m_Worker->RunLoop();
    EXPECT_EQ(2, m_Worker->GetPlaybackDepth());
    innerList->Release();
    outerList->Release(); // the replays still hold both lists
    VorlaDelete(m_Worker, kMemLabelGfxThread);
    m_Worker = nullptr;
    // Both freed with the worker: the address sanitizer reports a leak otherwise.
}

TEST_F(DisplayLists, UnknownCommandEndsTheListReplayAndTheCallerGoesOn)
{
    ListRecorder recorder;
    recorder.CullMode(1);
    recorder.writer.BeginCommand(static_cast<GfxCommand>(10002));
    recorder.CullMode(2);
    ThreadedDisplayList* list = recorder.Finish();
    list->Call(nullptr);
    Words(kGfxCmd_DisableScissor);
    EXPECT_EQ((std::vector<std::string>{DirectText(CullMode, 1), "DisableScissor()"}), RunToQuit());
    ASSERT_EQ(1u, m_Errors.MessagesOf(kLogTypeError).size());
    EXPECT_NE(std::string::npos, m_Errors.MessagesOf(kLogTypeError)[0].find("Gfx command not handled: 10002"));
    EXPECT_EQ(1, list->GetRefCount());
    list->Release();
}

TEST_F(DisplayLists, StencilBitsAndStagesAreSetOnTheClientAfterEveryCall)
{
    ListRecorder recorder;
    recorder.CullMode(1);
    ThreadedDisplayList* list = recorder.Finish();
    list->SetStencilBits(5);
    const uint8_t stages[6] = {1, 1, 0, 0, 0, 0};
    list->SetActiveStages(stages);
    list->SetShadersSet(true);
    list->Call(nullptr);
    EXPECT_EQ(0, std::memcmp(stages, m_ActiveStages, 6));
    m_Client.SetGlobalStencilBits(0);
    list->Call(nullptr);
    EXPECT_EQ(
        (std::vector<std::string>{"SetGlobalStencilBits(5)", "SetGlobalStencilBits(0)", "SetGlobalStencilBits(5)"}),
        m_Client.GetEntryTexts());
    RunToQuit();
    list->Release();
}

TEST_F(DisplayLists, WithoutStreamingTheListIsPatchedAndReplayedAtOnce)
{
    ListRecorder recorder;
    const uint64_t offset = recorder.PatchedWorldMatrix();
    ThreadedDisplayList* list = recorder.Finish();
    list->AddPatch(kDisplayListPatchMatrix, Patch(-1, kMatrixName, offset, 1));
    StreamInto(nullptr);
    ShaderPropertySheet sheet;
    sheet.SetMatrix(kMatrixName, TestMatrix(7), 0);
    m_Device->ClearEntries();
    list->Call(&sheet);
    EXPECT_EQ(std::vector<std::string>{DirectText(SetWorld, 7)}, m_Device->GetEntryTexts());
    EXPECT_EQ(0, m_Worker->GetPlaybackDepth());
    EXPECT_EQ(1, list->GetRefCount());
    list->Release();
}
