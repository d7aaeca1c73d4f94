#include "Scripting/VorlaEngine/AndroidJNI/AndroidJNI.h"

#include <cstring>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/AndroidJNI/AndroidJavaRef.h"

using namespace VorlaEngine;

#define JNI "VorlaEngine.AndroidJNI::"
#define CALL "(System.IntPtr,System.IntPtr,VorlaEngine.jvalue[])"
#define FIELD "(System.IntPtr,System.IntPtr)"
#define OBJECT_CALL "(System.IntPtr,System.IntPtr,VorlaEngine.jvalue[],System.IntPtr&)"
#define IDENTIFIER "(System.IntPtr,System.String,System.String,System.IntPtr&)"

// Each member's slot and internal-call name, in declaration order.
#define VORLA_ANDROID_JNI_SLOTS(X)                                                                                     \
    X(FindClass, JNI "INTERNAL_CALL_FindClass(System.String,System.IntPtr&)")                                          \
    X(FromReflectedMethod, JNI "INTERNAL_CALL_FromReflectedMethod(System.IntPtr,System.IntPtr&)")                      \
    X(FromReflectedField, JNI "INTERNAL_CALL_FromReflectedField(System.IntPtr,System.IntPtr&)")                        \
    X(ExceptionOccurred, JNI "INTERNAL_CALL_ExceptionOccurred(System.IntPtr&)")                                        \
    X(ExceptionClear, JNI "ExceptionClear()")                                                                          \
    X(NewGlobalRef, JNI "INTERNAL_CALL_NewGlobalRef(System.IntPtr,System.IntPtr&)")                                    \
    X(DeleteGlobalRef, JNI "DeleteGlobalRef(System.IntPtr)")                                                           \
    X(DeleteLocalRef, JNI "DeleteLocalRef(System.IntPtr)")                                                             \
    X(NewObject, JNI "INTERNAL_CALL_NewObject" OBJECT_CALL)                                                            \
    X(GetObjectClass, JNI "INTERNAL_CALL_GetObjectClass(System.IntPtr,System.IntPtr&)")                                \
    X(GetMethodID, JNI "INTERNAL_CALL_GetMethodID" IDENTIFIER)                                                         \
    X(GetFieldID, JNI "INTERNAL_CALL_GetFieldID" IDENTIFIER)                                                           \
    X(GetStaticMethodID, JNI "INTERNAL_CALL_GetStaticMethodID" IDENTIFIER)                                             \
    X(GetStaticFieldID, JNI "INTERNAL_CALL_GetStaticFieldID" IDENTIFIER)                                               \
    X(NewStringUTF, JNI "INTERNAL_CALL_NewStringUTF(System.String,System.IntPtr&)")                                    \
    X(GetStringUTFChars, JNI "GetStringUTFChars(System.IntPtr)")                                                       \
    X(CallStringMethod, JNI "CallStringMethod" CALL)                                                                   \
    X(CallObjectMethod, JNI "INTERNAL_CALL_CallObjectMethod" OBJECT_CALL)                                              \
    X(CallIntMethod, JNI "CallIntMethod" CALL)                                                                         \
    X(CallBooleanMethod, JNI "CallBooleanMethod" CALL)                                                                 \
    X(CallShortMethod, JNI "CallShortMethod" CALL)                                                                     \
    X(CallByteMethod, JNI "CallByteMethod" CALL)                                                                       \
    X(CallCharMethod, JNI "CallCharMethod" CALL)                                                                       \
    X(CallFloatMethod, JNI "CallFloatMethod" CALL)                                                                     \
    X(CallDoubleMethod, JNI "CallDoubleMethod" CALL)                                                                   \
    X(CallLongMethod, JNI "CallLongMethod" CALL)                                                                       \
    X(CallVoidMethod, JNI "CallVoidMethod" CALL)                                                                       \
    X(GetStringField, JNI "GetStringField" FIELD)                                                                      \
    X(GetObjectField, JNI "INTERNAL_CALL_GetObjectField(System.IntPtr,System.IntPtr,System.IntPtr&)")                  \
    X(GetBooleanField, JNI "GetBooleanField" FIELD)                                                                    \
    X(GetByteField, JNI "GetByteField" FIELD)                                                                          \
    X(GetCharField, JNI "GetCharField" FIELD)                                                                          \
    X(GetShortField, JNI "GetShortField" FIELD)                                                                        \
    X(GetIntField, JNI "GetIntField" FIELD)                                                                            \
    X(GetLongField, JNI "GetLongField" FIELD)                                                                          \
    X(GetFloatField, JNI "GetFloatField" FIELD)                                                                        \
    X(GetDoubleField, JNI "GetDoubleField" FIELD)                                                                      \
    X(CallStaticStringMethod, JNI "CallStaticStringMethod" CALL)                                                       \
    X(CallStaticObjectMethod, JNI "INTERNAL_CALL_CallStaticObjectMethod" OBJECT_CALL)                                  \
    X(CallStaticIntMethod, JNI "CallStaticIntMethod" CALL)                                                             \
    X(CallStaticBooleanMethod, JNI "CallStaticBooleanMethod" CALL)                                                     \
    X(CallStaticShortMethod, JNI "CallStaticShortMethod" CALL)                                                         \
    X(CallStaticByteMethod, JNI "CallStaticByteMethod" CALL)                                                           \
    X(CallStaticCharMethod, JNI "CallStaticCharMethod" CALL)                                                           \
    X(CallStaticFloatMethod, JNI "CallStaticFloatMethod" CALL)                                                         \
    X(CallStaticDoubleMethod, JNI "CallStaticDoubleMethod" CALL)                                                       \
    X(CallStaticLongMethod, JNI "CallStaticLongMethod" CALL)                                                           \
    X(GetStaticStringField, JNI "GetStaticStringField" FIELD)                                                          \
    X(GetStaticObjectField, JNI "INTERNAL_CALL_GetStaticObjectField(System.IntPtr,System.IntPtr,System.IntPtr&)")      \
    X(GetStaticBooleanField, JNI "GetStaticBooleanField" FIELD)                                                        \
    X(GetStaticByteField, JNI "GetStaticByteField" FIELD)                                                              \
    X(GetStaticCharField, JNI "GetStaticCharField" FIELD)                                                              \
    X(GetStaticShortField, JNI "GetStaticShortField" FIELD)                                                            \
    X(GetStaticIntField, JNI "GetStaticIntField" FIELD)                                                                \
    X(GetStaticLongField, JNI "GetStaticLongField" FIELD)                                                              \
    X(GetStaticFloatField, JNI "GetStaticFloatField" FIELD)                                                            \
    X(GetStaticDoubleField, JNI "GetStaticDoubleField" FIELD)                                                          \
    X(ToBooleanArray, JNI "INTERNAL_CALL_ToBooleanArray(System.Boolean[],System.IntPtr&)")                             \
    X(ToByteArray, JNI "INTERNAL_CALL_ToByteArray(System.Byte[],System.IntPtr&)")                                      \
    X(ToCharArray, JNI "INTERNAL_CALL_ToCharArray(System.Char[],System.IntPtr&)")                                      \
    X(ToShortArray, JNI "INTERNAL_CALL_ToShortArray(System.Int16[],System.IntPtr&)")                                   \
    X(ToIntArray, JNI "INTERNAL_CALL_ToIntArray(System.Int32[],System.IntPtr&)")                                       \
    X(ToLongArray, JNI "INTERNAL_CALL_ToLongArray(System.Int64[],System.IntPtr&)")                                     \
    X(ToFloatArray, JNI "INTERNAL_CALL_ToFloatArray(System.Single[],System.IntPtr&)")                                  \
    X(ToDoubleArray, JNI "INTERNAL_CALL_ToDoubleArray(System.Double[],System.IntPtr&)")                                \
    X(ToObjectArray, JNI "INTERNAL_CALL_ToObjectArray(System.IntPtr[],System.IntPtr,System.IntPtr&)")                  \
    X(FromBooleanArray, JNI "FromBooleanArray(System.IntPtr)")                                                         \
    X(FromByteArray, JNI "FromByteArray(System.IntPtr)")                                                               \
    X(FromCharArray, JNI "FromCharArray(System.IntPtr)")                                                               \
    X(FromShortArray, JNI "FromShortArray(System.IntPtr)")                                                             \
    X(FromIntArray, JNI "FromIntArray(System.IntPtr)")                                                                 \
    X(FromLongArray, JNI "FromLongArray(System.IntPtr)")                                                               \
    X(FromFloatArray, JNI "FromFloatArray(System.IntPtr)")                                                             \
    X(FromDoubleArray, JNI "FromDoubleArray(System.IntPtr)")                                                           \
    X(GetArrayLength, JNI "GetArrayLength(System.IntPtr)")                                                             \
    X(NewObjectArray, JNI "INTERNAL_CALL_NewObjectArray(System.Int32,System.IntPtr,System.IntPtr,System.IntPtr&)")     \
    X(GetObjectArrayElement, JNI "INTERNAL_CALL_GetObjectArrayElement(System.IntPtr,System.Int32,System.IntPtr&)")     \
    X(SetObjectArrayElement, JNI "SetObjectArrayElement(System.IntPtr,System.Int32,System.IntPtr)")                    \
    X(CreateJavaProxy,                                                                                                 \
      "VorlaEngine.AndroidJNIHelper::INTERNAL_CALL_CreateJavaProxy(VorlaEngine.AndroidJavaProxy,System.IntPtr&)")

