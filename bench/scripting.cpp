// Calling an empty script method through the engine's invocation against a direct C++
// virtual call of the same method.
#include <benchmark/benchmark.h>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace BenchScripts {

class Empty : public System::Object
{
    TARNIC_CLASS(Empty, System::Object)
    virtual void Update() {}
};

} // namespace BenchScripts

TARNIC_DEFINE_CLASS(BenchScripts::Empty, "BenchScripts", "Empty",
                    [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, BenchScripts::Empty, Update); })

namespace {

void InvocationNoArgs(benchmark::State& state)
{
    ScriptingObjectPtr script = ManagedObjectNew(BenchScripts::Empty::StaticClass());
    ScriptingMethodPtr update = ManagedClassFindMethodByName(BenchScripts::Empty::StaticClass(), "Update", 0);
    for (auto _ : state) {
        ScriptingInvocationNoArgs invocation(script, update);
        ScriptingObjectPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.Call(&exception));
    }
}
BENCHMARK(InvocationNoArgs);

void DirectVirtualCall(benchmark::State& state)
{
    BenchScripts::Empty* script =
        static_cast<BenchScripts::Empty*>(ManagedObjectNew(BenchScripts::Empty::StaticClass()));
    benchmark::DoNotOptimize(script);
    for (auto _ : state) {
        script->Update();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(DirectVirtualCall);

} // namespace
