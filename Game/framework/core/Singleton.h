// Game.Singleton`1: one instance of a plain class T (with a parameterless constructor)
// reachable through a static accessor, one slot per type argument.
#pragma once

#include "Game/framework/core/SingletonSlot.h"
#include "Platform/tarnic/reflection/TarnicGenericClass.h"

namespace Game {

struct SingletonDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class Singleton : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    static TarnicClass* StaticClass();
    Singleton() = default;
    explicit Singleton(TarnicRawInit raw) : System::Object(raw) {}

    typedef SingletonSlot<T> Statics;
    static Statics& GetStatics() { return Statics::Of(StaticClass()); }

    static Ref<T> get_Instance() { return GetStatics().instance; }
    // Constructs T once: later calls keep the instance.
    static void EnsureCreated()
    {
        Statics& statics = GetStatics();
        if (!statics.instance)
            statics.instance = TarnicNew<T>();
    }
    static void Release() { GetStatics().instance = nullptr; }

    // For subclasses; the base does nothing.
    virtual void OnSingletonCreated() {}
};

template <class T> void SingletonMembers(TarnicClassBuilder& b)
{
    typedef Singleton<T> S;
    S::Statics::Register(b);
    b.template Method<&S::get_Instance>("get_Instance");
    b.template Method<&S::EnsureCreated>("EnsureCreated");
    b.template Method<&S::Release>("Release");
    b.template VirtualMethod<&S::OnSingletonCreated>("OnSingletonCreated");
}

template <class T> TarnicClass* Singleton<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(Singleton<T>, "Game", "Singleton`1", &SingletonDefinition::StaticClass,
                                &SingletonMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace Game
