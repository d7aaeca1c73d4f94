// Classes of the engine API that the engine looks up by name before their members exist:
// records, and the methods the engine calls declared without code (the engine never calls
// a method without code).
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/ISerializationCallbackReceiver.h"
#include "Scripting/VorlaEngine/VorlaException.h"
#include "Scripting/VorlaEngine/YieldInstructions.h"
#include "Scripting/VorlaEngine/animation/StateMachineBehaviour.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

// A class of namespace CppNs (C++) / Ns (managed) deriving from Base, with its members.
#define VORLA_SHELL_CLASS(CppNs, Ns, Name, Base, ...)                                                                  \
    namespace CppNs {                                                                                                  \
    class Name : public Base                                                                                           \
    {                                                                                                                  \
        TARNIC_CLASS(Name, Base)                                                                                       \
    };                                                                                                                 \
    }                                                                                                                  \
    TARNIC_DEFINE_CLASS(CppNs::Name, Ns, #Name, __VA_ARGS__)

#define VORLA_STATIC(name, count) b.MethodWithoutCode(name, count, kTarnicMethodStatic)
#define VORLA_INSTANCE(name, count) b.MethodWithoutCode(name, count, 0)

using System::Object;

TARNIC_DEFINE_CLASS(VorlaEngine::SharedBetweenAnimatorsAttribute, "VorlaEngine", "SharedBetweenAnimatorsAttribute",
                    TarnicNoMembers)
TARNIC_DEFINE_CLASS(VorlaEngine::StateMachineBehaviour, "VorlaEngine", "StateMachineBehaviour", TarnicNoMembers)

VORLA_SHELL_CLASS(VorlaEngine::Experimental::Director, "VorlaEngine.Experimental.Director", ScriptPlayable, Object,
                  TarnicNoMembers)

TARNIC_DEFINE_INTERFACE(VorlaEngine::ISerializationCallbackReceiver, "VorlaEngine", "ISerializationCallbackReceiver",
                        [](TarnicClassBuilder& b) {
                            TARNIC_VIRTUAL_METHOD(b, VorlaEngine::ISerializationCallbackReceiver, OnBeforeSerialize);
                            TARNIC_VIRTUAL_METHOD(b, VorlaEngine::ISerializationCallbackReceiver, OnAfterDeserialize);
                        })
