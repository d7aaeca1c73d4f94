// The class-record lines every pooled effect actor shares: its constructor and the five
// actor hooks as virtual methods. Used inside a TARNIC_DEFINE_CLASS builder named b.
#pragma once

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

#define VORLA_EFFECT_ACTOR_HOOKS(C)                                                                                    \
    TarnicAddConstructor<C>(b);                                                                                        \
    TARNIC_VIRTUAL_METHOD(b, C, OnInit);                                                                               \
    TARNIC_VIRTUAL_METHOD(b, C, OnRelease);                                                                            \
    TARNIC_VIRTUAL_METHOD(b, C, OnActivate);                                                                           \
    TARNIC_VIRTUAL_METHOD(b, C, OnDeactivate);                                                                         \
    TARNIC_VIRTUAL_METHOD(b, C, OnUpdate)
