// VorlaEngine.StateMachineBehaviour: the base of the scripts attached to the states and state
// machines of an animator controller, which receive the state-machine messages; and the
// attribute that makes one instance serve every Animator instead of a copy per Animator.
#pragma once

#include "Platform/tarnic/reflection/TarnicAttribute.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace VorlaEngine {

class SharedBetweenAnimatorsAttribute final : public System::Attribute
{
    TARNIC_CLASS(SharedBetweenAnimatorsAttribute, System::Attribute)
};

class StateMachineBehaviour : public ManagedAsset
{
    TARNIC_CLASS(StateMachineBehaviour, ManagedAsset)
};

} // namespace VorlaEngine
