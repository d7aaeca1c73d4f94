#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/diagnostics/TarnicStackTrace.h"
#include "Platform/tarnic/reflection/TarnicAttribute.h"

namespace DiagnosticsTests {

class Tagged : public System::Attribute
{
    TARNIC_CLASS_WITH_CTORS(Tagged, System::Attribute)
    Tagged() : m_Value(-1) {}
    explicit Tagged(int32_t value) : m_Value(value) {}
    int32_t m_Value;
};

class Marked : public System::Attribute
{
    TARNIC_CLASS(Marked, System::Attribute)
};

class Base : public System::Object
{
    TARNIC_CLASS(Base, System::Object)
    virtual Ref<System::Diagnostics::StackTrace> Capture(int32_t skip, bool fileInfo);
};

class Derived : public Base
{
    TARNIC_CLASS(Derived, Base)
    Ref<System::Diagnostics::StackTrace> Capture(int32_t skip, bool fileInfo) override;
    static Ref<System::Diagnostics::StackTrace> CaptureStatic(Ref<Derived> self);
};

// Out of line and not inlined, so that each is a frame of its own.
__attribute__((noinline)) Ref<System::Diagnostics::StackTrace> Base::Capture(int32_t skip, bool fileInfo)
{
    return TarnicNew<System::Diagnostics::StackTrace>(skip, fileInfo);
}

__attribute__((noinline)) Ref<System::Diagnostics::StackTrace> Derived::Capture(int32_t skip, bool fileInfo)
{
    Ref<System::Diagnostics::StackTrace> trace = TarnicNew<System::Diagnostics::StackTrace>(skip, fileInfo);
    asm volatile("" ::: "memory");
    return trace;
}

__attribute__((noinline)) Ref<System::Diagnostics::StackTrace> Derived::CaptureStatic(Ref<Derived> self)
{
    Ref<System::Diagnostics::StackTrace> trace = self->Capture(0, true);
    asm volatile("" ::: "memory");
    return trace;
}

TarnicObject* MakeTagged()
{
    return TarnicNew<Tagged>(7);
}

} // namespace DiagnosticsTests

using namespace DiagnosticsTests;

TARNIC_DEFINE_CLASS(DiagnosticsTests::Tagged, "DiagnosticsTests", "Tagged",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, Tagged, m_Value); })
TARNIC_DEFINE_CLASS(DiagnosticsTests::Marked, "DiagnosticsTests", "Marked", TarnicNoMembers)
TARNIC_DEFINE_CLASS(DiagnosticsTests::Base, "DiagnosticsTests", "Base", [](TarnicClassBuilder& b) {
    b.Attribute(&Tagged::StaticClass, &MakeTagged);
    b.Attribute(&Marked::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, Base, Capture);
})
TARNIC_DEFINE_CLASS(DiagnosticsTests::Derived, "DiagnosticsTests", "Derived", [](TarnicClassBuilder& b) {
    b.Attribute(&Tagged::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, Derived, Capture);
    TARNIC_METHOD(b, Derived, CaptureStatic);
})

namespace {

std::string Utf8(const Ref<System::String>& text)
{
    return tarnic_string_to_utf8(text.Get());
}

// The names "Type:Method" of the frames that belong to methods, innermost first.
std::vector<std::string> MethodFrames(const Ref<System::Diagnostics::StackTrace>& trace)
{
    std::vector<std::string> names;
    for (int32_t i = 0; i < trace->get_FrameCount(); ++i) {
        Ref<System::Reflection::MethodBase> method = trace->GetFrame(i)->GetMethod();
        if (method)
            names.push_back(Utf8(method->get_DeclaringType()->get_Name()) + ":" + Utf8(method->get_Name()));
    }
    return names;
}

// The innermost frame that belongs to a method; null when none does.
Ref<System::Diagnostics::StackFrame> FirstMethodFrame(const Ref<System::Diagnostics::StackTrace>& trace)
{
    for (int32_t i = 0; i < trace->get_FrameCount(); ++i)
        if (trace->GetFrame(i)->GetMethod())
            return trace->GetFrame(i);
    return Ref<System::Diagnostics::StackFrame>();
}

} // namespace

