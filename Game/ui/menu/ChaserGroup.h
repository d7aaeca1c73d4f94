// Game.UI.ChaserGroup: hint arrows under a swipe panel: a travelling alpha wave runs over
// the graphics below it, graphic i a fraction i / count of a cycle behind the first. Its
// swipe panel calls Init once and Update every frame.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine::UI {
class Graphic;
}

namespace Game::UI {

class ChaserGroup : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ChaserGroup, VorlaEngine::ScriptBehaviour)

    // Three quarters of a turn per second.
    static constexpr float kWaveSpeed = 4.712389f;

    ChaserGroup();

    void Init();
    void Update(float deltaTime);

    int32_t count;
    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> graphics;
    float time;
};

} // namespace Game::UI
