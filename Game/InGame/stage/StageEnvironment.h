// Game.InGame.StageEnvironment, the part of it the presentation and dialogue read: the
// ground height of the stage and the stage progress that dialogue sections start at.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace Game::InGame {

class StageEnvironment final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(StageEnvironment, System::Object)

    StageEnvironment() = default;

    float m_GroundHeight;
    // In the units of the dialogue sections' positions.
    float m_Progress;
};

} // namespace Game::InGame