namespace {

#define VORLA_SLOT(member, name) TarnicInternalCallSlot s_##member{name, {nullptr}};
VORLA_ANDROID_JNI_SLOTS(VORLA_SLOT)
#undef VORLA_SLOT

const TarnicInternalCallSlot* const kSlots[] = {
#define VORLA_SLOT_ADDRESS(member, name) &s_##member,
    VORLA_ANDROID_JNI_SLOTS(VORLA_SLOT_ADDRESS)
#undef VORLA_SLOT_ADDRESS
};
static_assert(sizeof(kSlots) / sizeof(kSlots[0]) == 79);

// A member bound directly: returns what the internal call returns.
template <class R, class... A> R Direct(TarnicInternalCallSlot& slot, A... args)
{
    return TarnicInternalCall<R (*)(A...)>(slot)(args...);
}

// A member whose result is a reference: the internal call fills a slot set to zero.
template <class... A> void* Forward(TarnicInternalCallSlot& slot, A... args)
{
    void* result = nullptr;
    TarnicInternalCall<void (*)(A..., void**)>(slot)(args..., &result);
    return result;
}

typedef Array<jvalue>* Values;

} // namespace

const TarnicInternalCallSlot* AndroidJNIInternalCallSlot(const char* fullName)
{
    for (const TarnicInternalCallSlot* slot : kSlots)
        if (std::strcmp(slot->fullName, fullName) == 0)
            return slot;
    return nullptr;
}

