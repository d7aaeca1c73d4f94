#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"

namespace DelegateTests {

class IntAction : public System::DelegateOf<void(int32_t)>
{
    TARNIC_DELEGATE(IntAction, void(int32_t))
};
class OtherAction : public System::DelegateOf<void(int32_t)>
{
    TARNIC_DELEGATE(OtherAction, void(int32_t))
};
class TextFunc : public System::DelegateOf<Ref<System::String>(int32_t, Ref<System::String>)>
{
    TARNIC_DELEGATE(TextFunc, Ref<System::String>(int32_t, Ref<System::String>))
};

// Appends "<tag><value>" to a shared log on every call.
class Listener : public System::Object
{
    TARNIC_CLASS(Listener, System::Object)
    void OnValue(int32_t value) { Log() += std::string(1, m_Tag) + std::to_string(value); }
    Ref<System::String> Describe(int32_t n, Ref<System::String> text)
    {
        return tarnic_string_new(
            (std::string(1, m_Tag) + std::to_string(n) + tarnic_string_to_utf8(text.Get())).c_str());
    }
    void TwoArguments(int32_t, int32_t) {}
    static void Static(int32_t value) { Log() += "s" + std::to_string(value); }
    static std::string& Log()
    {
        static std::string log;
        return log;
    }
    char m_Tag;
};

} // namespace DelegateTests

TARNIC_DEFINE_DELEGATE(DelegateTests::IntAction, "Tests", "IntAction")
TARNIC_DEFINE_DELEGATE(DelegateTests::OtherAction, "Tests", "OtherAction")
TARNIC_DEFINE_DELEGATE(DelegateTests::TextFunc, "Tests", "TextFunc")
TARNIC_DEFINE_CLASS(DelegateTests::Listener, "Tests", "Listener", [](TarnicClassBuilder& b) {
    b.Method<&DelegateTests::Listener::OnValue>("OnValue");
    b.Method<&DelegateTests::Listener::Describe>("Describe");
    b.Method<&DelegateTests::Listener::TwoArguments>("TwoArguments");
    b.Method<&DelegateTests::Listener::Static>("Static");
})

using namespace DelegateTests;
using System::Delegate;

namespace {

std::pair<std::string, std::string> Caught(const TarnicExceptionWrapper& wrapper)
{
    System::Exception* e = wrapper.GetException();
    return {tarnic_class_get_full_name(e->GetClass()), tarnic_string_to_utf8(e->get_Message().Get())};
}
template <class F> std::pair<std::string, std::string> Raised(F f)
{
    try {
        f();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return Caught(wrapper);
    }
    return {};
}

Listener* NewListener(char tag)
{
    Listener* l = TarnicNew<Listener>();
    l->m_Tag = tag;
    return l;
}

const TarnicMethodInfo* MethodNamed(const char* name)
{
    TarnicClass* klass = Listener::StaticClass();
    for (uint16_t i = 0; i < klass->m_MethodCount; ++i)
        if (std::string(klass->m_Methods[i]->m_Name) == name)
            return klass->m_Methods[i];
    return nullptr;
}

std::string Fire(Ref<IntAction> d, int32_t value)
{
    Listener::Log().clear();
    if (d)
        d->Invoke(value);
    return Listener::Log();
}

void ThrowNo(int32_t)
{
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "no");
}

} // namespace

TEST(TarnicDelegate, CombineAndRemoveKeepOrder)
{
    Ref<Listener> a = NewListener('a');
    Ref<Listener> b = NewListener('b');
    Ref<IntAction> da = TarnicNewDelegate<IntAction, &Listener::OnValue>(a);
    Ref<IntAction> db = TarnicNewDelegate<IntAction, &Listener::OnValue>(b);
    Ref<IntAction> ds = TarnicNewStaticDelegate<IntAction, &Listener::Static>(Listener::StaticClass());
    EXPECT_EQ(da->GetMethodRecord(), MethodNamed("OnValue"));
    EXPECT_EQ(ds->GetMethodRecord(), MethodNamed("Static"));

    Ref<IntAction> chain;
    for (Ref<IntAction> d : {da, db, ds, da})
        chain = TarnicDelegateCombine(chain, d);
    EXPECT_EQ(chain->GetInvocationCount(), 4);
    EXPECT_EQ(Fire(chain, 1), "a1b1s1a1");
    EXPECT_EQ(chain->get_Target().Get(), a.Get()); // the last entry's binding

    struct Case
    {
        const char* name;
        Ref<Delegate> removed;
        const char* expected;
    } const kCases[] = {
        {"last occurrence of a single", da, "a2b2s2"},
        {"a middle entry", db, "a2s2a2"},
        {"a contiguous sublist", Delegate::Combine(db, ds), "a2a2"},
        {"a sublist that does not occur", Delegate::Combine(ds, db), "a2b2s2a2"},
        {"a delegate equal by target and method", TarnicNewDelegate<IntAction, &Listener::OnValue>(b), "a2s2a2"},
        {"everything", chain, ""},
    };
    for (const Case& c : kCases)
        EXPECT_EQ(Fire(TarnicDelegateRemove(chain, c.removed), 2), c.expected) << c.name;
    EXPECT_EQ(TarnicDelegateRemove(chain, chain).Get(), nullptr);
    EXPECT_EQ(Delegate::Remove(da, nullptr).Get(), da.Get());
    EXPECT_EQ(Delegate::Combine(nullptr, db).Get(), db.Get());
    EXPECT_EQ(Fire(TarnicCast<IntAction>(Delegate::RemoveAll(chain, da).Get()), 3), "b3s3");

    EXPECT_TRUE(da->Equals(TarnicNewDelegate<IntAction, &Listener::OnValue>(a)));
    EXPECT_FALSE(da->Equals(db));
    EXPECT_FALSE(chain->Equals(Delegate::Combine(da, db)));
    EXPECT_EQ(chain->GetInvocationList()->GetLength(), 4);

    // The chain survives a collection with only the chain holding its entries.
    da = db = ds = nullptr;
    tarnic_gc_collect();
    EXPECT_EQ(Fire(chain, 4), "a4b4s4a4");
}

