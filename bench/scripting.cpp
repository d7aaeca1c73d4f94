// Calling an empty script method through the engine's invocation against a real C++ virtual
// call of the same method: the baseline calls through a pointer the compiler cannot see
// through, from a function it may not inline or analyse (and this file is built without
// speculative devirtualisation, see bench/CMakeLists.txt), so it pays the load of the
// vtable slot and the indirect call. Both run interleaved, 1000 calls a batch. Goal: at most
// 5x.
#include <benchmark/benchmark.h>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "bench/Interleaved.h"

namespace BenchScripts {

class Empty : public System::Object
{
    TARNIC_CLASS(Empty, System::Object)
    virtual void Update() {}
};

// The C++ counterpart: an empty Update behind a base class (managed objects carry their
// class record, not a C++ vtable). Outside an anonymous namespace, so that the compiler can
// not know every override.
struct NativeScript
{
    virtual ~NativeScript() = default;
    virtual void Update() = 0;
};
struct NativeEmpty : NativeScript
{
    void Update() override {}
};

} // namespace BenchScripts

TARNIC_DEFINE_CLASS(BenchScripts::Empty, "BenchScripts", "Empty",
                    [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, BenchScripts::Empty, Update); })

namespace {

const int kCalls = 1000;

__attribute__((noipa)) void VirtualCalls(BenchScripts::NativeScript* script)
{
    for (int i = 0; i < kCalls; ++i) {
        benchmark::DoNotOptimize(script); // the pointer may have changed: no hoisting of the slot
        script->Update();
    }
}

__attribute__((noipa)) void InvocationCalls(ScriptingObjectPtr script, ScriptingMethodPtr update)
{
    for (int i = 0; i < kCalls; ++i) {
        ScriptingInvocationNoArgs invocation(script, update);
        ScriptingObjectPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.Call(&exception));
    }
}

void InvocationAgainstVirtualCall(benchmark::State& state)
{
    ScriptingObjectPtr script = ManagedObjectNew(BenchScripts::Empty::StaticClass());
    ScriptingMethodPtr update = ManagedClassFindMethodByName(BenchScripts::Empty::StaticClass(), "Update", 0);
    BenchScripts::NativeEmpty empty;
    BenchScripts::NativeScript* native = &empty;
    benchmark::DoNotOptimize(native);
    BenchInterleaved::Run(
        state, "empty script method call vs C++ virtual call", [&] { InvocationCalls(script, update); },
        [&] { VirtualCalls(native); });
}
BENCHMARK(InvocationAgainstVirtualCall);

} // namespace
