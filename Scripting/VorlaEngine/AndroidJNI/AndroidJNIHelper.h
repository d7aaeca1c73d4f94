// The middle layer of the scripts' Java interop: AndroidJNIChecked (each raw call followed by
// the pending-exception test), AndroidJavaError, _AndroidJNIHelper (argument values,
// signatures, identifier lookups, array conversions) with its public face AndroidJNIHelper,
// and AndroidJavaReflection (lookups through the Java reflection support class).
#pragma once

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Scripting/VorlaEngine/AndroidJNI/AndroidJNI.h"
#include "Scripting/VorlaEngine/AndroidJNI/AndroidJavaRef.h"

namespace VorlaEngine {

// The checked members: (result, name, parameters, arguments).
#define VORLA_JNI_CHECKED_TYPED(X, Prefix, Suffix, Params, Args)                                                       \
    X(Ref<System::String>, Prefix##String##Suffix, Params, Args)                                                       \
    X(char16_t, Prefix##Char##Suffix, Params, Args)                                                                    \
    X(double, Prefix##Double##Suffix, Params, Args)                                                                    \
    X(float, Prefix##Float##Suffix, Params, Args)                                                                      \
    X(int64_t, Prefix##Long##Suffix, Params, Args)                                                                     \
    X(int16_t, Prefix##Short##Suffix, Params, Args)                                                                    \
    X(uint8_t, Prefix##Byte##Suffix, Params, Args)                                                                     \
    X(bool, Prefix##Boolean##Suffix, Params, Args)                                                                     \
    X(int32_t, Prefix##Int##Suffix, Params, Args)
#define VORLA_JNI_CALL_PARAMS (void* obj, void* methodID, JValues args)
#define VORLA_JNI_CALL_NAMES (obj, methodID, args)
#define VORLA_JNI_FIELD_PARAMS (void* obj, void* fieldID)
#define VORLA_JNI_FIELD_NAMES (obj, fieldID)
#define VORLA_JNI_CHECKED(X)                                                                                           \
    X(void*, FindClass, (Ref<System::String> name), (name))                                                            \
    X(void*, GetObjectClass, (void* obj), (obj))                                                                       \
    X(void*, GetMethodID, (void* clazz, Ref<System::String> name, Ref<System::String> sig), (clazz, name, sig))        \
    X(void*, GetStaticMethodID, (void* clazz, Ref<System::String> name, Ref<System::String> sig), (clazz, name, sig))  \
    X(void*, GetFieldID, (void* clazz, Ref<System::String> name, Ref<System::String> sig), (clazz, name, sig))         \
    X(void*, GetStaticFieldID, (void* clazz, Ref<System::String> name, Ref<System::String> sig), (clazz, name, sig))   \
    X(void*, FromReflectedMethod, (void* refMethod), (refMethod))                                                      \
    X(void*, FromReflectedField, (void* refField), (refField))                                                         \
    X(void*, NewObject, VORLA_JNI_CALL_PARAMS, VORLA_JNI_CALL_NAMES)                                                   \
    X(void*, NewStringUTF, (Ref<System::String> bytes), (bytes))                                                       \
    X(Ref<System::String>, GetStringUTFChars, (void* str), (str))                                                      \
    X(void*, CallObjectMethod, VORLA_JNI_CALL_PARAMS, VORLA_JNI_CALL_NAMES)                                            \
    VORLA_JNI_CHECKED_TYPED(X, Call, Method, VORLA_JNI_CALL_PARAMS, VORLA_JNI_CALL_NAMES)                              \
    X(void, CallVoidMethod, VORLA_JNI_CALL_PARAMS, VORLA_JNI_CALL_NAMES)                                               \
    X(void*, CallStaticObjectMethod, VORLA_JNI_CALL_PARAMS, VORLA_JNI_CALL_NAMES)                                      \
    VORLA_JNI_CHECKED_TYPED(X, CallStatic, Method, VORLA_JNI_CALL_PARAMS, VORLA_JNI_CALL_NAMES)                        \
    X(void*, GetObjectField, VORLA_JNI_FIELD_PARAMS, VORLA_JNI_FIELD_NAMES)                                            \
    VORLA_JNI_CHECKED_TYPED(X, Get, Field, VORLA_JNI_FIELD_PARAMS, VORLA_JNI_FIELD_NAMES)                              \
    X(void*, GetStaticObjectField, VORLA_JNI_FIELD_PARAMS, VORLA_JNI_FIELD_NAMES)                                      \
    VORLA_JNI_CHECKED_TYPED(X, GetStatic, Field, VORLA_JNI_FIELD_PARAMS, VORLA_JNI_FIELD_NAMES)                        \
    X(void*, ToObjectArray, (Ref<Array<void*>> array, void* type), (array, type))                                      \
    X(void*, ToCharArray, (Ref<Array<char16_t>> array), (array))                                                       \
    X(void*, ToDoubleArray, (Ref<Array<double>> array), (array))                                                       \
    X(void*, ToFloatArray, (Ref<Array<float>> array), (array))                                                         \
    X(void*, ToLongArray, (Ref<Array<int64_t>> array), (array))                                                        \
    X(void*, ToShortArray, (Ref<Array<int16_t>> array), (array))                                                       \
    X(void*, ToByteArray, (Ref<Array<uint8_t>> array), (array))                                                        \
    X(void*, ToBooleanArray, (Ref<Array<bool>> array), (array))                                                        \
    X(void*, ToIntArray, (Ref<Array<int32_t>> array), (array))                                                         \
    X(Ref<Array<char16_t>>, FromCharArray, (void* array), (array))                                                     \
    X(Ref<Array<double>>, FromDoubleArray, (void* array), (array))                                                     \
    X(Ref<Array<float>>, FromFloatArray, (void* array), (array))                                                       \
    X(Ref<Array<int64_t>>, FromLongArray, (void* array), (array))                                                      \
    X(Ref<Array<int16_t>>, FromShortArray, (void* array), (array))                                                     \
    X(Ref<Array<uint8_t>>, FromByteArray, (void* array), (array))                                                      \
    X(Ref<Array<bool>>, FromBooleanArray, (void* array), (array))                                                      \
    X(Ref<Array<int32_t>>, FromIntArray, (void* array), (array))                                                       \
    X(int32_t, GetArrayLength, (void* array), (array))

class AndroidJNIChecked : public System::Object
{
    TARNIC_CLASS(AndroidJNIChecked, System::Object)

#define VORLA_JNI_DECLARE(Result, Name, Params, Args) static Result Name Params;
    VORLA_JNI_CHECKED(VORLA_JNI_DECLARE)
#undef VORLA_JNI_DECLARE

    // A pending Java exception becomes AndroidJavaError (cleared on the Java side first).
    static void ThrowPendingJavaException();
    // Zero references are skipped; no pending-exception test.
    static void DeleteLocalRef(void* obj);
    static void DeleteGlobalRef(void* obj);
};

class AndroidJavaError : public System::Exception
{
    TARNIC_CLASS(AndroidJavaError, System::Exception)
    AndroidJavaError(Ref<System::String> message, Ref<System::String> javaStackTrace);

    // The Java stack trace followed directly by the managed one.
    Ref<System::String> get_StackTrace() override;

    Ref<System::String> m_JavaStackTrace;
};

class _AndroidJNIHelper : public System::Object
{
    TARNIC_CLASS(_AndroidJNIHelper, System::Object)

    static Ref<Array<jvalue>> BuildArgumentArray(JavaArguments args);
    static void ReleaseArgumentArray(JavaArguments args, Ref<Array<jvalue>> jniArgs);
    // One value's signature: obj is a value or a System.Type.
    static Ref<System::String> BuildSignature(Ref<System::Object> obj);
    // "(" + the arguments' signatures + ")V".
    static Ref<System::String> BuildSignature(JavaArguments args);
    // "(" + the arguments' signatures + ")" + the result type's signature.
    static Ref<System::String> BuildSignature(JavaArguments args, Ref<System::Type> resultType);
    template <class R> static Ref<System::String> BuildSignature(JavaArguments args)
    {
        return BuildSignature(args, tarnic_type_get_object(TarnicClassOf<R>::Get()));
    }

    static void* LookupConstructorID(void* javaClass, Ref<System::String> signature);
    static void* LookupConstructorID(void* javaClass, JavaArguments args);
    static void* LookupMethodID(void* javaClass, Ref<System::String> methodName, Ref<System::String> signature,
                                bool isStatic);
    static void* LookupMethodID(void* javaClass, Ref<System::String> methodName, JavaArguments args, bool isStatic);
    static void* LookupMethodID(void* javaClass, Ref<System::String> methodName, JavaArguments args, bool isStatic,
                                Ref<System::Type> resultType);
    template <class R>
    static void* LookupMethodID(void* javaClass, Ref<System::String> methodName, JavaArguments args, bool isStatic)
    {
        return LookupMethodID(javaClass, methodName, args, isStatic, tarnic_type_get_object(TarnicClassOf<R>::Get()));
    }
    static void* LookupMethodIDDirect(void* javaClass, Ref<System::String> methodName, Ref<System::String> signature,
                                      bool isStatic);
    static void* LookupFieldID(void* javaClass, Ref<System::String> fieldName, Ref<System::String> signature,
                               bool isStatic);
    static void* LookupFieldID(void* javaClass, Ref<System::String> fieldName, bool isStatic,
                               Ref<System::Type> fieldType);

    template <class F> static void* LookupFieldID(void* javaClass, Ref<System::String> fieldName, bool isStatic)
    {
        return LookupFieldID(javaClass, fieldName, isStatic, tarnic_type_get_object(TarnicClassOf<F>::Get()));
    }

    static void* ToJavaArray(Ref<TarnicArray> array);
    // A managed array of the array class from a Java array (the Java array is not released).
    static Ref<TarnicArray> FromJavaArray(void* array, TarnicClass* arrayClass);
    static void* WrapRunnable(Ref<AndroidRunnableCallback> runnable);
};

class AndroidJNIHelper : public System::Object
{
    TARNIC_CLASS(AndroidJNIHelper, System::Object)

    static Ref<Array<jvalue>> BuildArgumentArray(JavaArguments args);
    static void ReleaseArgumentArray(JavaArguments args, Ref<Array<jvalue>> jniArgs);
    static void* LookupConstructorID(void* javaClass, Ref<System::String> signature);
    static void* LookupConstructorID(void* javaClass, JavaArguments args);
    static void* LookupMethodID(void* javaClass, Ref<System::String> methodName, Ref<System::String> signature,
                                bool isStatic);
    static void* LookupMethodID(void* javaClass, Ref<System::String> methodName, JavaArguments args, bool isStatic);
    static void* LookupFieldID(void* javaClass, Ref<System::String> fieldName, Ref<System::String> signature,
                               bool isStatic);
    template <class R>
    static void* LookupMethodID(void* javaClass, Ref<System::String> methodName, JavaArguments args, bool isStatic)
    {
        return _AndroidJNIHelper::LookupMethodID<R>(javaClass, methodName, args, isStatic);
    }
    template <class F> static void* LookupFieldID(void* javaClass, Ref<System::String> fieldName, bool isStatic)
    {
        return _AndroidJNIHelper::LookupFieldID<F>(javaClass, fieldName, isStatic);
    }
    template <class A> static A FromJavaArray(void* array)
    {
        return JavaResult<A>::From(_AndroidJNIHelper::FromJavaArray(array, TarnicClassOf<A>::Get()).Get());
    }
    static void* WrapRunnable(Ref<AndroidRunnableCallback> runnable);
    // The Java proxy object of a managed proxy.
    static void* CreateJavaProxy(Ref<AndroidJavaProxy> proxy);
    // The Java proxy of a runnable, through a runnable proxy.
    static void* CreateJavaProxy(Ref<AndroidRunnableCallback> runnable);
};

class AndroidJavaReflection : public System::Object
{
    TARNIC_CLASS(AndroidJavaReflection, System::Object)

    static bool IsPrimitiveType(Ref<System::Type> type);
    static bool CanAssign(Ref<System::Type> to, Ref<System::Type> from);
    static void* LookupStaticMethod(Ref<System::String> className, Ref<System::String> methodName,
                                    Ref<System::String> signature);
    static void* FindConstructorMember(void* javaClass, Ref<System::String> signature);
    static void* FindMethodMember(void* javaClass, Ref<System::String> methodName, Ref<System::String> signature,
                                  bool isStatic);
    static void* FindFieldMember(void* javaClass, Ref<System::String> fieldName, Ref<System::String> signature,
                                 bool isStatic);
};

} // namespace VorlaEngine
