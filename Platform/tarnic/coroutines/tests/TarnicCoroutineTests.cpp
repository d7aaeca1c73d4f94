#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/collections/TarnicCollectionErrors.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"

namespace {

using System::Collections::IEnumerator;

int g_Destroyed = 0;
struct CountsDestruction
{
    ~CountsDestruction() { ++g_Destroyed; }
};

TarnicCoroutine Inner()
{
    co_yield tarnic_string_new("inner");
}

// Yields null, then a nested enumerator, then a string built from an array only the frame
// holds, then ends.
TarnicCoroutine Outer(TarnicGCHandle* weakPayload)
{
    Ref<Array<int32_t>> payload = Array<int32_t>::New(1000);
    for (int32_t i = 0; i < 1000; ++i)
        payload[i] = i * 3;
    *weakPayload = tarnic_gchandle_new_weak(payload.Get());
    co_yield nullptr;
    co_yield Inner();
    int64_t sum = 0;
    for (int32_t i = 0; i < 1000; ++i)
        sum += payload[i];
    co_yield tarnic_string_new(std::to_string(sum).c_str());
}

TarnicCoroutine Failing()
{
    CountsDestruction guard;
    co_yield nullptr;
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "step two failed");
}

TarnicCoroutine Endless()
{
    CountsDestruction guard;
    for (;;)
        co_yield nullptr;
}

// Checked cast to an interface.
template <class I> I* InterfaceOf(TarnicObject* object)
{
    return dynamic_cast<I*>(tarnic_codegen_castclass(object, I::StaticClass()));
}

std::string Text(const Ref<System::Object>& value)
{
    return tarnic_string_to_utf8(static_cast<TarnicString*>(value.Get()));
}

} // namespace

TEST(TarnicCoroutine, StepsThroughNullNestedAndEnd)
{
    TarnicGCHandle weak = 0;
    Ref<IEnumerator> e = Outer(&weak);
    EXPECT_EQ(weak, 0u) << "the body starts at the first MoveNext";
    EXPECT_EQ(tarnic_class_get_full_name(TarnicUpcast(e.Get())->GetClass()),
              "Tarnic.CompilerServices.CoroutineEnumerator");

    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(e->get_Current().Get(), nullptr);
    tarnic_gc_collect(); // the frame alone holds the payload
    ASSERT_NE(tarnic_gchandle_get_target(weak), nullptr);

    ASSERT_TRUE(e->MoveNext());
    Ref<IEnumerator> nested = InterfaceOf<IEnumerator>(e->get_Current().Get());
    ASSERT_TRUE(nested);
    tarnic_gc_collect();
    ASSERT_TRUE(nested->MoveNext());
    EXPECT_EQ(Text(nested->get_Current()), "inner");
    EXPECT_FALSE(nested->MoveNext());

    ASSERT_TRUE(e->MoveNext());
    EXPECT_EQ(Text(e->get_Current()), std::to_string(3 * 999 * 1000 / 2));
    EXPECT_FALSE(e->MoveNext());
    EXPECT_EQ(e->get_Current().Get(), nullptr);
    EXPECT_FALSE(e->MoveNext()); // stays ended
    tarnic_gchandle_free(weak);
}

TEST(TarnicCoroutine, ExceptionEndsItDisposeRunsDestructorsResetRefused)
{
    g_Destroyed = 0;
    Ref<IEnumerator> failing = Failing();
    ASSERT_TRUE(failing->MoveNext());
    std::string message;
    try {
        failing->MoveNext();
    } catch (const TarnicExceptionWrapper& wrapper) {
        message = tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get());
    }
    EXPECT_EQ(message, "step two failed");
    EXPECT_EQ(g_Destroyed, 1);
    EXPECT_FALSE(failing->MoveNext());

    Ref<IEnumerator> endless = Endless();
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(endless->MoveNext());
    InterfaceOf<System::IDisposable>(TarnicUpcast(endless.Get()))->Dispose();
    EXPECT_EQ(g_Destroyed, 2);
    EXPECT_FALSE(endless->MoveNext());

    std::string raised;
    try {
        endless->Reset();
    } catch (const TarnicExceptionWrapper& wrapper) {
        raised = tarnic_class_get_full_name(wrapper.GetException()->GetClass());
    }
    EXPECT_EQ(raised, "System.NotSupportedException");
}
