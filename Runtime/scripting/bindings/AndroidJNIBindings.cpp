// Internal calls of VorlaEngine.AndroidJNI and VorlaEngine.AndroidJNIHelper: the raw Java
// native interface operations, each through its entry of the platform's table
// (Platform/jni). Reference results go into the caller's slot; strings cross as UTF-8;
// arrays from Java are built from the length the table gives, never from a guess.
#include <cstring>
#include <string>
#include <type_traits>

#include "Platform/jni/JniFunctions.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

const JniFunctions& Jni()
{
    return JniGetFunctions();
}

// A managed string as UTF-8 for one call (null stays null).
class Utf8
{
public:
    explicit Utf8(TarnicString* string) : m_Null(string == nullptr)
    {
        if (!m_Null)
            m_Text = tarnic_string_to_utf8(string);
    }
    const char* Get() const { return m_Null ? nullptr : m_Text.c_str(); }

private:
    bool m_Null;
    std::string m_Text;
};

TarnicString* ManagedText(const char* utf8)
{
    return utf8 == nullptr ? nullptr : tarnic_string_new(utf8);
}

const JniValue* Values(TarnicArray* arguments)
{
    return arguments == nullptr ? nullptr : reinterpret_cast<const JniValue*>(arguments->GetData());
}

int32_t Count(TarnicArray* arguments)
{
    return arguments == nullptr ? 0 : arguments->GetLength();
}

// Booleans go back as 32-bit integers.
template <class M, class R> M ToManaged(R value)
{
    if constexpr (std::is_same_v<R, uint8_t> && std::is_same_v<M, int32_t>)
        return value != 0 ? 1 : 0;
    else
        return static_cast<M>(value);
}

// ---- the forms shared by many members -------------------------------------------------------

template <auto Entry> void ReferenceOfReference(JniRef reference, JniRef* result)
{
    *result = (Jni().*Entry)(reference);
}

template <auto Entry> void ReferenceOfCall(JniRef target, JniRef method, TarnicArray* arguments, JniRef* result)
{
    *result = (Jni().*Entry)(target, method, Values(arguments), Count(arguments));
}

template <auto Entry> void ReferenceOfField(JniRef target, JniRef field, JniRef* result)
{
    *result = (Jni().*Entry)(target, field);
}

template <auto Entry> void Identifier(JniRef type, TarnicString* name, TarnicString* signature, JniRef* result)
{
    *result = (Jni().*Entry)(type, Utf8(name).Get(), Utf8(signature).Get());
}

template <auto Entry, class M> M TypedCall(JniRef target, JniRef method, TarnicArray* arguments)
{
    return ToManaged<M>((Jni().*Entry)(target, method, Values(arguments), Count(arguments)));
}

template <auto Entry, class M> M TypedField(JniRef target, JniRef field)
{
    return ToManaged<M>((Jni().*Entry)(target, field));
}

template <auto Entry> TarnicString* StringCall(JniRef target, JniRef method, TarnicArray* arguments)
{
    return ManagedText((Jni().*Entry)(target, method, Values(arguments), Count(arguments)));
}

template <auto Entry> TarnicString* StringField(JniRef target, JniRef field)
{
    return ManagedText((Jni().*Entry)(target, field));
}

// Arrays come in through their base: the managed array's element class need not be the
// C++ element type the binding reads them as.
template <auto Entry, class M, class J> void ToArray(TarnicArray* elements, JniRef* result)
{
    static_assert(sizeof(M) == sizeof(J));
    const J* data = elements == nullptr ? nullptr : reinterpret_cast<const J*>(elements->GetData());
    *result = (Jni().*Entry)(data, elements == nullptr ? 0 : elements->GetLength());
}

template <class M, class J> M ToManagedElement(J value)
{
    if constexpr (std::is_same_v<M, bool>)
        return value != 0;
    else
        return static_cast<M>(value);
}

template <auto Entry, class M> TarnicArray* FromArray(JniRef array)
{
    int32_t length = 0;
    const auto* data = (Jni().*Entry)(array, &length);
    if (data == nullptr || length < 0)
        return nullptr;
    Array<M>* elements = Array<M>::New(length);
    for (int32_t i = 0; i < length; ++i)
        elements->Data()[i] = ToManagedElement<M>(data[i]);
    return elements;
}

// ---- the members of their own form ------------------------------------------------------------

void FindClass(TarnicString* name, JniRef* result)
{
    *result = Jni().FindClass(Utf8(name).Get());
}

void ExceptionOccurred(JniRef* result)
{
    *result = Jni().ExceptionOccurred();
}

void ExceptionClear()
{
    Jni().ExceptionClear();
}

void DeleteGlobalRef(JniRef reference)
{
    Jni().DeleteGlobalRef(reference);
}

void DeleteLocalRef(JniRef reference)
{
    Jni().DeleteLocalRef(reference);
}