const TarnicInternalCallSlot* const* AndroidJNIInternalCallSlots(int32_t* count)
{
    *count = static_cast<int32_t>(sizeof(kSlots) / sizeof(kSlots[0]));
    return kSlots;
}

namespace VorlaEngine {

// clang-format off
void* AndroidJNI::FindClass(Ref<System::String> name) { return Forward(s_FindClass, name.Get()); }
void* AndroidJNI::FromReflectedMethod(void* refMethod) { return Forward(s_FromReflectedMethod, refMethod); }
void* AndroidJNI::FromReflectedField(void* refField) { return Forward(s_FromReflectedField, refField); }
void* AndroidJNI::ExceptionOccurred() { return Forward(s_ExceptionOccurred); }
void AndroidJNI::ExceptionClear() { Direct<void>(s_ExceptionClear); }
void* AndroidJNI::NewGlobalRef(void* obj) { return Forward(s_NewGlobalRef, obj); }
void AndroidJNI::DeleteGlobalRef(void* obj) { Direct<void>(s_DeleteGlobalRef, obj); }
void AndroidJNI::DeleteLocalRef(void* obj) { Direct<void>(s_DeleteLocalRef, obj); }
void* AndroidJNI::NewObject(void* clazz, void* methodID, JValues args) { return Forward(s_NewObject, clazz, methodID, args.Get()); }
void* AndroidJNI::GetObjectClass(void* obj) { return Forward(s_GetObjectClass, obj); }
void* AndroidJNI::GetMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig) { return Forward(s_GetMethodID, clazz, name.Get(), sig.Get()); }
void* AndroidJNI::GetFieldID(void* clazz, Ref<System::String> name, Ref<System::String> sig) { return Forward(s_GetFieldID, clazz, name.Get(), sig.Get()); }
void* AndroidJNI::GetStaticMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig) { return Forward(s_GetStaticMethodID, clazz, name.Get(), sig.Get()); }
void* AndroidJNI::GetStaticFieldID(void* clazz, Ref<System::String> name, Ref<System::String> sig) { return Forward(s_GetStaticFieldID, clazz, name.Get(), sig.Get()); }
void* AndroidJNI::NewStringUTF(Ref<System::String> bytes) { return Forward(s_NewStringUTF, bytes.Get()); }
Ref<System::String> AndroidJNI::GetStringUTFChars(void* str) { return Direct<TarnicString*>(s_GetStringUTFChars, str); }

void* AndroidJNI::CallObjectMethod(void* obj, void* methodID, JValues args) { return Forward(s_CallObjectMethod, obj, methodID, args.Get()); }
void AndroidJNI::CallVoidMethod(void* obj, void* methodID, JValues args) { Direct<void>(s_CallVoidMethod, obj, methodID, args.Get()); }
void* AndroidJNI::GetObjectField(void* obj, void* fieldID) { return Forward(s_GetObjectField, obj, fieldID); }
void* AndroidJNI::CallStaticObjectMethod(void* clazz, void* methodID, JValues args) { return Forward(s_CallStaticObjectMethod, clazz, methodID, args.Get()); }
void* AndroidJNI::GetStaticObjectField(void* clazz, void* fieldID) { return Forward(s_GetStaticObjectField, clazz, fieldID); }