TEST(TarnicStackTrace, FramesAreTheRegisteredMethodsWhoseCodeTheyRun)
{
    Ref<Derived> derived = TarnicNew<Derived>();
    Ref<System::Diagnostics::StackTrace> trace = Derived::CaptureStatic(derived);
    const std::vector<std::string> names = MethodFrames(trace);
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ("Derived:Capture", names[0]) << "a virtual member maps through the class's dispatch table";
    EXPECT_EQ("Derived:CaptureStatic", names[1]);
    // File and line from the line tables.
    Ref<System::Diagnostics::StackFrame> first = FirstMethodFrame(trace);
    ASSERT_TRUE(first);
#if VORLA_LINE_TABLES
    EXPECT_NE(std::string::npos, Utf8(first->GetFileName()).find("TarnicStackTraceTests.cpp"));
    EXPECT_GT(first->GetFileLineNumber(), 0);
#else
    EXPECT_EQ(0, first->GetFileLineNumber());
#endif

    // Skipping counts method frames only; without file information there is none.
    Ref<System::Diagnostics::StackTrace> skipped = derived->Capture(1, false);
    const std::vector<std::string> rest = MethodFrames(skipped);
    EXPECT_TRUE(rest.empty() || rest[0] != "Derived:Capture");
    for (int32_t i = 0; i < skipped->get_FrameCount(); ++i)
        EXPECT_FALSE(skipped->GetFrame(i)->GetFileName());
    EXPECT_FALSE(skipped->GetFrame(-1));
    EXPECT_FALSE(skipped->GetFrame(skipped->get_FrameCount()));
}

// The frames read for a trace are kept by return address: the same call site asked for
// without and then with file information gives the methods both times and the file the
// second time.
TEST(TarnicStackTrace, ACallSiteReadWithoutFilesGetsThemWhenAskedAgain)
{
    Ref<Derived> derived = TarnicNew<Derived>();
    for (bool fileInfo : {false, true, false}) {
        Ref<System::Diagnostics::StackTrace> trace = derived->Capture(0, fileInfo);
        const std::vector<std::string> names = MethodFrames(trace);
        ASSERT_FALSE(names.empty()) << fileInfo;
        EXPECT_EQ("Derived:Capture", names[0]) << fileInfo;
        Ref<System::Diagnostics::StackFrame> first = FirstMethodFrame(trace);
        ASSERT_TRUE(first);
#if VORLA_LINE_TABLES
        EXPECT_EQ(fileInfo, static_cast<bool>(first->GetFileName())) << fileInfo;
        EXPECT_EQ(fileInfo, first->GetFileLineNumber() > 0) << fileInfo;
#else
        EXPECT_EQ(0, first->GetFileLineNumber());
#endif
    }
}

TEST(TarnicStackTrace, MethodsKnowTheirParameters)
{
    const TarnicMethodInfo* capture = nullptr;
    for (uint16_t i = 0; i < Derived::StaticClass()->m_MethodCount; ++i)
        if (std::string(Derived::StaticClass()->m_Methods[i]->m_Name) == "Capture")
            capture = Derived::StaticClass()->m_Methods[i];
    ASSERT_NE(nullptr, capture);
    Ref<System::Reflection::MethodBase> method = TarnicNew<System::Reflection::MethodBase>(capture);
    Ref<Array<Ref<System::Reflection::ParameterInfo>>> parameters = method->GetParameters();
    ASSERT_EQ(2, parameters->GetLength());
    EXPECT_EQ("Int32", Utf8(parameters[0]->get_ParameterType()->get_Name()));
    EXPECT_EQ("Boolean", Utf8(parameters[1]->get_ParameterType()->get_Name()));
    EXPECT_EQ(1, parameters[1]->get_Position());
    EXPECT_FALSE(method->get_IsStatic());
    EXPECT_EQ(Derived::StaticClass(), tarnic_class_from_system_type(method->get_DeclaringType().Get()));
}

TEST(TarnicAttributes, OwnAndInheritedAttributesWithTheirArguments)
{
    Ref<System::Type> derived = TarnicTypeObject<Derived>();
    Ref<Array<Ref<System::Object>>> own = derived->GetCustomAttributes(TarnicTypeObject<Tagged>(), false);
    ASSERT_EQ(1, own->GetLength());
    EXPECT_EQ(-1, TarnicCast<Tagged>(own[0].Get())->m_Value) << "made by its parameterless constructor";
    Ref<Array<Ref<System::Object>>> all = derived->GetCustomAttributes(TarnicTypeObject<Tagged>(), true);
    ASSERT_EQ(2, all->GetLength());
    EXPECT_EQ(7, TarnicCast<Tagged>(all[1].Get())->m_Value) << "the base's, made with its argument";
    EXPECT_EQ(2,
              TarnicTypeObject<Base>()->GetCustomAttributes(TarnicTypeObject<System::Attribute>(), false)->GetLength());
    EXPECT_EQ(0, derived->GetCustomAttributes(TarnicTypeObject<Marked>(), false)->GetLength());
    // Each query makes new instances.
    EXPECT_NE(all[1].Get(), derived->GetCustomAttributes(TarnicTypeObject<Tagged>(), true)[1].Get());
    bool threw = false;
    try {
        derived->GetCustomAttributes(nullptr, false);
    } catch (const TarnicExceptionWrapper& wrapper) {
        threw = wrapper.GetException()->GetClass() == System::ArgumentNullException::StaticClass();
    }
    EXPECT_TRUE(threw);
}
