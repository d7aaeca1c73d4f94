// VorlaEngine.jvalue and VorlaEngine.AndroidJNI: the raw Java native interface calls of
// the scripts, bound to the engine's internal calls and nothing more (no checks, no
// exception tests). Every Java entity crosses as a System.IntPtr (void*); zero is none.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

struct TarnicInternalCallSlot;

namespace VorlaEngine {

class AndroidJavaProxy;

// One call argument: 8 bytes, every member at offset 0.
struct jvalue
{
    TARNIC_STRUCT(jvalue)
    union {
        bool z;
        uint8_t b;
        char16_t c;
        int16_t s;
        int32_t i;
        int64_t j;
        float f;
        double d;
        void* l;
    };
};
static_assert(sizeof(jvalue) == 8);

typedef Ref<Array<jvalue>> JValues;

class AndroidJNI : public System::Object
{
    TARNIC_CLASS(AndroidJNI, System::Object)

    static void* FindClass(Ref<System::String> name);
    static void* FromReflectedMethod(void* refMethod);
    static void* FromReflectedField(void* refField);
    static void* ExceptionOccurred();
    static void ExceptionClear();
    static void* NewGlobalRef(void* obj);
    static void DeleteGlobalRef(void* obj);
    static void DeleteLocalRef(void* obj);
    static void* NewObject(void* clazz, void* methodID, JValues args);
    static void* GetObjectClass(void* obj);
    static void* GetMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig);
    static void* GetFieldID(void* clazz, Ref<System::String> name, Ref<System::String> sig);
    static void* GetStaticMethodID(void* clazz, Ref<System::String> name, Ref<System::String> sig);
    static void* GetStaticFieldID(void* clazz, Ref<System::String> name, Ref<System::String> sig);
    static void* NewStringUTF(Ref<System::String> bytes);
    static Ref<System::String> GetStringUTFChars(void* str);

    static Ref<System::String> CallStringMethod(void* obj, void* methodID, JValues args);
    static void* CallObjectMethod(void* obj, void* methodID, JValues args);
    static int32_t CallIntMethod(void* obj, void* methodID, JValues args);
    static bool CallBooleanMethod(void* obj, void* methodID, JValues args);
    static int16_t CallShortMethod(void* obj, void* methodID, JValues args);
    static uint8_t CallByteMethod(void* obj, void* methodID, JValues args);
    static char16_t CallCharMethod(void* obj, void* methodID, JValues args);
    static float CallFloatMethod(void* obj, void* methodID, JValues args);
    static double CallDoubleMethod(void* obj, void* methodID, JValues args);
    static int64_t CallLongMethod(void* obj, void* methodID, JValues args);
    static void CallVoidMethod(void* obj, void* methodID, JValues args);

    static Ref<System::String> GetStringField(void* obj, void* fieldID);
    static void* GetObjectField(void* obj, void* fieldID);
    static bool GetBooleanField(void* obj, void* fieldID);
    static uint8_t GetByteField(void* obj, void* fieldID);
    static char16_t GetCharField(void* obj, void* fieldID);
    static int16_t GetShortField(void* obj, void* fieldID);
    static int32_t GetIntField(void* obj, void* fieldID);
    static int64_t GetLongField(void* obj, void* fieldID);
    static float GetFloatField(void* obj, void* fieldID);
    static double GetDoubleField(void* obj, void* fieldID);

    static Ref<System::String> CallStaticStringMethod(void* clazz, void* methodID, JValues args);
    static void* CallStaticObjectMethod(void* clazz, void* methodID, JValues args);
    static int32_t CallStaticIntMethod(void* clazz, void* methodID, JValues args);
    static bool CallStaticBooleanMethod(void* clazz, void* methodID, JValues args);
    static int16_t CallStaticShortMethod(void* clazz, void* methodID, JValues args);
    static uint8_t CallStaticByteMethod(void* clazz, void* methodID, JValues args);
    static char16_t CallStaticCharMethod(void* clazz, void* methodID, JValues args);
    static float CallStaticFloatMethod(void* clazz, void* methodID, JValues args);
    static double CallStaticDoubleMethod(void* clazz, void* methodID, JValues args);
    static int64_t CallStaticLongMethod(void* clazz, void* methodID, JValues args);

    static Ref<System::String> GetStaticStringField(void* clazz, void* fieldID);
    static void* GetStaticObjectField(void* clazz, void* fieldID);
    static bool GetStaticBooleanField(void* clazz, void* fieldID);
    static uint8_t GetStaticByteField(void* clazz, void* fieldID);
    static char16_t GetStaticCharField(void* clazz, void* fieldID);
    static int16_t GetStaticShortField(void* clazz, void* fieldID);
    static int32_t GetStaticIntField(void* clazz, void* fieldID);
    static int64_t GetStaticLongField(void* clazz, void* fieldID);
    static float GetStaticFloatField(void* clazz, void* fieldID);
    static double GetStaticDoubleField(void* clazz, void* fieldID);

    static void* ToBooleanArray(Ref<Array<bool>> array);
    static void* ToByteArray(Ref<Array<uint8_t>> array);
    static void* ToCharArray(Ref<Array<char16_t>> array);
    static void* ToShortArray(Ref<Array<int16_t>> array);
    static void* ToIntArray(Ref<Array<int32_t>> array);
    static void* ToLongArray(Ref<Array<int64_t>> array);
    static void* ToFloatArray(Ref<Array<float>> array);
    static void* ToDoubleArray(Ref<Array<double>> array);
    static void* ToObjectArray(Ref<Array<void*>> array, void* type);
    static Ref<Array<bool>> FromBooleanArray(void* array);
    static Ref<Array<uint8_t>> FromByteArray(void* array);
    static Ref<Array<char16_t>> FromCharArray(void* array);
    static Ref<Array<int16_t>> FromShortArray(void* array);
    static Ref<Array<int32_t>> FromIntArray(void* array);
    static Ref<Array<int64_t>> FromLongArray(void* array);
    static Ref<Array<float>> FromFloatArray(void* array);
    static Ref<Array<double>> FromDoubleArray(void* array);
    static int32_t GetArrayLength(void* array);
    static void* NewObjectArray(int32_t size, void* clazz, void* obj);
    static void* GetObjectArrayElement(void* array, int32_t index);
    static void SetObjectArrayElement(void* array, int32_t index, void* obj);

    // The proxy call of VorlaEngine.AndroidJNIHelper, bound in the same table.
    static void* CreateJavaProxy(Ref<AndroidJavaProxy> proxy);
};

} // namespace VorlaEngine

// The cache slot of one internal call by its full name (null for a name not bound here);
// each member has its own.
const TarnicInternalCallSlot* AndroidJNIInternalCallSlot(const char* fullName);
// Every slot, in declaration order (79).
const TarnicInternalCallSlot* const* AndroidJNIInternalCallSlots(int32_t* count);
