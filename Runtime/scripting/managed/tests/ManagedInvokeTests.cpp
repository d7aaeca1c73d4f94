// The bridge's invocation adapters, method queries, string and array reads and the
// UTF-8 to UTF-16 conversion.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/invoke/TarnicAppDomain.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/managed/ManagedUtf16.h"

namespace BridgeInvoke {

class Script : public System::Object
{
    TARNIC_CLASS(Script, System::Object)
    virtual float Scale(float value, int32_t times) { return value * static_cast<float>(times); }
    void Explode() { tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "kaboom"); }
    static Ref<System::String> Name() { return tarnic_string_new("script"); }
};

class Special final : public Script
{
    TARNIC_CLASS(Special, Script)
    float Scale(float value, int32_t) override { return -value; }
};

class Catcher : public System::Object
{
    TARNIC_CLASS(Catcher, System::Object)
    void Invoke(Ref<System::Object>, Ref<System::UnhandledExceptionEventArgs> e) { m_Seen = e->get_ExceptionObject(); }
    Ref<System::Object> m_Seen;
};

} // namespace BridgeInvoke

TARNIC_DEFINE_CLASS(BridgeInvoke::Script, "BridgeInvoke", "Script", [](TarnicClassBuilder& b) {
    b.VirtualMethod<&BridgeInvoke::Script::Scale>("Scale");
    b.Method<&BridgeInvoke::Script::Explode>("Explode");
    b.Method<&BridgeInvoke::Script::Name>("Name");
})
TARNIC_DEFINE_CLASS(BridgeInvoke::Special, "BridgeInvoke", "Special",
                    [](TarnicClassBuilder& b) { b.VirtualMethod<&BridgeInvoke::Special::Scale>("Scale"); })
TARNIC_DEFINE_CLASS(BridgeInvoke::Catcher, "BridgeInvoke", "Catcher", [](TarnicClassBuilder& b) {
    b.Field("m_Seen", &BridgeInvoke::Catcher::m_Seen);
    b.Method<&BridgeInvoke::Catcher::Invoke>("Invoke");
})

