// The managed wrappers of engine objects: VorlaEngine.Object and the engine classes the
// engine creates wrappers for or checks scripts against. A wrapper's first field is the
// native object it stands for (zero once that object is destroyed).
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {

class Object : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Object, System::Object)
    // Leaves m_NativeObject alone: the engine attaches a script instance before its
    // constructor runs.
    Object() {}

    void* m_NativeObject;
};

class Transform;
class GameObject;

class Component : public Object
{
    TARNIC_CLASS(Component, Object)
    Ref<Transform> get_transform();
};

class Behaviour : public Component
{
    TARNIC_CLASS(Behaviour, Component)
};

class ScriptBehaviour : public Behaviour
{
    TARNIC_CLASS(ScriptBehaviour, Behaviour)
};

class ManagedAsset : public Object
{
    TARNIC_CLASS(ManagedAsset, Object)
};

class GameObject final : public Object
{
    TARNIC_CLASS(GameObject, Object)
};

class Transform : public Component
{
    TARNIC_CLASS(Transform, Component)
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    void INTERNAL_get_localPosition(Vector3& value);
    void INTERNAL_set_localPosition(Vector3& value);
};

class Collision : public System::Object
{
    TARNIC_CLASS(Collision, System::Object)
};

class Collision2D : public System::Object
{
    TARNIC_CLASS(Collision2D, System::Object)
};

} // namespace VorlaEngine
