// Hot paths of names and messages: the common-string lookup, sending one message to an
// object (one bit test and one indexed call), and the render loops' sort jobs.
#include <benchmark/benchmark.h>

#include <random>
#include <string>
#include <vector>

#include "Runtime/camera/renderloops/SortJobs.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/serialization/typetree/CommonStrings.h"

namespace {

const int32_t kEditorExtension = 18;
int g_Handled = 0;

void CountMessage(Object*, int, MessagePayload*)
{
    ++g_Handled;
}

void EnsureObjectModel()
{
    static const bool started = [] {
        ExecuteInitCallbacks();
        RegisterEngineClasses();
        InitializeClassRegistry();
        InitializeMessageRegistry();
        RegisterMessageHandler(kEditorExtension, kOnLayersChanged, &CountMessage, 0);
        FinishMessageRegistration();
        return true;
    }();
    (void)started;
}

void BM_FindCommonString(benchmark::State& state)
{
    EnsureObjectModel();
    const std::vector<std::string> names = {"m_GameObject", "PPtr<Texture>", "Vector3f", "NotACommonName", "int"};
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FindCommonString(names[next].c_str()));
        next = next + 1 == names.size() ? 0 : next + 1;
    }
}
BENCHMARK(BM_FindCommonString);

void BM_SendMessageToObject(benchmark::State& state)
{
    EnsureObjectModel();
    Object* object = CreateObjectByClassID(kEditorExtension, 0, kMemLabelBaseObject, kCreateAndRegister);
    const EngineMessage* messages[2] = {&kOnLayersChanged, &kOnTriggerEnter}; // handled, not handled
    int next = 0;
    for (auto _ : state) {
        SendMessageToObject(*object, *messages[next], nullptr);
        next ^= 1;
    }
    benchmark::DoNotOptimize(g_Handled);
    DeleteObject(object);
}
BENCHMARK(BM_SendMessageToObject);

void BM_SortRenderRecordsJob(benchmark::State& state)
{
    std::mt19937 random(5);
    std::vector<RenderSortRecord> input(static_cast<size_t>(state.range(0)));
    for (RenderSortRecord& record : input)
        record = RenderSortRecord{
            random(), static_cast<uint32_t>(random() % 4), static_cast<uint16_t>(random() % 8), 0, 0, 0};
    std::vector<RenderSortRecord> records;
    for (auto _ : state) {
        state.PauseTiming();
        records = input;
        state.ResumeTiming();
        SortRenderRecordsJob(CreateRenderRecordSortJobData(records.data(), records.data() + records.size()));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SortRenderRecordsJob)->Arg(1000)->Arg(100000);

} // namespace