namespace {

using BridgeInvoke::Script;
using BridgeInvoke::Special;

TEST(ManagedInvoke, InvokesWithArgumentPointersAndReportsExceptionsThroughTheSlot)
{
    ScriptingMethodPtr scale = ManagedClassFindMethodByName(Script::StaticClass(), "Scale", 2);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(ManagedMethodGetParameterCount(scale), 2);
    EXPECT_STREQ(ManagedMethodGetName(scale), "Scale");
    EXPECT_EQ(ManagedTypeRecordGetKind(ManagedMethodGetParameterTypeRecord(scale, 0)), kTarnicTypeR4);
    EXPECT_EQ(ManagedTypeRecordGetKind(ManagedMethodGetParameterTypeRecord(scale, 1)), kTarnicTypeI4);
    EXPECT_EQ(ManagedMethodGetParameterTypeRecord(scale, 2), nullptr);
    EXPECT_EQ(ManagedMethodGetParameterTypeRecord(scale, -1), nullptr);
    EXPECT_EQ(ManagedTypeRecordGetKind(ManagedMethodGetReturnType(scale)), kTarnicTypeR4);
    EXPECT_TRUE(ManagedMethodIsInstance(scale));
    ScriptingMethodPtr name = ManagedClassFindMethodByName(Script::StaticClass(), "Name", 0);
    EXPECT_FALSE(ManagedMethodIsInstance(name));
    EXPECT_EQ(ManagedTypeRecordGetKind(ManagedMethodGetReturnType(name)), kTarnicTypeString);
    EXPECT_EQ(ManagedTypeRecordGetKind(
                  ManagedMethodGetReturnType(ManagedClassFindMethodByName(Script::StaticClass(), "Explode", 0))),
              kTarnicTypeVoid);

    ScriptingObjectPtr script = ManagedObjectNew(Script::StaticClass());
    ScriptingObjectPtr special = ManagedObjectNew(Special::StaticClass());
    float value = 1.5f;
    int32_t times = 4;
    void* args[] = {&value, &times};
    ScriptingObjectPtr exception = ManagedObjectNew(System::Exception::StaticClass()); // stale
    ScriptingObjectPtr result = ManagedMethodRuntimeInvoke(scale, script, args, 2, &exception);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(TarnicUnbox<float>(result), 6.0f);
    EXPECT_EQ(TarnicUnbox<float>(ManagedMethodRuntimeInvoke(scale, special, args, 2, &exception)), -1.5f);
    ScriptingMethodPtr override = ManagedObjectGetVirtualMethod(special, scale);
    ASSERT_NE(override, nullptr);
    EXPECT_EQ(override->m_DeclaringClass, Special::StaticClass());
    EXPECT_EQ(ManagedObjectGetVirtualMethod(script, scale), scale);
    EXPECT_EQ(
        tarnic_string_to_utf8(static_cast<TarnicString*>(ManagedMethodRuntimeInvokeNoArgs(name, nullptr, &exception))),
        "script");

    ScriptingMethodPtr explode = ManagedClassFindMethodByName(Script::StaticClass(), "Explode", 0);
    EXPECT_EQ(ManagedMethodRuntimeInvokeNoArgs(explode, script, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    EXPECT_EQ(ManagedObjectGetClass(exception), System::InvalidOperationException::StaticClass());
    // Too few arguments are refused, not read past.
    EXPECT_EQ(ManagedMethodRuntimeInvoke(scale, script, args, 1, &exception), nullptr);
    EXPECT_EQ(ManagedObjectGetClass(exception), System::ArgumentException::StaticClass());

    // The report raises the domain's event.
    BridgeInvoke::Catcher* catcher = TarnicNew<BridgeInvoke::Catcher>();
    Ref<System::AppDomain> domain = System::AppDomain::get_CurrentDomain();
    domain->add_UnhandledException(catcher);
    ManagedRuntimeReportUnhandledException(exception);
    ManagedRuntimeReportUnhandledException(nullptr);
    domain->remove_UnhandledException(catcher);
    EXPECT_EQ(catcher->m_Seen.Get(), exception);
}

TEST(ManagedInvoke, Utf8ToUtf16Conversion)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        bool ok;
        std::vector<uint16_t> units;
    } cases[] = {
        {"ascii", "Hi!", true, {'H', 'i', '!'}},
        {"empty", "", true, {}},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", true, {0xE9, 0x20AC}},
        {"four bytes to a surrogate pair", "\xF0\x9F\x98\x80", true, {0xD83D, 0xDE00}},
        {"highest code point", "\xF4\x8F\xBF\xBF", true, {0xDBFF, 0xDFFF}},
        {"embedded nul", std::string("a\0b", 3), true, {'a', 0, 'b'}},
        {"stray continuation", "a\x80", false, {}},
        {"truncated sequence", "\xE2\x82", false, {}},
        {"overlong slash", "\xC0\xAF", false, {}},
        {"overlong three bytes", "\xE0\x80\xAF", false, {}},
        {"surrogate code point", "\xED\xA0\x80", false, {}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false, {}},
        {"invalid lead", "\xFF", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint16_t> units(c.bytes.size() + 1, 0xAAAA);
        int32_t count = -1;
        EXPECT_EQ(ConvertUtf8ToUtf16(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), units.data(), &count), c.ok);
        EXPECT_EQ(count, static_cast<int32_t>(c.units.size()));
        units.resize(static_cast<size_t>(count));
        EXPECT_EQ(units, c.units);
    }
    int32_t count = 5;
    EXPECT_FALSE(ConvertUtf8ToUtf16(nullptr, 3, nullptr, &count));
    EXPECT_EQ(count, 0);
}

TEST(ManagedInvoke, StringsAndArraysAsTheEngineReadsThem)
{
    const char* samples[] = {"", "plain", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"};
    for (const char* sample : samples) {
        ScriptingStringPtr string = ManagedStringFromUtf8(sample);
        EXPECT_EQ(std::string(ManagedStringToUtf8(string).c_str()), sample);
        std::vector<uint16_t> expected(std::strlen(sample) + 1);
        int32_t count = 0;
        ASSERT_TRUE(ConvertUtf8ToUtf16(sample, static_cast<int32_t>(std::strlen(sample)), expected.data(), &count));
        ASSERT_EQ(ManagedStringGetLength(string), count);
        const uint16_t* chars = ManagedStringGetChars(string);
        EXPECT_TRUE(std::equal(chars, chars + count, expected.begin()));
        EXPECT_EQ(chars[count], 0); // one NUL after the units
    }
    EXPECT_EQ(ManagedStringGetLength(nullptr), 0);
    EXPECT_EQ(ManagedStringGetChars(nullptr), nullptr);

    ScriptingArrayPtr array = ManagedArrayNew(TarnicString::StaticClass(), 2);
    ScriptingStringPtr second = ManagedStringFromUtf8("b");
    ManagedArraySetReference(array, 1, second);
    EXPECT_EQ(ManagedArrayGetReference(array, 0), nullptr);
    EXPECT_EQ(ManagedArrayGetReference(array, 1), second);
    EXPECT_EQ(ManagedArrayGetReference(array, 2), nullptr);
    EXPECT_EQ(ManagedArrayGetReference(array, -1), nullptr);
    EXPECT_EQ(ManagedArrayGetReference(nullptr, 0), nullptr);
}

} // namespace
