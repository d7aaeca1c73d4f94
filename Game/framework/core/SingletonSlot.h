// The instance slot the singleton bases share: one static per class record (so one per
// type argument of a generic base), registered as the managed static "Instance".
#pragma once

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace Game {

template <class T> struct SingletonSlot
{
    Ref<T> instance;

    // The slot of the class record, its statics made ready first.
    static SingletonSlot& Of(TarnicClass* klass)
    {
        TarnicEnsureStatics(klass);
        return *static_cast<SingletonSlot*>(klass->m_StaticFields);
    }
    static void Register(TarnicClassBuilder& b)
    {
        b.template Statics<SingletonSlot>();
        b.StaticField("Instance", &SingletonSlot::instance, kTarnicFieldPrivate);
    }
};

} // namespace Game
