#include "Scripting/VorlaEngine/objects/Object.h"

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace VorlaEngine {

namespace {

constexpr const char* kInstantiateNullMessage = "The Object you want to instantiate is null.";

Object::Statics& ObjectStatics()
{
    TarnicClass* klass = Object::StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Object::Statics*>(klass->m_StaticFields);
}

} // namespace

void Object::StaticConstructor()
{
    static_cast<Statics*>(StaticClass()->m_StaticFields)->s_NativeInstanceIDOffset = -1;
}

bool Object::CompareObjects(Ref<Object> lhs, Ref<Object> rhs)
{
    ObjectStatics();
    const bool lhsNull = !lhs;
    const bool rhsNull = !rhs;
    if (lhsNull && rhsNull)
        return true;
    if (rhsNull)
        return !HasNativeObject(lhs);
    if (lhsNull)
        return !HasNativeObject(rhs);
    return lhs.Get() == rhs.Get();
}

bool Object::HasNativeObject(Ref<Object> o)
{
    ObjectStatics();
    return o->m_NativeObject != nullptr;
}

bool Object::Equals(Ref<TarnicObject> other)
{
    Object* engineObject = static_cast<Object*>(tarnic_codegen_is_inst(other.Get(), StaticClass()));
    return CompareObjects(this, engineObject);
}

int32_t Object::GetInstanceID()
{
    if (m_NativeObject == nullptr)
        return 0;
    Statics& statics = ObjectStatics();
    if (statics.s_NativeInstanceIDOffset == -1)
        statics.s_NativeInstanceIDOffset = GetOffsetOfInstanceIDInCPlusPlusObject();
    return *reinterpret_cast<const int32_t*>(static_cast<const char*>(m_NativeObject) +
                                             statics.s_NativeInstanceIDOffset);
}

Ref<System::String> Object::get_name()
{
    typedef System::String* (*Native)(Object*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::get_name()")(this);
}

void Object::set_name(Ref<System::String> value)
{
    typedef void (*Native)(Object*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.Object::set_name(System.String)")(this, value.Get());
}

int32_t Object::get_hideFlags()
{
    typedef int32_t (*Native)(Object*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::get_hideFlags()")(this);
}

void Object::set_hideFlags(int32_t value)
{
    typedef void (*Native)(Object*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Object::set_hideFlags(VorlaEngine.HideFlags)")(this, value);
}

Ref<TarnicString> Object::ToString()
{
    typedef TarnicString* (*Native)(Object*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::ToString()")(this);
}

void Object::DontDestroyOnLoad(Ref<Object> target)
{
    ObjectStatics();
    typedef void (*Native)(Object*);
    TARNIC_ICALL(Native, "VorlaEngine.Object::DontDestroyOnLoad(VorlaEngine.Object)")(target.Get());
}

Ref<Array<Ref<Object>>> Object::FindObjectsOfType(Ref<System::Type> type)
{
    ObjectStatics();
    typedef Array<Ref<Object>>* (*Native)(System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::FindObjectsOfType(System.Type)")(type.Get());
}

Ref<Array<Ref<Object>>> Object::FindSceneObjectsOfType(Ref<System::Type> type)
{
    ObjectStatics();
    typedef Array<Ref<Object>>* (*Native)(System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::FindSceneObjectsOfType(System.Type)")(type.Get());
}

Ref<Array<Ref<Object>>> Object::FindObjectsOfTypeIncludingAssets(Ref<System::Type> type)
{
    ObjectStatics();
    typedef Array<Ref<Object>>* (*Native)(System::Type*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)")(type.Get());
}

Ref<Object> Object::FindObjectOfType(Ref<System::Type> type)
{
    Ref<Array<Ref<Object>>> objects = FindObjectsOfType(type);
    // The array's element class is the asked type, not Object: read it as an untyped array.
    const TarnicArray* array = reinterpret_cast<const TarnicArray*>(objects.operator->());
    if (array->GetLength() == 0)
        return nullptr;
    return *reinterpret_cast<const Ref<Object>*>(array->GetData());
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    ObjectStatics();
    typedef int32_t (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)")(instanceID) != 0;
}

void Object::EnsureRunningOnMainThread()
{
    ObjectStatics();
    typedef void (*Native)();
    TARNIC_ICALL(Native, "VorlaEngine.Object::EnsureRunningOnMainThread()")();
}

void Object::Destroy(Ref<Object> target, float delay)
{
    ObjectStatics();
    typedef void (*Native)(Object*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Object::Destroy(VorlaEngine.Object,System.Single)")(target.Get(), delay);
}

void Object::DestroyObject(Ref<Object> target, float delay)
{
    ObjectStatics();
    typedef void (*Native)(Object*, float);
    TARNIC_ICALL(Native, "VorlaEngine.Object::DestroyObject(VorlaEngine.Object,System.Single)")(target.Get(), delay);
}

void Object::DestroyImmediate(Ref<Object> target, bool allowDestroyingAssets)
{
    ObjectStatics();
    typedef void (*Native)(Object*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Object::DestroyImmediate(VorlaEngine.Object,System.Boolean)")
    (target.Get(), allowDestroyingAssets ? 1 : 0);
}

Ref<Object> Object::Instantiate(Ref<Object> original)
{
    CheckNullArgument(original, tarnic_string_new(kInstantiateNullMessage));
    return Internal_CloneSingle(original);
}

Ref<Object> Object::Instantiate(Ref<Object> original, Vector3 position, Quaternion rotation)
{
    CheckNullArgument(original, tarnic_string_new(kInstantiateNullMessage));
    return INTERNAL_CALL_Internal_InstantiateSingle(original, position, rotation);
}

Ref<Object> Object::Instantiate(Ref<Object> original, Vector3 position, Quaternion rotation, Ref<Transform> parent)
{
    if (op_Equality(parent, nullptr))
        return INTERNAL_CALL_Internal_InstantiateSingle(original, position, rotation);
    CheckNullArgument(original, tarnic_string_new(kInstantiateNullMessage));
    return INTERNAL_CALL_Internal_InstantiateSingleWithParent(original, parent, position, rotation);
}

Ref<Object> Object::Instantiate(Ref<Object> original, Ref<Transform> parent)
{
    return Instantiate(original, parent, true);
}

Ref<Object> Object::Instantiate(Ref<Object> original, Ref<Transform> parent, bool instantiateInWorldSpace)
{
    if (op_Equality(parent, nullptr))
        return Internal_CloneSingle(original);
    CheckNullArgument(original, tarnic_string_new(kInstantiateNullMessage));
    return Internal_CloneSingleWithParent(original, parent, instantiateInWorldSpace);
}

void Object::CheckNullArgument(Ref<System::Object> argument, Ref<System::String> message)
{
    ObjectStatics();
    if (!argument)
        tarnic_raise_new_exception(System::ArgumentException::StaticClass(),
                                   tarnic_string_to_utf8(message.Get()).c_str());
}

Ref<Object> Object::Internal_CloneSingle(Ref<Object> data)
{
    ObjectStatics();
    typedef Object* (*Native)(Object*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::Internal_CloneSingle(VorlaEngine.Object)")(data.Get());
}

Ref<Object> Object::Internal_CloneSingleWithParent(Ref<Object> data, Ref<Transform> parent, bool worldPositionStays)
{
    ObjectStatics();
    typedef Object* (*Native)(Object*, Transform*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::Internal_CloneSingleWithParent(VorlaEngine.Object,VorlaEngine."
                                "Transform,System.Boolean)")(data.Get(), parent.Get(), worldPositionStays ? 1 : 0);
}

Ref<Object> Object::INTERNAL_CALL_Internal_InstantiateSingle(Ref<Object> data, Vector3& position, Quaternion& rotation)
{
    ObjectStatics();
    typedef Object* (*Native)(Object*, Vector3*, Quaternion*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(VorlaEngine.Object,"
                                "VorlaEngine.Vector3&,VorlaEngine.Quaternion&)")(data.Get(), &position, &rotation);
}

Ref<Object> Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(Ref<Object> data, Ref<Transform> parent,
                                                                       Vector3& position, Quaternion& rotation)
{
    ObjectStatics();
    typedef Object* (*Native)(Object*, Transform*, Vector3*, Quaternion*);
    return TARNIC_ICALL(Native, "VorlaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingleWithParent(VorlaEngine."
                                "Object,VorlaEngine.Transform,VorlaEngine.Vector3&,VorlaEngine.Quaternion&)")(
        data.Get(), parent.Get(), &position, &rotation);
}

int32_t Object::GetOffsetOfInstanceIDInCPlusPlusObject()
{
    ObjectStatics();
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()")();
}

TarnicObject* Object::InstantiateGeneric(Ref<Object> original, const TarnicGenericMethodData& data)
{
    CheckNullArgument(original, tarnic_string_new(kInstantiateNullMessage));
    return tarnic_generic_cast_result(Internal_CloneSingle(original).Get(), data);
}

TarnicObject* Object::FindObjectOfTypeGeneric(const TarnicGenericMethodData& data)
{
    return tarnic_generic_cast_result(FindObjectOfType(tarnic_generic_type_object(data)).Get(), data);
}

} // namespace VorlaEngine

using VorlaEngine::Object;
using VorlaEngine::Quaternion;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

TARNIC_DEFINE_CLASS(VorlaEngine::Object, "VorlaEngine", "Object", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Object, m_NativeObject);
    b.Statics<Object::Statics>();
    TARNIC_STATIC_FIELD(b, Object::Statics, s_NativeInstanceIDOffset);
    b.StaticConstructor(&Object::StaticConstructor);
    TARNIC_METHOD(b, Object, CompareObjects);
    TARNIC_METHOD(b, Object, HasNativeObject);
    TARNIC_METHOD(b, Object, op_Equality);
    TARNIC_METHOD(b, Object, op_Inequality);
    TARNIC_METHOD(b, Object, op_Implicit);
    TARNIC_VIRTUAL_METHOD(b, Object, Equals);
    TARNIC_VIRTUAL_METHOD(b, Object, ToString);
    TARNIC_METHOD(b, Object, GetInstanceID);
    TARNIC_METHOD(b, Object, GetNativeObjectPtr);
    TARNIC_METHOD(b, Object, get_name);
    TARNIC_METHOD(b, Object, set_name);
    TARNIC_METHOD(b, Object, get_hideFlags);
    TARNIC_METHOD(b, Object, set_hideFlags);
    TARNIC_METHOD(b, Object, DontDestroyOnLoad);
    VORLA_OVERLOAD(b, Object, FindObjectsOfType, Ref<Array<Ref<Object>>>(*)(Ref<System::Type>));
    TARNIC_METHOD(b, Object, FindSceneObjectsOfType);
    TARNIC_METHOD(b, Object, FindObjectsOfTypeIncludingAssets);
    VORLA_OVERLOAD(b, Object, FindObjectOfType, Ref<Object>(*)(Ref<System::Type>));
    TARNIC_METHOD(b, Object, DoesObjectWithInstanceIDExist);
    TARNIC_METHOD(b, Object, EnsureRunningOnMainThread);
    VORLA_OVERLOAD(b, Object, Destroy, void (*)(Ref<Object>, float));
    VORLA_OVERLOAD(b, Object, Destroy, void (*)(Ref<Object>));
    VORLA_OVERLOAD(b, Object, DestroyObject, void (*)(Ref<Object>, float));
    VORLA_OVERLOAD(b, Object, DestroyObject, void (*)(Ref<Object>));
    VORLA_OVERLOAD(b, Object, DestroyImmediate, void (*)(Ref<Object>, bool));
    VORLA_OVERLOAD(b, Object, DestroyImmediate, void (*)(Ref<Object>));
    VORLA_OVERLOAD(b, Object, Instantiate, Ref<Object>(*)(Ref<Object>));
    VORLA_OVERLOAD(b, Object, Instantiate, Ref<Object>(*)(Ref<Object>, Vector3, Quaternion));
    VORLA_OVERLOAD(b, Object, Instantiate, Ref<Object>(*)(Ref<Object>, Vector3, Quaternion, Ref<Transform>));
    VORLA_OVERLOAD(b, Object, Instantiate, Ref<Object>(*)(Ref<Object>, Ref<Transform>));
    VORLA_OVERLOAD(b, Object, Instantiate, Ref<Object>(*)(Ref<Object>, Ref<Transform>, bool));
    TARNIC_METHOD(b, Object, CheckNullArgument);
    TARNIC_METHOD(b, Object, Internal_CloneSingle);
    TARNIC_METHOD(b, Object, Internal_CloneSingleWithParent);
    TARNIC_METHOD(b, Object, GetOffsetOfInstanceIDInCPlusPlusObject);
})
