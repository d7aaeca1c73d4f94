// Game.Sample.SampleMover: the sample level's script. It follows a drag: each frame the
// first touch's movement since the last frame, in screen pixels, moves the object by the
// same distance on screen (through the main camera's orthographic size). It logs once
// when it starts.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::Sample {

class SampleMover : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SampleMover, VorlaEngine::ScriptBehaviour)

    // The text Start logs.
    static constexpr const char* kStartMessage = "SampleMover: started";

    void Start();
    void Update();
};

} // namespace Game::Sample