// Calls and field reads of one result type: booleans come back as 32-bit integers.
#define VORLA_TYPED(Managed, Native, Word, Convert)                                                                    \
    Managed AndroidJNI::Call##Word##Method(void* obj, void* methodID, JValues args) { return Convert(Direct<Native>(s_Call##Word##Method, obj, methodID, static_cast<Values>(args.Get()))); } \
    Managed AndroidJNI::CallStatic##Word##Method(void* clazz, void* methodID, JValues args) { return Convert(Direct<Native>(s_CallStatic##Word##Method, clazz, methodID, static_cast<Values>(args.Get()))); } \
    Managed AndroidJNI::Get##Word##Field(void* obj, void* fieldID) { return Convert(Direct<Native>(s_Get##Word##Field, obj, fieldID)); } \
    Managed AndroidJNI::GetStatic##Word##Field(void* clazz, void* fieldID) { return Convert(Direct<Native>(s_GetStatic##Word##Field, clazz, fieldID)); }
#define VORLA_SAME(value) (value)
#define VORLA_BOOL(value) ((value) != 0)
#define VORLA_STRING(value) Ref<System::String>(value)
VORLA_TYPED(Ref<System::String>, TarnicString*, String, VORLA_STRING)
VORLA_TYPED(int32_t, int32_t, Int, VORLA_SAME)
VORLA_TYPED(bool, int32_t, Boolean, VORLA_BOOL)
VORLA_TYPED(int16_t, int16_t, Short, VORLA_SAME)
VORLA_TYPED(uint8_t, uint8_t, Byte, VORLA_SAME)
VORLA_TYPED(char16_t, char16_t, Char, VORLA_SAME)
VORLA_TYPED(float, float, Float, VORLA_SAME)
VORLA_TYPED(double, double, Double, VORLA_SAME)
VORLA_TYPED(int64_t, int64_t, Long, VORLA_SAME)
#undef VORLA_TYPED

#define VORLA_ARRAYS(Element, Word)                                                                                    \
    void* AndroidJNI::To##Word##Array(Ref<Array<Element>> array) { return Forward(s_To##Word##Array, array.Get()); }   \
    Ref<Array<Element>> AndroidJNI::From##Word##Array(void* array) { return Direct<Array<Element>*>(s_From##Word##Array, array); }
VORLA_ARRAYS(bool, Boolean)
VORLA_ARRAYS(uint8_t, Byte)
VORLA_ARRAYS(char16_t, Char)
VORLA_ARRAYS(int16_t, Short)
VORLA_ARRAYS(int32_t, Int)
VORLA_ARRAYS(int64_t, Long)
VORLA_ARRAYS(float, Float)
VORLA_ARRAYS(double, Double)
#undef VORLA_ARRAYS

void* AndroidJNI::ToObjectArray(Ref<Array<void*>> array, void* type) { return Forward(s_ToObjectArray, array.Get(), type); }
int32_t AndroidJNI::GetArrayLength(void* array) { return Direct<int32_t>(s_GetArrayLength, array); }
void* AndroidJNI::NewObjectArray(int32_t size, void* clazz, void* obj) { return Forward(s_NewObjectArray, size, clazz, obj); }
void* AndroidJNI::GetObjectArrayElement(void* array, int32_t index) { return Forward(s_GetObjectArrayElement, array, index); }
void AndroidJNI::SetObjectArrayElement(void* array, int32_t index, void* obj) { Direct<void>(s_SetObjectArrayElement, array, index, obj); }
void* AndroidJNI::CreateJavaProxy(Ref<AndroidJavaProxy> proxy) { return Forward(s_CreateJavaProxy, static_cast<TarnicObject*>(proxy.Get())); }
// clang-format on

} // namespace VorlaEngine

TARNIC_DEFINE_STRUCT(VorlaEngine::jvalue, "VorlaEngine", "jvalue", [](TarnicClassBuilder& b) {
    b.StructField("z", &jvalue::z);
    b.StructField("b", &jvalue::b);
    b.StructField("c", &jvalue::c);
    b.StructField("s", &jvalue::s);
    b.StructField("i", &jvalue::i);
    b.StructField("j", &jvalue::j);
    b.StructField("f", &jvalue::f);
    b.StructField("d", &jvalue::d);
    b.StructField("l", &jvalue::l);
})

TARNIC_DEFINE_CLASS(VorlaEngine::AndroidJNI, "VorlaEngine", "AndroidJNI", TarnicNoMembers)