void NewStringUTF(TarnicString* text, JniRef* result)
{
    *result = Jni().NewStringUTF(Utf8(text).Get());
}

TarnicString* GetStringUTFChars(JniRef string)
{
    return ManagedText(Jni().GetStringUTFChars(string));
}

void CallVoidMethod(JniRef target, JniRef method, TarnicArray* arguments)
{
    Jni().CallVoidMethod(target, method, Values(arguments), Count(arguments));
}

void ToObjectArray(TarnicArray* elements, JniRef elementClass, JniRef* result)
{
    const JniRef* data = elements == nullptr ? nullptr : reinterpret_cast<const JniRef*>(elements->GetData());
    *result = Jni().ToObjectArray(data, elements == nullptr ? 0 : elements->GetLength(), elementClass);
}

int32_t GetArrayLength(JniRef array)
{
    return Jni().GetArrayLength(array);
}

void NewObjectArray(int32_t size, JniRef elementClass, JniRef initial, JniRef* result)
{
    *result = Jni().NewObjectArray(size, elementClass, initial);
}

void GetObjectArrayElement(JniRef array, int32_t index, JniRef* result)
{
    *result = Jni().GetObjectArrayElement(array, index);
}

void SetObjectArrayElement(JniRef array, int32_t index, JniRef element)
{
    Jni().SetObjectArrayElement(array, index, element);
}

void CreateJavaProxy(TarnicObject* proxy, JniRef* result)
{
    *result = Jni().CreateJavaProxy(proxy);
}

} // namespace

#define JNI "VorlaEngine.AndroidJNI::"
#define CALL_ARGS "(System.IntPtr,System.IntPtr,VorlaEngine.jvalue[])"
#define FIELD_ARGS "(System.IntPtr,System.IntPtr)"

// The eight primitive type words: managed result type of calls and fields.
#define VORLA_JNI_TYPED(X)                                                                                             \
    X(Int, int32_t)                                                                                                    \
    X(Boolean, int32_t)                                                                                                \
    X(Short, int16_t)                                                                                                  \
    X(Byte, uint8_t)                                                                                                   \
    X(Char, char16_t)                                                                                                  \
    X(Float, float)                                                                                                    \
    X(Double, double)                                                                                                  \
    X(Long, int64_t)

// The array words: managed element, Java element, managed element name.
#define VORLA_JNI_ARRAYS(X)                                                                                            \
    X(Boolean, bool, uint8_t, "System.Boolean")                                                                        \
    X(Byte, uint8_t, int8_t, "System.Byte")                                                                            \
    X(Char, char16_t, uint16_t, "System.Char")                                                                         \
    X(Short, int16_t, int16_t, "System.Int16")                                                                         \
    X(Int, int32_t, int32_t, "System.Int32")                                                                           \
    X(Long, int64_t, int64_t, "System.Int64")                                                                          \
    X(Float, float, float, "System.Single")                                                                            \
    X(Double, double, double, "System.Double")

