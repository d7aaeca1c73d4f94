// Game.SingletonBehaviour`1: the base of behaviour components of which one instance is
// reachable through a static accessor, one slot per type argument T (T derives from
// SingletonBehaviour<T>). Create makes or adopts the instance; Release only forgets it.
#pragma once

#include "Game/framework/core/SingletonSlot.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

struct SingletonBehaviourDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class SingletonBehaviour : public VorlaEngine::ScriptBehaviour
{
public:
    typedef VorlaEngine::ScriptBehaviour TarnicBaseType;
    static TarnicClass* StaticClass();
    SingletonBehaviour() = default;
    explicit SingletonBehaviour(TarnicRawInit raw) : VorlaEngine::ScriptBehaviour(raw) {}

    typedef SingletonSlot<T> Statics;
    static Statics& GetStatics() { return Statics::Of(StaticClass()); }

    // The current instance or none.
    static Ref<T> get_Instance() { return GetStatics().instance; }

    // False while a live instance exists. Without a host: a new game object named after T's
    // full name with a new T; with one: its T component, added when it has none.
    static bool Create(bool keepAcrossScenes, Ref<VorlaEngine::GameObject> host)
    {
        Statics& statics = GetStatics();
        if (VorlaEngine::Object::op_Implicit(statics.instance))
            return false;
        Ref<VorlaEngine::GameObject> target = host;
        if (!host) {
            target = TarnicNew<VorlaEngine::GameObject>(TarnicTypeObject<T>()->get_FullName());
            statics.instance = target->template AddComponent<T>();
        } else {
            statics.instance = host->template GetComponent<T>();
            if (!VorlaEngine::Object::op_Implicit(statics.instance))
                statics.instance = host->template AddComponent<T>();
        }
        if (keepAcrossScenes)
            VorlaEngine::Object::DontDestroyOnLoad(target);
        return true;
    }

    // False when there is no instance; otherwise forgets it. The component stays as it is.
    static bool Release()
    {
        Statics& statics = GetStatics();
        if (!statics.instance)
            return false;
        statics.instance = nullptr;
        return true;
    }

    // For subclasses; the base does nothing.
    virtual void OnSingletonCreated() {}
};

template <class T> void SingletonBehaviourMembers(TarnicClassBuilder& b)
{
    typedef SingletonBehaviour<T> S;
    S::Statics::Register(b);
    b.template Method<&S::get_Instance>("get_Instance");
    b.template Method<&S::Create>("Create");
    b.template Method<&S::Release>("Release");
    b.template VirtualMethod<&S::OnSingletonCreated>("OnSingletonCreated");
}

template <class T> TarnicClass* SingletonBehaviour<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(SingletonBehaviour<T>, "Game", "SingletonBehaviour`1",
                                &SingletonBehaviourDefinition::StaticClass, &SingletonBehaviourMembers<T>,
                                &TarnicClassOf<T>::Get)
}

} // namespace Game
