// Game.InGame.StageEnvironment, the part of it the presentation and dialogue read: the
// ground height of the stage and the stage progress that dialogue sections start at.
#pragma once

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class StageEnvironment final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(StageEnvironment, System::Object)

    StageEnvironment() = default;

    float m_GroundHeight;
    // In the units of the dialogue sections' positions.
    float m_Progress;
    // The camera's displacement in the last frame; the scrolling overlay reads its x and z.
    VorlaEngine::Vector3 frameDisplacement;
};

} // namespace Game::InGame