void RegisterAndroidJNIBindings()
{
    RegisterBinding(JNI "INTERNAL_CALL_FindClass(System.String,System.IntPtr&)", &FindClass);
    RegisterBinding(JNI "INTERNAL_CALL_FromReflectedMethod(System.IntPtr,System.IntPtr&)",
                    &ReferenceOfReference<&JniFunctions::FromReflectedMethod>);
    RegisterBinding(JNI "INTERNAL_CALL_FromReflectedField(System.IntPtr,System.IntPtr&)",
                    &ReferenceOfReference<&JniFunctions::FromReflectedField>);
    RegisterBinding(JNI "INTERNAL_CALL_ExceptionOccurred(System.IntPtr&)", &ExceptionOccurred);
    RegisterBinding(JNI "ExceptionClear()", &ExceptionClear);
    RegisterBinding(JNI "INTERNAL_CALL_NewGlobalRef(System.IntPtr,System.IntPtr&)",
                    &ReferenceOfReference<&JniFunctions::NewGlobalRef>);
    RegisterBinding(JNI "DeleteGlobalRef(System.IntPtr)", &DeleteGlobalRef);
    RegisterBinding(JNI "DeleteLocalRef(System.IntPtr)", &DeleteLocalRef);
    RegisterBinding(JNI "INTERNAL_CALL_NewObject(System.IntPtr,System.IntPtr,VorlaEngine.jvalue[],System.IntPtr&)",
                    &ReferenceOfCall<&JniFunctions::NewObject>);
    RegisterBinding(JNI "INTERNAL_CALL_GetObjectClass(System.IntPtr,System.IntPtr&)",
                    &ReferenceOfReference<&JniFunctions::GetObjectClass>);
#define IDENTIFIER(name)                                                                                               \
    RegisterBinding(JNI "INTERNAL_CALL_" #name "(System.IntPtr,System.String,System.String,System.IntPtr&)",           \
                    &Identifier<&JniFunctions::name>);
    IDENTIFIER(GetMethodID)
    IDENTIFIER(GetFieldID)
    IDENTIFIER(GetStaticMethodID)
    IDENTIFIER(GetStaticFieldID)
#undef IDENTIFIER
    RegisterBinding(JNI "INTERNAL_CALL_NewStringUTF(System.String,System.IntPtr&)", &NewStringUTF);
    RegisterBinding(JNI "GetStringUTFChars(System.IntPtr)", &GetStringUTFChars);

    // Instance and static calls and field reads of every result type.
#define CALLS_AND_FIELDS(Call, Get)                                                                                    \
    RegisterBinding(JNI #Call "StringMethod" CALL_ARGS, &StringCall<&JniFunctions::Call##StringMethod>);               \
    RegisterBinding(JNI "INTERNAL_CALL_" #Call                                                                         \
                        "ObjectMethod(System.IntPtr,System.IntPtr,VorlaEngine.jvalue[],System.IntPtr&)",               \
                    &ReferenceOfCall<&JniFunctions::Call##ObjectMethod>);                                              \
    VORLA_JNI_TYPED(TYPED_CALL_##Call)                                                                                 \
    RegisterBinding(JNI #Get "StringField" FIELD_ARGS, &StringField<&JniFunctions::Get##StringField>);                 \
    RegisterBinding(JNI "INTERNAL_CALL_" #Get "ObjectField(System.IntPtr,System.IntPtr,System.IntPtr&)",               \
                    &ReferenceOfField<&JniFunctions::Get##ObjectField>);                                               \
    VORLA_JNI_TYPED(TYPED_FIELD_##Get)
#define TYPED_CALL_Call(Word, Managed)                                                                                 \
    RegisterBinding(JNI "Call" #Word "Method" CALL_ARGS, &TypedCall<&JniFunctions::Call##Word##Method, Managed>);
#define TYPED_CALL_CallStatic(Word, Managed)                                                                           \
    RegisterBinding(JNI "CallStatic" #Word "Method" CALL_ARGS,                                                         \
                    &TypedCall<&JniFunctions::CallStatic##Word##Method, Managed>);
#define TYPED_FIELD_Get(Word, Managed)                                                                                 \
    RegisterBinding(JNI "Get" #Word "Field" FIELD_ARGS, &TypedField<&JniFunctions::Get##Word##Field, Managed>);
#define TYPED_FIELD_GetStatic(Word, Managed)                                                                           \
    RegisterBinding(JNI "GetStatic" #Word "Field" FIELD_ARGS,                                                          \
                    &TypedField<&JniFunctions::GetStatic##Word##Field, Managed>);
    CALLS_AND_FIELDS(Call, Get)
    RegisterBinding(JNI "CallVoidMethod" CALL_ARGS, &CallVoidMethod);
    CALLS_AND_FIELDS(CallStatic, GetStatic)
#undef CALLS_AND_FIELDS
#undef TYPED_CALL_Call
#undef TYPED_CALL_CallStatic
#undef TYPED_FIELD_Get
#undef TYPED_FIELD_GetStatic

#define TO_ARRAY(Word, Managed, Java, Name)                                                                            \
    RegisterBinding(JNI "INTERNAL_CALL_To" #Word "Array(" Name "[],System.IntPtr&)",                                   \
                    &ToArray<&JniFunctions::To##Word##Array, Managed, Java>);
    VORLA_JNI_ARRAYS(TO_ARRAY)
#undef TO_ARRAY
    RegisterBinding(JNI "INTERNAL_CALL_ToObjectArray(System.IntPtr[],System.IntPtr,System.IntPtr&)", &ToObjectArray);
#define FROM_ARRAY(Word, Managed, Java, Name)                                                                          \
    RegisterBinding(JNI "From" #Word "Array(System.IntPtr)", &FromArray<&JniFunctions::From##Word##Array, Managed>);
    VORLA_JNI_ARRAYS(FROM_ARRAY)
#undef FROM_ARRAY
    RegisterBinding(JNI "GetArrayLength(System.IntPtr)", &GetArrayLength);
    RegisterBinding(JNI "INTERNAL_CALL_NewObjectArray(System.Int32,System.IntPtr,System.IntPtr,System.IntPtr&)",
                    &NewObjectArray);
    RegisterBinding(JNI "INTERNAL_CALL_GetObjectArrayElement(System.IntPtr,System.Int32,System.IntPtr&)",
                    &GetObjectArrayElement);
    RegisterBinding(JNI "SetObjectArrayElement(System.IntPtr,System.Int32,System.IntPtr)", &SetObjectArrayElement);
    RegisterBinding("VorlaEngine.AndroidJNIHelper::INTERNAL_CALL_CreateJavaProxy(VorlaEngine.AndroidJavaProxy,"
                    "System.IntPtr&)",
                    &CreateJavaProxy);
}
