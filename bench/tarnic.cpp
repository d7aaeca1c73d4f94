// Managed runtime costs: small object allocation on the collected heap against new/delete
// of the same size, and a virtual call through Ref<T> against one through a raw pointer.
#include <benchmark/benchmark.h>

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace BenchTarnic {

class Small : public System::Object
{
    TARNIC_CLASS(Small, System::Object)
    virtual int32_t Value() { return m_A + m_B; }
    int32_t m_A;
    int32_t m_B;
};

class Derived : public Small
{
    TARNIC_CLASS(Derived, Small)
    int32_t Value() override { return m_A - m_B; }
};

// A plain C++ object of the same size and shape.
struct Plain
{
    virtual ~Plain() = default;
    virtual int32_t Value() { return a + b; }
    void* header[2];
    int32_t a;
    int32_t b;
};
static_assert(sizeof(Plain) == sizeof(Small));

} // namespace BenchTarnic

TARNIC_DEFINE_CLASS(BenchTarnic::Small, "BenchTarnic", "Small", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(BenchTarnic::Derived, "BenchTarnic", "Derived", &TarnicNoMembers)

static void BM_TarnicSmallObjectNew(benchmark::State& state)
{
    for (auto _ : state) {
        BenchTarnic::Small* object = TarnicNew<BenchTarnic::Small>();
        benchmark::DoNotOptimize(object);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TarnicSmallObjectNew);

static void BM_NewDeleteSameSize(benchmark::State& state)
{
    for (auto _ : state) {
        BenchTarnic::Plain* object = new BenchTarnic::Plain();
        benchmark::DoNotOptimize(object);
        delete object;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NewDeleteSameSize);

static void BM_TarnicVirtualCallThroughRef(benchmark::State& state)
{
    Ref<BenchTarnic::Small> object = TarnicNew<BenchTarnic::Derived>();
    object->m_A = 3;
    object->m_B = 1;
    benchmark::DoNotOptimize(object);
    for (auto _ : state) {
        benchmark::DoNotOptimize(object);
        int32_t value = object->Value();
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_TarnicVirtualCallThroughRef);

static void BM_VirtualCallThroughRawPointer(benchmark::State& state)
{
    BenchTarnic::Small* object = TarnicNew<BenchTarnic::Derived>();
    object->m_A = 3;
    object->m_B = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(object);
        int32_t value = object->Value();
        benchmark::DoNotOptimize(value);
    }
}
BENCHMARK(BM_VirtualCallThroughRawPointer);
