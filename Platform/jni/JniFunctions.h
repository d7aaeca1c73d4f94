// The Java native interface stand-in: one table of function pointers, one entry per
// native of the scripts' Java interop classes, and the installer that swaps it. The product
// table answers zero for everything (no Java runtime exists here); tests install a scripted
// one (Platform/jni/testing/). The engine's bindings call only through JniGetFunctions().
#pragma once

#include <cstdint>

typedef intptr_t JniRef; // any Java reference or identifier; 0 means none

// One call argument, 8 bytes; exactly one member is written per argument.
union JniValue {
    uint8_t z;
    int8_t b;
    uint16_t c;
    int16_t s;
    int32_t i;
    int64_t j;
    float f;
    double d;
    JniRef l;
};
static_assert(sizeof(JniValue) == 8);

// The 79 entries, in the order of the managed declarations:
// X(name, result, parameter types...). Strings are UTF-8, null for none; a returned string
// or array belongs to the table and stays valid until its next call. From*Array answer the
// elements and store their count into the last argument (null: no array).
#define VORLA_JNI_TYPED_FAMILY(X, Prefix, Suffix, ...)                                                                 \
    X(Prefix##Int##Suffix, int32_t, __VA_ARGS__)                                                                       \
    X(Prefix##Boolean##Suffix, uint8_t, __VA_ARGS__)                                                                   \
    X(Prefix##Short##Suffix, int16_t, __VA_ARGS__)                                                                     \
    X(Prefix##Byte##Suffix, int8_t, __VA_ARGS__)                                                                       \
    X(Prefix##Char##Suffix, uint16_t, __VA_ARGS__)                                                                     \
    X(Prefix##Float##Suffix, float, __VA_ARGS__)                                                                       \
    X(Prefix##Double##Suffix, double, __VA_ARGS__)                                                                     \
    X(Prefix##Long##Suffix, int64_t, __VA_ARGS__)

#define VORLA_JNI_ARRAY_FAMILY(X)                                                                                      \
    X(ToBooleanArray, JniRef, const uint8_t*, int32_t)                                                                 \
    X(ToByteArray, JniRef, const int8_t*, int32_t)                                                                     \
    X(ToCharArray, JniRef, const uint16_t*, int32_t)                                                                   \
    X(ToShortArray, JniRef, const int16_t*, int32_t)                                                                   \
    X(ToIntArray, JniRef, const int32_t*, int32_t)                                                                     \
    X(ToLongArray, JniRef, const int64_t*, int32_t)                                                                    \
    X(ToFloatArray, JniRef, const float*, int32_t)                                                                     \
    X(ToDoubleArray, JniRef, const double*, int32_t)                                                                   \
    X(ToObjectArray, JniRef, const JniRef*, int32_t, JniRef)                                                           \
    X(FromBooleanArray, const uint8_t*, JniRef, int32_t*)                                                              \
    X(FromByteArray, const int8_t*, JniRef, int32_t*)                                                                  \
    X(FromCharArray, const uint16_t*, JniRef, int32_t*)                                                                \
    X(FromShortArray, const int16_t*, JniRef, int32_t*)                                                                \
    X(FromIntArray, const int32_t*, JniRef, int32_t*)                                                                  \
    X(FromLongArray, const int64_t*, JniRef, int32_t*)                                                                 \
    X(FromFloatArray, const float*, JniRef, int32_t*)                                                                  \
    X(FromDoubleArray, const double*, JniRef, int32_t*)

#define VORLA_JNI_CALL_ARGS JniRef, JniRef, const JniValue*, int32_t

#define VORLA_JNI_FUNCTIONS(X)                                                                                         \
    X(FindClass, JniRef, const char*)                                                                                  \
    X(FromReflectedMethod, JniRef, JniRef)                                                                             \
    X(FromReflectedField, JniRef, JniRef)                                                                              \
    X(ExceptionOccurred, JniRef)                                                                                       \
    X(ExceptionClear, void)                                                                                            \
    X(NewGlobalRef, JniRef, JniRef)                                                                                    \
    X(DeleteGlobalRef, void, JniRef)                                                                                   \
    X(DeleteLocalRef, void, JniRef)                                                                                    \
    X(NewObject, JniRef, VORLA_JNI_CALL_ARGS)                                                                          \
    X(GetObjectClass, JniRef, JniRef)                                                                                  \
    X(GetMethodID, JniRef, JniRef, const char*, const char*)                                                           \
    X(GetFieldID, JniRef, JniRef, const char*, const char*)                                                            \
    X(GetStaticMethodID, JniRef, JniRef, const char*, const char*)                                                     \
    X(GetStaticFieldID, JniRef, JniRef, const char*, const char*)                                                      \
    X(NewStringUTF, JniRef, const char*)                                                                               \
    X(GetStringUTFChars, const char*, JniRef)                                                                          \
    X(CallStringMethod, const char*, VORLA_JNI_CALL_ARGS)                                                              \
    X(CallObjectMethod, JniRef, VORLA_JNI_CALL_ARGS)                                                                   \
    VORLA_JNI_TYPED_FAMILY(X, Call, Method, VORLA_JNI_CALL_ARGS)                                                       \
    X(CallVoidMethod, void, VORLA_JNI_CALL_ARGS)                                                                       \
    X(GetStringField, const char*, JniRef, JniRef)                                                                     \
    X(GetObjectField, JniRef, JniRef, JniRef)                                                                          \
    VORLA_JNI_TYPED_FAMILY(X, Get, Field, JniRef, JniRef)                                                              \
    X(CallStaticStringMethod, const char*, VORLA_JNI_CALL_ARGS)                                                        \
    X(CallStaticObjectMethod, JniRef, VORLA_JNI_CALL_ARGS)                                                             \
    VORLA_JNI_TYPED_FAMILY(X, CallStatic, Method, VORLA_JNI_CALL_ARGS)                                                 \
    X(GetStaticStringField, const char*, JniRef, JniRef)                                                               \
    X(GetStaticObjectField, JniRef, JniRef, JniRef)                                                                    \
    VORLA_JNI_TYPED_FAMILY(X, GetStatic, Field, JniRef, JniRef)                                                        \
    VORLA_JNI_ARRAY_FAMILY(X)                                                                                          \
    X(GetArrayLength, int32_t, JniRef)                                                                                 \
    X(NewObjectArray, JniRef, int32_t, JniRef, JniRef)                                                                 \
    X(GetObjectArrayElement, JniRef, JniRef, int32_t)                                                                  \
    X(SetObjectArrayElement, void, JniRef, int32_t, JniRef)                                                            \
    X(CreateJavaProxy, JniRef, void*)

struct JniFunctions
{
#define VORLA_JNI_ENTRY(name, result, ...) result (*name)(__VA_ARGS__);
    VORLA_JNI_FUNCTIONS(VORLA_JNI_ENTRY)
#undef VORLA_JNI_ENTRY
};

constexpr int kJniFunctionCount = static_cast<int>(sizeof(JniFunctions) / sizeof(void (*)()));
static_assert(kJniFunctionCount == 79);

// The table in use (the product table until another is installed).
const JniFunctions& JniGetFunctions();
// The table that answers zero, false, 0.0 or null for everything.
const JniFunctions& JniProductFunctions();
// Makes `table` the one in use (null: the product table); it must outlive its use.
void JniInstallFunctions(const JniFunctions* table);
