// The scripts' Java interop through the bridge: the raw calls bound to the engine's table,
// the checked layer, the helper and the reference classes, first over the product table
// (no Java: every answer is zero) and then over the scripted one.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "Platform/jni/testing/ScriptedJni.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/AndroidJNI/AndroidJNIHelper.h"

namespace android_jni_level_tests {

using namespace VorlaEngine;

namespace {

typedef Ref<Array<Ref<System::Object>>> Args;

Ref<System::String> S(const char* text)
{
    return tarnic_string_new(text);
}

std::string Text(Ref<System::String> text)
{
    return text.Get() == nullptr ? "<null>" : tarnic_string_to_utf8(text.Get());
}

Args NoArgs()
{
    return Array<Ref<System::Object>>::New(0);
}

template <class... T> Args ArgsOf(T... values)
{
    Args args = Array<Ref<System::Object>>::New(sizeof...(T));
    int32_t i = 0;
    (((*args)[i++] = Ref<System::Object>(values)), ...);
    return args;
}

// The message of the managed exception `run` raises ("<none>" when it returns).
std::string RaisedMessage(const std::function<void()>& run, System::Exception** raised = nullptr)
{
    try {
        run();
    } catch (const TarnicExceptionWrapper& wrapper) {
        if (raised != nullptr)
            *raised = wrapper.GetException();
        return Text(wrapper.GetException()->get_Message());
    }
    return "<none>";
}

void* P(intptr_t value)
{
    return reinterpret_cast<void*>(value);
}

void RunnableBody() {}

const std::string kNullClass = kJavaNullClassMessage;
const std::string kNullObject = kJavaNullObjectMessage;

// ---- the bindings -----------------------------------------------------------------------------

TEST(AndroidJNIBindings, EachMemberResolvesItsOwnInternalCall)
{
    const char* kInstance = "VorlaEngine.AndroidJNI::CallIntMethod(System.IntPtr,System.IntPtr,VorlaEngine.jvalue[])";
    const char* kStatic =
        "VorlaEngine.AndroidJNI::CallStaticIntMethod(System.IntPtr,System.IntPtr,VorlaEngine.jvalue[])";
    ASSERT_NE(nullptr, AndroidJNIInternalCallSlot(kInstance));
    ASSERT_EQ(nullptr, AndroidJNIInternalCallSlot(kStatic)->function) << "this test runs first";
    EXPECT_EQ(0, AndroidJNI::CallIntMethod(P(1), P(2), nullptr));
    EXPECT_EQ(tarnic_codegen_resolve_icall(kInstance), AndroidJNIInternalCallSlot(kInstance)->function);
    EXPECT_EQ(nullptr, AndroidJNIInternalCallSlot(kStatic)->function);

    // Every one of the 79 names is registered, under its own slot.
    int32_t count = 0;
    const TarnicInternalCallSlot* const* slots = AndroidJNIInternalCallSlots(&count);
    ASSERT_EQ(79, count);
    for (int32_t i = 0; i < count; ++i) {
        EXPECT_NE(nullptr, tarnic_codegen_resolve_icall(slots[i]->fullName)) << slots[i]->fullName;
        for (int32_t j = 0; j < i; ++j)
            EXPECT_STRNE(slots[i]->fullName, slots[j]->fullName);
    }
}

TEST(AndroidJNIBindings, ReferenceFormsWriteZeroIntoAFilledSlot)
{
    LogCapture log;
    int32_t count = 0;
    const TarnicInternalCallSlot* const* slots = AndroidJNIInternalCallSlots(&count);
    int forms = 0;
    for (int32_t i = 0; i < count; ++i) {
        const char* name = slots[i]->fullName;
        if (std::strstr(name, "INTERNAL_CALL_") == nullptr)
            continue;
        ++forms;
        // The result slot is the last parameter; every other one passes as a zero word.
        int parameters = 1;
        for (const char* c = std::strchr(name, '('); *c != '\0'; ++c)
            parameters += *c == ',';
        void* function = const_cast<void*>(tarnic_codegen_resolve_icall(name));
        ASSERT_NE(nullptr, function) << name;
        intptr_t slot = 0x5a5a;
        switch (parameters) {
        case 1:
            reinterpret_cast<void (*)(intptr_t*)>(function)(&slot);
            break;
        case 2:
            reinterpret_cast<void (*)(intptr_t, intptr_t*)>(function)(0, &slot);
            break;
        case 3:
            reinterpret_cast<void (*)(intptr_t, intptr_t, intptr_t*)>(function)(0, 0, &slot);
            break;
        case 4:
            reinterpret_cast<void (*)(intptr_t, intptr_t, intptr_t, intptr_t*)>(function)(0, 0, 0, &slot);
            break;
        default:
            FAIL() << name;
        }
        EXPECT_EQ(0, slot) << name;
    }
    EXPECT_EQ(28, forms) << "27 of AndroidJNI and the proxy call";
    EXPECT_TRUE(log.messages.empty());
}

TEST(AndroidJNIBindings, DirectFormsAnswerZeroFalseOrNull)
{
    LogCapture log;
    void* const o = P(0x10);
    void* const m = P(0x20);
    Ref<Array<jvalue>> values = Array<jvalue>::New(2);
    struct Case
    {
        const char* member;
        std::function<double()> number;
    };
    const Case kNumbers[] = {
        {"CallIntMethod", [&] { return AndroidJNI::CallIntMethod(o, m, values); }},
        {"CallBooleanMethod", [&] { return AndroidJNI::CallBooleanMethod(o, m, values); }},
        {"CallShortMethod", [&] { return AndroidJNI::CallShortMethod(o, m, values); }},
        {"CallByteMethod", [&] { return AndroidJNI::CallByteMethod(o, m, values); }},
        {"CallCharMethod", [&] { return AndroidJNI::CallCharMethod(o, m, values); }},
        {"CallFloatMethod", [&] { return AndroidJNI::CallFloatMethod(o, m, values); }},
        {"CallDoubleMethod", [&] { return AndroidJNI::CallDoubleMethod(o, m, values); }},
        {"CallLongMethod", [&] { return AndroidJNI::CallLongMethod(o, m, values); }},
        {"CallStaticIntMethod", [&] { return AndroidJNI::CallStaticIntMethod(o, m, values); }},
        {"CallStaticBooleanMethod", [&] { return AndroidJNI::CallStaticBooleanMethod(o, m, values); }},
        {"CallStaticShortMethod", [&] { return AndroidJNI::CallStaticShortMethod(o, m, values); }},
        {"CallStaticByteMethod", [&] { return AndroidJNI::CallStaticByteMethod(o, m, values); }},
        {"CallStaticCharMethod", [&] { return AndroidJNI::CallStaticCharMethod(o, m, values); }},
        {"CallStaticFloatMethod", [&] { return AndroidJNI::CallStaticFloatMethod(o, m, values); }},
        {"CallStaticDoubleMethod", [&] { return AndroidJNI::CallStaticDoubleMethod(o, m, values); }},
        {"CallStaticLongMethod", [&] { return AndroidJNI::CallStaticLongMethod(o, m, values); }},
        {"GetBooleanField", [&] { return AndroidJNI::GetBooleanField(o, m); }},
        {"GetByteField", [&] { return AndroidJNI::GetByteField(o, m); }},
        {"GetCharField", [&] { return AndroidJNI::GetCharField(o, m); }},
        {"GetShortField", [&] { return AndroidJNI::GetShortField(o, m); }},
        {"GetIntField", [&] { return AndroidJNI::GetIntField(o, m); }},
        {"GetLongField", [&] { return AndroidJNI::GetLongField(o, m); }},
        {"GetFloatField", [&] { return AndroidJNI::GetFloatField(o, m); }},
        {"GetDoubleField", [&] { return AndroidJNI::GetDoubleField(o, m); }},
        {"GetStaticBooleanField", [&] { return AndroidJNI::GetStaticBooleanField(o, m); }},
        {"GetStaticByteField", [&] { return AndroidJNI::GetStaticByteField(o, m); }},
        {"GetStaticCharField", [&] { return AndroidJNI::GetStaticCharField(o, m); }},
        {"GetStaticShortField", [&] { return AndroidJNI::GetStaticShortField(o, m); }},
        {"GetStaticIntField", [&] { return AndroidJNI::GetStaticIntField(o, m); }},
        {"GetStaticLongField", [&] { return AndroidJNI::GetStaticLongField(o, m); }},
        {"GetStaticFloatField", [&] { return AndroidJNI::GetStaticFloatField(o, m); }},
        {"GetStaticDoubleField", [&] { return AndroidJNI::GetStaticDoubleField(o, m); }},
        {"GetArrayLength", [&] { return AndroidJNI::GetArrayLength(o); }},
    };
    for (const Case& c : kNumbers)
        EXPECT_EQ(0.0, c.number()) << c.member;

    struct NullCase
    {
        const char* member;
        std::function<TarnicObject*()> object;
    };
    const NullCase kNulls[] = {
        {"GetStringUTFChars", [&] { return AndroidJNI::GetStringUTFChars(o).Get(); }},
        {"CallStringMethod", [&] { return AndroidJNI::CallStringMethod(o, m, values).Get(); }},
        {"CallStaticStringMethod", [&] { return AndroidJNI::CallStaticStringMethod(o, m, values).Get(); }},
        {"GetStringField", [&] { return AndroidJNI::GetStringField(o, m).Get(); }},
        {"GetStaticStringField", [&] { return AndroidJNI::GetStaticStringField(o, m).Get(); }},
        {"FromBooleanArray", [&] { return AndroidJNI::FromBooleanArray(o).Get(); }},
        {"FromByteArray", [&] { return AndroidJNI::FromByteArray(o).Get(); }},
        {"FromCharArray", [&] { return AndroidJNI::FromCharArray(o).Get(); }},
        {"FromShortArray", [&] { return AndroidJNI::FromShortArray(o).Get(); }},
        {"FromIntArray", [&] { return AndroidJNI::FromIntArray(o).Get(); }},
        {"FromLongArray", [&] { return AndroidJNI::FromLongArray(o).Get(); }},
        {"FromFloatArray", [&] { return AndroidJNI::FromFloatArray(o).Get(); }},
        {"FromDoubleArray", [&] { return AndroidJNI::FromDoubleArray(o).Get(); }},
    };
    for (const NullCase& c : kNulls)
        EXPECT_EQ(nullptr, c.object()) << c.member;

    // The members without a result do nothing and raise nothing.
    EXPECT_EQ("<none>", RaisedMessage([&] {
                  AndroidJNI::DeleteLocalRef(o);
                  AndroidJNI::DeleteGlobalRef(o);
                  AndroidJNI::ExceptionClear();
                  AndroidJNI::CallVoidMethod(o, m, values);
                  AndroidJNI::SetObjectArrayElement(o, 0, m);
              }));
    EXPECT_EQ(nullptr, AndroidJNI::FindClass(S("java/lang/String")));
    EXPECT_EQ(nullptr, AndroidJNI::ExceptionOccurred());
    EXPECT_TRUE(log.messages.empty());
}

TEST(AndroidJNIBindings, EachMemberReachesItsOwnTableEntry)
{
    ScriptedJni jni;
    void* const o = P(0x10);
    void* const m = P(0x20);
    Ref<Array<jvalue>> v = Array<jvalue>::New(1);
    struct Case
    {
        const char* entry;
        std::function<void()> call;
    };
#define CALL_CASE(name) {#name, [&] { AndroidJNI::name(o, m, v); }},
#define FIELD_CASE(name) {#name, [&] { AndroidJNI::name(o, m); }},
#define EVERY_TYPE(X, Prefix, Suffix)                                                                                  \
    X(Prefix##String##Suffix)                                                                                          \
    X(Prefix##Object##Suffix)                                                                                          \
    X(Prefix##Int##Suffix) X(Prefix##Boolean##Suffix) X(Prefix##Short##Suffix) X(Prefix##Byte##Suffix)                 \
        X(Prefix##Char##Suffix) X(Prefix##Float##Suffix) X(Prefix##Double##Suffix) X(Prefix##Long##Suffix)
#define ARRAY_CASES(Word, Element)                                                                                     \
    {"To" #Word "Array", [&] { AndroidJNI::To##Word##Array(Array<Element>::New(1)); }},                                \
        {"From" #Word "Array", [&] { AndroidJNI::From##Word##Array(o); }},
    const Case kCases[] = {
        {"FindClass", [&] { AndroidJNI::FindClass(S("a")); }},
        {"FromReflectedMethod", [&] { AndroidJNI::FromReflectedMethod(o); }},
        {"FromReflectedField", [&] { AndroidJNI::FromReflectedField(o); }},
        {"ExceptionOccurred", [&] { AndroidJNI::ExceptionOccurred(); }},
        {"ExceptionClear", [&] { AndroidJNI::ExceptionClear(); }},
        {"NewGlobalRef", [&] { AndroidJNI::NewGlobalRef(o); }},
        {"DeleteGlobalRef", [&] { AndroidJNI::DeleteGlobalRef(o); }},
        {"DeleteLocalRef", [&] { AndroidJNI::DeleteLocalRef(o); }},
        {"NewObject", [&] { AndroidJNI::NewObject(o, m, v); }},
        {"GetObjectClass", [&] { AndroidJNI::GetObjectClass(o); }},
        {"GetMethodID", [&] { AndroidJNI::GetMethodID(o, S("n"), S("()V")); }},
        {"GetFieldID", [&] { AndroidJNI::GetFieldID(o, S("n"), S("I")); }},
        {"GetStaticMethodID", [&] { AndroidJNI::GetStaticMethodID(o, S("n"), S("()V")); }},
        {"GetStaticFieldID", [&] { AndroidJNI::GetStaticFieldID(o, S("n"), S("I")); }},
        {"NewStringUTF", [&] { AndroidJNI::NewStringUTF(S("t")); }},
        {"GetStringUTFChars", [&] { AndroidJNI::GetStringUTFChars(o); }},
        EVERY_TYPE(CALL_CASE, Call, Method) CALL_CASE(CallVoidMethod) EVERY_TYPE(CALL_CASE, CallStatic, Method)
            EVERY_TYPE(FIELD_CASE, Get, Field) EVERY_TYPE(FIELD_CASE, GetStatic, Field) ARRAY_CASES(Boolean, bool)
                ARRAY_CASES(Byte, uint8_t) ARRAY_CASES(Char, char16_t) ARRAY_CASES(Short, int16_t)
                    ARRAY_CASES(Int, int32_t) ARRAY_CASES(Long, int64_t) ARRAY_CASES(Float, float) ARRAY_CASES(
                        Double, double){"ToObjectArray", [&] { AndroidJNI::ToObjectArray(Array<void*>::New(1), o); }},
        {"GetArrayLength", [&] { AndroidJNI::GetArrayLength(o); }},
        {"NewObjectArray", [&] { AndroidJNI::NewObjectArray(1, o, m); }},
        {"GetObjectArrayElement", [&] { AndroidJNI::GetObjectArrayElement(o, 0); }},
        {"SetObjectArrayElement", [&] { AndroidJNI::SetObjectArrayElement(o, 0, m); }},
        {"CreateJavaProxy", [&] { AndroidJNI::CreateJavaProxy(nullptr); }},
    };
#undef CALL_CASE
#undef FIELD_CASE
#undef EVERY_TYPE
#undef ARRAY_CASES
    ASSERT_EQ(79u, sizeof(kCases) / sizeof(kCases[0]));
    for (const Case& c : kCases) {
        const size_t before = jni.Calls().size();
        c.call();
        const std::vector<ScriptedJni::Call> calls = jni.Calls();
        ASSERT_EQ(before + 1, calls.size()) << c.entry;
        EXPECT_EQ(c.entry, calls.back().function);
    }
}

TEST(AndroidJNIBindings, ArraysFromJavaAreBuiltFromTheGivenLength)
{
    ScriptedJni jni;
    jni.AnswerElements("FromIntArray", {7, -1, 3});
    jni.AnswerElements("FromBooleanArray", {0, 2});
    Ref<Array<int32_t>> ints = AndroidJNI::FromIntArray(P(0x30));
    ASSERT_NE(nullptr, ints.Get());
    ASSERT_EQ(3, ints->get_Length());
    EXPECT_EQ(-1, (*ints)[1]);
    Ref<Array<bool>> flags = AndroidJNI::FromBooleanArray(P(0x31));
    ASSERT_EQ(2, flags->get_Length());
    EXPECT_FALSE((*flags)[0]);
    EXPECT_TRUE((*flags)[1]);
    jni.AnswerText("GetStringUTFChars", "h\xc3\xa9llo");
    EXPECT_EQ("h\xc3\xa9llo", Text(AndroidJNI::GetStringUTFChars(P(0x32))));
    // Managed arrays and strings go out with their length and text.
    Ref<Array<int32_t>> out = Array<int32_t>::New(2);
    (*out)[0] = 4;
    (*out)[1] = 5;
    AndroidJNI::ToIntArray(out);
    AndroidJNI::GetMethodID(P(0x40), S("run"), S("()V"));
    ASSERT_EQ(1, jni.CountOf("ToIntArray"));
    EXPECT_EQ((std::vector<int64_t>{4, 5}), jni.CallsOf("ToIntArray")[0].elements);
    EXPECT_EQ((std::vector<std::string>{"run", "()V"}), jni.CallsOf("GetMethodID")[0].texts);
}

// ---- the product table ------------------------------------------------------------------------

TEST(AndroidJavaProduct, ConstructionByNameRaisesTheNullClassException)
{
    LogCapture log;
    EXPECT_EQ(kNullClass, RaisedMessage([] { TarnicNew<AndroidJavaClassRef>(S("com/example/Any")); }));
    EXPECT_EQ(kNullClass, RaisedMessage([] { TarnicNew<AndroidJavaRef>(S("com/example/Any"), ArgsOf(S("x"))); }));
    EXPECT_EQ(kNullClass, RaisedMessage([] { TarnicNew<AndroidJavaRef>(S("com/example/Any"), Args()); }));
    EXPECT_EQ(kNullClass, RaisedMessage([] { TarnicNew<AndroidJavaProxy>(S("com/example/Listener")); }));
    EXPECT_TRUE(log.messages.empty());
}

TEST(AndroidJavaProduct, AWrappedObjectHoldsNoReferencesAndReadsZero)
{
    Ref<AndroidJavaRef> ref = TarnicNew<AndroidJavaRef>(P(0x1234));
    EXPECT_EQ(nullptr, ref->GetRawObject());
    EXPECT_EQ(nullptr, ref->GetRawClass());
    EXPECT_EQ(0, ref->CallMethod<int32_t>(S("size"), NoArgs()));
    EXPECT_FALSE(ref->CallMethod<bool>(S("isEmpty"), NoArgs()));
    EXPECT_EQ(0.0, ref->CallStaticMethod<double>(S("random"), NoArgs()));
    EXPECT_EQ(u'\0', ref->CallMethod<char16_t>(S("charAt"), ArgsOf(TarnicBox<int32_t>(0))));
    EXPECT_EQ(nullptr, ref->CallMethod<Ref<System::String>>(S("toString"), nullptr).Get());
    EXPECT_EQ(0, ref->GetFieldValue<int32_t>(S("count")));
    EXPECT_EQ(nullptr, ref->GetFieldValue<Ref<System::String>>(S("name")).Get());
    EXPECT_EQ(0, ref->GetStaticFieldValue<int64_t>(S("MAX")));
    EXPECT_EQ(nullptr, ref->CallMethod<Ref<Array<int32_t>>>(S("ints"), NoArgs()).Get());
    EXPECT_EQ(nullptr, ref->GetFieldValue<Ref<Array<double>>>(S("values")).Get());
    Ref<Array<Ref<System::String>>> names = ref->CallMethod<Ref<Array<Ref<System::String>>>>(S("names"), NoArgs());
    ASSERT_NE(nullptr, names.Get());
    EXPECT_EQ(0, names->get_Length());
    Ref<Array<Ref<AndroidJavaRef>>> children = ref->GetStaticFieldValue<Ref<Array<Ref<AndroidJavaRef>>>>(S("children"));
    ASSERT_NE(nullptr, children.Get());
    EXPECT_EQ(0, children->get_Length());
    EXPECT_EQ(kNullObject, RaisedMessage([&] { ref->CallMethod<Ref<AndroidJavaRef>>(S("next"), NoArgs()); }));
    EXPECT_EQ(kNullObject, RaisedMessage([&] { ref->GetStaticFieldValue<Ref<AndroidJavaRef>>(S("INSTANCE")); }));
    EXPECT_EQ(kNullClass, RaisedMessage([&] { ref->CallMethod<Ref<AndroidJavaClassRef>>(S("getClass"), NoArgs()); }));
    EXPECT_EQ("<none>", RaisedMessage([&] { ref->CallMethod(S("run"), ArgsOf(S("text"), TarnicBox<int32_t>(3))); }));
    // A result type the interop does not know raises after the lookup.
    EXPECT_NE(std::string::npos, RaisedMessage([&] {
                                     ref->CallMethod<Ref<AndroidJavaProxy>>(S("proxy"), NoArgs());
                                 }).find("AndroidJavaProxy"));
}

TEST(AndroidJavaProduct, ARunnableConstructsButCannotBePassed)
{
    Ref<AndroidRunnableCallback> runnable = TarnicNewDelegate<AndroidRunnableCallback, &RunnableBody>();
    ASSERT_NE(nullptr, runnable.Get());
    Ref<AndroidJavaRef> ref = TarnicNew<AndroidJavaRef>(P(0x99));
    EXPECT_EQ(kNullClass, RaisedMessage([&] { ref->CallMethod(S("post"), ArgsOf(runnable)); }));
    EXPECT_EQ(kNullClass, RaisedMessage([&] { AndroidJNIHelper::WrapRunnable(runnable); }));
    EXPECT_EQ(nullptr, AndroidJNIHelper::CreateJavaProxy(runnable));
}

// ---- the helper -------------------------------------------------------------------------------

TEST(AndroidJNIHelper, ArgumentValuesAndSignatures)
{
    ScriptedJni jni;
    Ref<AndroidJavaClassRef> classRef = TarnicNew<AndroidJavaClassRef>();
    classRef->m_JavaClass = P(0x77);
    Args args = ArgsOf(TarnicBox<int8_t>(-5), TarnicBox<uint32_t>(9), TarnicBox<int32_t>(-2), classRef,
                       TarnicBox<bool>(true), Ref<System::Object>());
    Ref<Array<jvalue>> values = _AndroidJNIHelper::BuildArgumentArray(args);
    ASSERT_EQ(6, values->get_Length());
    EXPECT_EQ(0, (*values)[0].j) << "signed byte";
    EXPECT_EQ(0, (*values)[1].j) << "unsigned integer";
    EXPECT_EQ(-2, (*values)[2].i);
    EXPECT_EQ(0, (*values)[2].j >> 32) << "a 32-bit write leaves the high bytes zero";
    EXPECT_EQ(P(0x77), (*values)[3].l) << "a class reference passes its class";
    EXPECT_EQ(1, (*values)[4].j);
    EXPECT_EQ(nullptr, (*values)[5].l);
    _AndroidJNIHelper::ReleaseArgumentArray(args, values);
    EXPECT_EQ(0, jni.CountOf("DeleteLocalRef"));

    struct SignatureCase
    {
        Ref<System::Object> value;
        const char* signature;
    };
    const SignatureCase kSignatures[] = {
        {Ref<System::Object>(), "Ljava/lang/Object;"},
        {TarnicTypeObject<AndroidJavaRef>(), "Ljava/lang/Object;"},
        {TarnicTypeObject<AndroidJavaClassRef>(), "Ljava/lang/Class;"},
        {TarnicBox<int8_t>(1), ""},
        {TarnicTypeObject<uint16_t>(), ""},
        {TarnicBox<int32_t>(1), "I"},
        {TarnicBox<bool>(true), "Z"},
        {TarnicBox<char16_t>(u'a'), "C"},
        {S("text"), "Ljava/lang/String;"},
        {Array<int32_t>::New(0), "[I"},
        {TarnicTypeObject<Array<Ref<System::String>>>(), "[Ljava/lang/String;"},
        {TarnicTypeObject<AndroidRunnableCallback>(), "Ljava/lang/Runnable;"},
    };
    for (const SignatureCase& c : kSignatures)
        EXPECT_EQ(c.signature, Text(_AndroidJNIHelper::BuildSignature(c.value))) << c.signature;
    EXPECT_EQ("()V", Text(_AndroidJNIHelper::BuildSignature(NoArgs())));
    EXPECT_EQ("()I", Text(_AndroidJNIHelper::BuildSignature<int32_t>(NoArgs())));
    EXPECT_EQ("()Ljava/lang/String;", Text(_AndroidJNIHelper::BuildSignature<Ref<System::String>>(NoArgs())));
    EXPECT_EQ("(ILjava/lang/String;)V", Text(_AndroidJNIHelper::BuildSignature(ArgsOf(TarnicBox<int32_t>(1), S("a")))));
    EXPECT_NE(std::string::npos,
              RaisedMessage([] {
                  _AndroidJNIHelper::BuildSignature(Ref<System::Object>(TarnicTypeObject<AndroidJavaProxy>()));
              }).find("AndroidJavaProxy"));
    classRef->Dispose();
}

TEST(AndroidJNIHelper, CallsWithNullArgumentsPassOneNullArgument)
{
    ScriptedJni jni;
    jni.Answer("GetObjectClass", 0x2000);
    Ref<AndroidJavaRef> ref = TarnicNew<AndroidJavaRef>(P(0x1000));
    ref->CallMethod(S("reset"), nullptr);
    ASSERT_EQ(1, jni.CountOf("CallVoidMethod"));
    const ScriptedJni::Call call = jni.CallsOf("CallVoidMethod")[0];
    EXPECT_EQ((std::vector<int64_t>{0}), call.elements) << "one null argument";
    bool signed_ = false;
    for (const ScriptedJni::Call& made : jni.CallsOf("NewStringUTF"))
        signed_ = signed_ || made.texts[0] == "(Ljava/lang/Object;)V";
    EXPECT_TRUE(signed_) << "the lookup's signature has one generic object parameter";

    // A signed-byte result is zero without any Java call.
    const size_t before = jni.Calls().size();
    EXPECT_EQ(0, ref->CallMethod<int8_t>(S("flags"), NoArgs()));
    for (size_t i = before; i < jni.Calls().size(); ++i) {
        const std::string function = jni.Calls()[i].function;
        EXPECT_TRUE(function.rfind("Call", 0) != 0 || function == "CallStaticObjectMethod") << function;
    }
    ref->Dispose();
}

TEST(AndroidJNIHelper, GenericLookupsSignTheirResultType)
{
    ScriptedJni jni;
    struct Case
    {
        std::function<void*()> lookup;
        const char* name;
        const char* signature;
    };
    const Case kCases[] = {
        {[] { return AndroidJNIHelper::LookupMethodID<int32_t>(P(0x50), S("size"), NoArgs(), false); }, "size", "()I"},
        {[] { return AndroidJNIHelper::LookupMethodID<Ref<System::String>>(P(0x50), S("name"), ArgsOf(S("a")), true); },
         "name", "(Ljava/lang/String;)Ljava/lang/String;"},
        {[] { return AndroidJNIHelper::LookupFieldID<Ref<AndroidJavaRef>>(P(0x50), S("next"), false); }, "next",
         "Ljava/lang/Object;"},
        {[] { return AndroidJNIHelper::LookupFieldID<Ref<Array<double>>>(P(0x50), S("values"), true); }, "values",
         "[D"},
    };
    for (const Case& c : kCases) {
        const size_t before = jni.Calls().size();
        EXPECT_EQ(nullptr, c.lookup());
        std::vector<std::string> texts;
        const std::vector<ScriptedJni::Call> calls = jni.Calls();
        for (size_t i = before; i < calls.size(); ++i)
            if (calls[i].function == "NewStringUTF")
                texts.push_back(calls[i].texts[0]);
        EXPECT_EQ((std::vector<std::string>{c.name, c.signature}), texts) << c.name;
    }
    EXPECT_EQ(0, jni.LiveLocalCount());
}

// ---- the scripted table -----------------------------------------------------------------------

TEST(AndroidJavaScripted, APendingThrowableBecomesAndroidJavaError)
{
    ScriptedJni jni;
    jni.AnswerFor("FindClass", "java/lang/Throwable", 0x600);
    jni.AnswerFor("FindClass", "android/util/Log", 0x601);
    jni.AnswerText("CallStringMethod", "java.lang.IllegalStateException: boom");
    jni.AnswerText("CallStaticStringMethod", "java.lang.IllegalStateException: boom\n\tat Foo.bar(Foo.java:1)\n");
    jni.RaiseAfter("FindClass", "com/example/Missing", 0x500);
    System::Exception* raised = nullptr;
    EXPECT_EQ("java.lang.IllegalStateException: boom",
              RaisedMessage([] { AndroidJNIChecked::FindClass(S("com/example/Missing")); }, &raised));
    ASSERT_NE(nullptr, raised);
    AndroidJavaError* error = TarnicIsInst<AndroidJavaError>(raised);
    ASSERT_NE(nullptr, error);
    // The Java trace comes first, also for code that holds the base exception (the log's path).
    EXPECT_EQ(0u, Text(raised->get_StackTrace()).find("java.lang.IllegalStateException: boom\n\tat Foo.bar"));
    EXPECT_EQ(0, jni.Pending());
    // Cleared before anything else is asked of Java.
    std::vector<std::string> order;
    for (const ScriptedJni::Call& call : jni.Calls())
        order.push_back(call.function);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ("ExceptionOccurred", order[1]);
    EXPECT_EQ("ExceptionClear", order[2]);
    EXPECT_EQ(0, jni.LiveLocalCount(0x500));
    EXPECT_EQ(0, jni.LiveLocalCount(0x600));
    EXPECT_EQ(0, jni.LiveLocalCount(0x601));
    EXPECT_EQ(0, jni.LiveLocalCount());
    EXPECT_EQ(0, jni.BadDeleteCount());
}

TEST(AndroidJavaScripted, AFailedReflectionLookupIsWhatTheCallerSees)
{
    ScriptedJni jni;
    jni.AnswerFor("FindClass", "java/lang/Throwable", 0x600);
    jni.AnswerFor("FindClass", "android/util/Log", 0x601);
    jni.AnswerTextFor("CallStringMethod", std::to_string(0x700), "java.lang.NoSuchMethodException: reflect");
    jni.RaiseAfter("CallStaticObjectMethod", "", 0x700);
    System::Exception* raised = nullptr;
    EXPECT_EQ(
        "java.lang.NoSuchMethodException: reflect",
        RaisedMessage([] { _AndroidJNIHelper::LookupMethodID(P(0x3000), S("missing"), S("()V"), false); }, &raised));
    EXPECT_NE(nullptr, TarnicIsInst<AndroidJavaError>(raised));
    int direct = 0;
    for (const ScriptedJni::Call& call : jni.CallsOf("GetMethodID"))
        direct += call.texts[0] == "missing";
    EXPECT_EQ(1, direct) << "the direct lookup ran and found nothing";
    EXPECT_EQ(0, jni.LiveLocalCount());
}

TEST(AndroidJavaScripted, MixedClassArraysGoOutWithTheRootObjectClass)
{
    ScriptedJni jni;
    jni.AnswerFor("GetObjectClass", std::to_string(0x10), 0x110);
    jni.AnswerFor("GetObjectClass", std::to_string(0x20), 0x120);
    jni.AnswerFor("FindClass", "java/lang/Object", 0x900);
    Ref<Array<Ref<AndroidJavaRef>>> refs = Array<Ref<AndroidJavaRef>>::New(3);
    (*refs)[0] = TarnicNew<AndroidJavaRef>(P(0x10));
    (*refs)[2] = TarnicNew<AndroidJavaRef>(P(0x20));
    _AndroidJNIHelper::ToJavaArray(refs.Get());
    ASSERT_EQ(1, jni.CountOf("ToObjectArray"));
    const ScriptedJni::Call call = jni.CallsOf("ToObjectArray")[0];
    EXPECT_EQ((std::vector<int64_t>{reinterpret_cast<intptr_t>((*refs)[0]->m_JavaObject), 0,
                                    reinterpret_cast<intptr_t>((*refs)[2]->m_JavaObject)}),
              call.elements);
    EXPECT_EQ(0x900, call.numbers.back()) << "the root object class";
    EXPECT_EQ(0, jni.LiveLocalCount(0x900)) << "released afterwards";

    // One class for every element keeps that class.
    Ref<Array<Ref<AndroidJavaRef>>> same = Array<Ref<AndroidJavaRef>>::New(2);
    (*same)[0] = (*refs)[0];
    (*same)[1] = (*refs)[0];
    _AndroidJNIHelper::ToJavaArray(same.Get());
    EXPECT_EQ(reinterpret_cast<intptr_t>((*refs)[0]->m_JavaClass), jni.CallsOf("ToObjectArray")[1].numbers.back());
    (*refs)[0]->Dispose();
    (*refs)[2]->Dispose();
    EXPECT_EQ(0, jni.LiveGlobalCount());
}

TEST(AndroidJavaScripted, DisposeReleasesOnceAndLaterCallsRaise)
{
    ScriptedJni jni;
    jni.Answer("GetObjectClass", 0x2100);
    Ref<AndroidJavaRef> ref = TarnicNew<AndroidJavaRef>(P(0x2000));
    EXPECT_EQ(2, jni.LiveGlobalCount());
    EXPECT_EQ(0, jni.LiveLocalCount()) << "the object's class is released after its global is made";
    ref->Dispose();
    ref->Dispose();
    EXPECT_EQ(2, jni.CountOf("DeleteGlobalRef"));
    EXPECT_EQ(0, jni.LiveGlobalCount());
    EXPECT_EQ(0, jni.BadDeleteCount());
    EXPECT_EQ(nullptr, ref->GetRawObject());
    EXPECT_EQ(nullptr, ref->GetRawClass());
    const size_t before = jni.Calls().size();
    EXPECT_EQ(kNullObject, RaisedMessage([&] { ref->CallMethod(S("run"), NoArgs()); }));
    EXPECT_EQ(kNullObject, RaisedMessage([&] { ref->GetFieldValue<int32_t>(S("count")); }));
    EXPECT_EQ(before, jni.Calls().size()) << "nothing reaches Java";

    // The finaliser was suppressed: a disposed object made to look live again is not released
    // when collected.
    ref->m_IsDisposed = false;
    ref->m_JavaObject = P(0x4242);
    ref = nullptr;
    tarnic_gc_collect();
    tarnic_gc_wait_for_pending_finalizers();
    for (const ScriptedJni::Call& call : jni.CallsOf("DeleteGlobalRef"))
        EXPECT_NE(0x4242, call.numbers[0]);
}

TEST(AndroidJavaScripted, AStringArgumentLeavesNoLocalReference)
{
    ScriptedJni jni;
    jni.Answer("GetObjectClass", 0x2300);
    Ref<AndroidJavaRef> ref = TarnicNew<AndroidJavaRef>(P(0x2200));
    ref->CallMethod(S("setText"), ArgsOf(S("hello"), Array<int32_t>::New(1)));
    bool passed = false;
    for (const ScriptedJni::Call& call : jni.CallsOf("NewStringUTF"))
        passed = passed || call.texts[0] == "hello";
    EXPECT_TRUE(passed);
    EXPECT_EQ(0, jni.LiveLocalCount());
    EXPECT_EQ(0, jni.BadDeleteCount());
    ref->Dispose();
    EXPECT_EQ(0, jni.LiveGlobalCount());
}

} // namespace

} // namespace android_jni_level_tests
