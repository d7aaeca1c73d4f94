// VorlaEngine.Animator: the component the state-machine messages name as their first
// parameter; its members come with the Animator's scripting.
#pragma once

#include "Scripting/VorlaEngine/objects/Behaviour.h"

namespace VorlaEngine {

class Animator : public Behaviour
{
    TARNIC_CLASS(Animator, Behaviour)
};

} // namespace VorlaEngine
