// Game.InGame.IDirectionalSprite: a sprite component whose frames are facings, as the stage
// enemies turn it: initialised once, enabled and disabled with its enemy, given an
// animation, a frame, and every frame the heading to face. The frame index is the facing
// index. Direction-sprite components (the stage's directional sprite) implement it; the
// enemies need nothing else of them. Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game::InGame {

class IDirectionalSprite
{
    TARNIC_INTERFACE(IDirectionalSprite)

    virtual void Init() = 0;
    // Turns toward the heading; the result says whether the frame changed.
    virtual bool UpdateDirection(VorlaEngine::Vector3& heading, float dt) = 0;
    virtual void Enable() = 0;
    virtual void Disable() = 0;
    virtual void SetAnimation(int32_t index) = 0;
    virtual int32_t get_CurrentFrame() = 0;
    virtual void SetFrame(int32_t index) = 0;
    // The facings (frames) of the current animation.
    virtual int32_t get_FrameCount() = 0;
};

} // namespace Game::InGame
