// VorlaEngine.Object: the base of every engine object seen from scripts. Its one field is
// the native object it stands for, zero once that object is destroyed: such a wrapper
// equals null by the engine's equality, though the reference itself is not null.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicGenericMethod.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Scripting/VorlaEngine/Resources.h"

namespace VorlaEngine {

// Named by Instantiate only: its callers include what they pass.
class Transform;
struct Quaternion;
struct Vector3;

class Object : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Object, System::Object)
    // Leaves m_NativeObject alone: the engine attaches a script instance before its
    // constructor runs.
    Object() {}

    struct Statics
    {
        // Byte position of the instance id in the native object; -1 until first asked.
        int32_t s_NativeInstanceIDOffset;
    };
    static void StaticConstructor();

    // Null semantics: a null reference equals a wrapper whose native object is gone.
    static bool CompareObjects(Ref<Object> lhs, Ref<Object> rhs);
    static bool HasNativeObject(Ref<Object> o);
    static bool op_Equality(Ref<Object> lhs, Ref<Object> rhs) { return CompareObjects(lhs, rhs); }
    static bool op_Inequality(Ref<Object> lhs, Ref<Object> rhs) { return !CompareObjects(lhs, rhs); }
    // The truth test (`if (obj)`).
    static bool op_Implicit(Ref<Object> o) { return !CompareObjects(o, nullptr); }
    // A non-engine object counts as null.
    bool Equals(Ref<TarnicObject> other) override;
    // GetHashCode stays the identity hash of System.Object.

    // Read from native memory, no internal call per use; 0 once destroyed.
    int32_t GetInstanceID();
    void* GetNativeObjectPtr() { return m_NativeObject; }

    Ref<System::String> get_name();
    void set_name(Ref<System::String> value);
    int32_t get_hideFlags();
    void set_hideFlags(int32_t value);
    Ref<TarnicString> ToString() override;

    static void DontDestroyOnLoad(Ref<Object> target);
    static Ref<Array<Ref<Object>>> FindObjectsOfType(Ref<System::Type> type);
    static Ref<Array<Ref<Object>>> FindSceneObjectsOfType(Ref<System::Type> type);
    static Ref<Array<Ref<Object>>> FindObjectsOfTypeIncludingAssets(Ref<System::Type> type);
    // The first live object of the type, or null.
    static Ref<Object> FindObjectOfType(Ref<System::Type> type);
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);
    static void EnsureRunningOnMainThread();

    static void Destroy(Ref<Object> target, float delay);
    static void Destroy(Ref<Object> target) { Destroy(target, 0.0f); }
    static void DestroyObject(Ref<Object> target, float delay);
    static void DestroyObject(Ref<Object> target) { DestroyObject(target, 0.0f); }
    static void DestroyImmediate(Ref<Object> target, bool allowDestroyingAssets);
    static void DestroyImmediate(Ref<Object> target) { DestroyImmediate(target, false); }

    static Ref<Object> Instantiate(Ref<Object> original);
    static Ref<Object> Instantiate(Ref<Object> original, Vector3 position, Quaternion rotation);
    static Ref<Object> Instantiate(Ref<Object> original, Vector3 position, Quaternion rotation, Ref<Transform> parent);
    static Ref<Object> Instantiate(Ref<Object> original, Ref<Transform> parent);
    static Ref<Object> Instantiate(Ref<Object> original, Ref<Transform> parent, bool instantiateInWorldSpace);
    // A null reference (not a destroyed object) throws System.ArgumentException.
    static void CheckNullArgument(Ref<System::Object> argument, Ref<System::String> message);

    static Ref<Object> Internal_CloneSingle(Ref<Object> data);
    static Ref<Object> Internal_CloneSingleWithParent(Ref<Object> data, Ref<Transform> parent, bool worldPositionStays);
    static Ref<Object> INTERNAL_CALL_Internal_InstantiateSingle(Ref<Object> data, Vector3& position,
                                                                Quaternion& rotation);
    static Ref<Object> INTERNAL_CALL_Internal_InstantiateSingleWithParent(Ref<Object> data, Ref<Transform> parent,
                                                                          Vector3& position, Quaternion& rotation);
    static int32_t GetOffsetOfInstanceIDInCPlusPlusObject();

    // Generic forms (no method records): each passes T's generic data to one shared body.
    // A null source throws System.ArgumentException; the copy is cast to T.
    template <class T> static Ref<T> Instantiate(Ref<T> original)
    {
        return TarnicGenericResult<T>(InstantiateGeneric(original.Get(), TarnicGenericDataOf<T>()));
    }
    template <class T> static Ref<T> FindObjectOfType()
    {
        return TarnicGenericResult<T>(FindObjectOfTypeGeneric(TarnicGenericDataOf<T>()));
    }
    // An empty array when no live object has the type.
    template <class T> static Ref<Array<Ref<T>>> FindObjectsOfType()
    {
        return Resources::ConvertObjects<T>(FindObjectsOfType(tarnic_generic_type_object(TarnicGenericDataOf<T>())));
    }
    static TarnicObject* InstantiateGeneric(Ref<Object> original, const TarnicGenericMethodData& data);
    static TarnicObject* FindObjectOfTypeGeneric(const TarnicGenericMethodData& data);

    void* m_NativeObject;
};

} // namespace VorlaEngine
