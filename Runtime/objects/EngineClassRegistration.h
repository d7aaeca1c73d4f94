// Static registration of engine classes whose code is in place. A class's source file
// states VORLA_REGISTER_ENGINE_CLASS(Class, initialize, postInitialize, cleanup) once;
// RegisterEngineClasses registers every such class before the described-only ones,
// which then skip the ids that have real code.
#pragma once

#include "Runtime/objects/TypeRegistry.h"

struct EngineClassRegistrar
{
    EngineClassRegistrar(int32_t classID, ClassCallbackFunction registerType, ClassCallbackFunction initialize,
                         ClassCallbackFunction postInitialize, ClassCallbackFunction cleanup);

    int32_t classID;
    ClassCallbackFunction registerType;
    ClassCallbackFunction initialize;
    ClassCallbackFunction postInitialize;
    ClassCallbackFunction cleanup;
    EngineClassRegistrar* next;
};

// The first registrar of the list (static storage, filled before main).
EngineClassRegistrar* GetEngineClassRegistrars();

#define VORLA_REGISTER_ENGINE_CLASS(ClassName, initialize, postInitialize, cleanup)                                    \
    static EngineClassRegistrar s_EngineClassRegistrar##ClassName(ClassName::kClassID, &ClassName::RegisterTypeOnce,  \
                                                                  initialize, postInitialize, cleanup)
