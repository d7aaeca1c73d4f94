// VorlaEngine.Experimental.Director.AnimatorControllerPlayable: the typed playable of an
// animator controller, which a state-machine message may receive as its last argument, laid
// out as the engine's playable handle (record, version).
#pragma once

#include <cstddef>
#include <cstdint>

#include "Scripting/VorlaEngine/director/AnimationPlayables.h"

namespace VorlaEngine::Experimental::Director {

struct AnimatorControllerPlayable : TypedPlayable<AnimatorControllerPlayable>
{
    TARNIC_STRUCT(AnimatorControllerPlayable)

    intptr_t m_Handle;
    int32_t m_Version;

    Playable ToPlayable() const { return Playable{m_Handle, m_Version}; }
};

static_assert(sizeof(AnimatorControllerPlayable) == 16 && offsetof(AnimatorControllerPlayable, m_Version) == 8,
              "the engine passes its playable handle with this layout");

} // namespace VorlaEngine::Experimental::Director
