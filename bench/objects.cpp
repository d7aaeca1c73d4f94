// Object model hot paths: lookup by instance id, the constant-time class test, and
// creating and destroying objects by class id.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"

namespace {

void EnsureObjectModel()
{
    static const bool started = [] {
        ExecuteInitCallbacks();
        RegisterEngineClasses();
        InitializeClassRegistry();
        return true;
    }();
    (void)started;
}

const int32_t kEditorExtension = 18;

void BM_IDToPointer(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<Object*> objects;
    for (int64_t i = 0; i < state.range(0); ++i)
        objects.push_back(CreateObjectByClassID(kEditorExtension, 0, kMemLabelBaseObject, kCreateAndRegister));
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Object::IDToPointer(objects[next]->GetInstanceID()));
        next = next + 1 == objects.size() ? 0 : next + 1;
    }
    for (Object* object : objects)
        DeleteObject(object);
}
BENCHMARK(BM_IDToPointer)->Arg(1000)->Arg(100000);

void BM_IsDerivedFrom(benchmark::State& state)
{
    EnsureObjectModel();
    const int32_t pairs[][2] = {{224, 4}, {4, 224}, {89, 27}, {23, 2}, {95, 320}, {1, 9}};
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(IsDerivedFrom(pairs[next][0], pairs[next][1]));
        next = next + 1 == 6 ? 0 : next + 1;
    }
}
BENCHMARK(BM_IsDerivedFrom);

void BM_CreateAndDelete(benchmark::State& state)
{
    EnsureObjectModel();
    for (auto _ : state)
        DeleteObject(CreateObjectByClassID(kEditorExtension, 0, kMemLabelBaseObject, kCreateAndRegister));
}
BENCHMARK(BM_CreateAndDelete);

} // namespace