TEST(TarnicDelegate, ForeignDelegateTypeIsRefused)
{
    Ref<Listener> a = NewListener('a');
    Ref<IntAction> mine = TarnicNewDelegate<IntAction, &Listener::OnValue>(a);
    Ref<OtherAction> foreign = TarnicNewDelegate<OtherAction, &Listener::OnValue>(a);
    const std::pair<std::string, std::string> kCastError = {
        "System.InvalidCastException", "Unable to cast object of type 'Tests.OtherAction' to type 'Tests.IntAction'."};
    EXPECT_EQ(Raised([&] { TarnicDelegateCombine(mine, foreign); }), kCastError);
    EXPECT_EQ(Raised([&] { TarnicDelegateCombine(Ref<IntAction>(), foreign); }), kCastError);
    EXPECT_EQ(Raised([&] { TarnicDelegateRemove(mine, foreign); }), kCastError);
    EXPECT_EQ(Fire(mine, 5), "a5"); // unchanged
    EXPECT_EQ(Raised([&] { TarnicNewDelegate<IntAction, &Listener::OnValue>(nullptr); }).first,
              "System.ArgumentException");
}

TEST(TarnicDelegate, BoundByMethodRecordAndDynamicInvoke)
{
    Ref<Listener> a = NewListener('a');
    Ref<TextFunc> byRecord =
        TarnicCast<TextFunc>(tarnic_delegate_create(TextFunc::StaticClass(), a.Get(), MethodNamed("Describe")));
    Ref<TextFunc> byThunk = TarnicNewDelegate<TextFunc, &Listener::Describe>(a);
    EXPECT_EQ(tarnic_string_to_utf8(byRecord->Invoke(7, tarnic_string_new("x")).Get()), "a7x");
    EXPECT_TRUE(byRecord->Equals(byThunk)); // the same method record and target

    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
    args[0] = TarnicBox<int32_t>(9);
    args[1] = tarnic_string_new("y");
    for (Ref<TextFunc> d : {byRecord, byThunk})
        EXPECT_EQ(tarnic_string_to_utf8(static_cast<TarnicString*>(d->DynamicInvoke(args).Get())), "a9y");
    args[0] = nullptr; // a null value argument is its zero value
    EXPECT_EQ(tarnic_string_to_utf8(static_cast<TarnicString*>(byThunk->DynamicInvoke(args).Get())), "a0y");
    args[0] = tarnic_string_new("not a number");
    EXPECT_EQ(Raised([&] { byThunk->DynamicInvoke(args); }).first, "System.ArgumentException");
    EXPECT_EQ(Raised([&] { byThunk->DynamicInvoke(Array<Ref<System::Object>>::New(1)); }).second,
              "Parameter count mismatch.");

    struct Bad
    {
        const char* name;
        TarnicObject* target;
        const char* method;
    } const kBad[] = {
        {"fewer parameters", a.Get(), "OnValue"},
        {"second parameter and result differ", a.Get(), "TwoArguments"},
        {"instance method without target", nullptr, "Describe"},
        {"target of another class", tarnic_string_new("s"), "Describe"},
    };
    for (const Bad& c : kBad)
        EXPECT_EQ(
            Raised([&] { tarnic_delegate_create(TextFunc::StaticClass(), c.target, MethodNamed(c.method)); }).first,
            "System.ArgumentException")
            << c.name;
    EXPECT_EQ(Raised([&] { tarnic_delegate_create(Listener::StaticClass(), a.Get(), MethodNamed("OnValue")); }).first,
              "System.ArgumentException");
    Ref<IntAction> statics =
        TarnicCast<IntAction>(tarnic_delegate_create(IntAction::StaticClass(), nullptr, MethodNamed("Static")));
    EXPECT_EQ(Fire(statics, 8), "s8");
}

TEST(TarnicDelegate, ExceptionStopsTheChain)
{
    Ref<Listener> a = NewListener('a');
    Ref<IntAction> chain =
        TarnicDelegateCombine(TarnicDelegateCombine(Ref<IntAction>(TarnicNewDelegate<IntAction, &Listener::OnValue>(a)),
                                                    TarnicNewStaticDelegate<IntAction, &ThrowNo>()),
                              TarnicNewDelegate<IntAction, &Listener::OnValue>(a));
    Listener::Log().clear();
    EXPECT_EQ(Raised([&] { chain->Invoke(1); }).second, "no");
    EXPECT_EQ(Listener::Log(), "a1");
}
