// Game.UI.ShimmerText: a highlight that runs once per cycle across a row of letter graphics
// (the active graphics below it, found by Init), left to right: each letter rises to 0.9
// alpha and back within 1 / waves s, the first after `lead` s, the last `spread` s later;
// the cycle repeats every 2 x (spread + lead) s. The owner calls Update every frame (it is
// no engine message: the engine would take a one-parameter Update for a faulty one).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine::UI {
class Graphic;
} // namespace VorlaEngine::UI

namespace Game::UI {

class ShimmerText : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ShimmerText, VorlaEngine::ScriptBehaviour)

    static constexpr float kPeakAlpha = 0.9f;

    ShimmerText();

    void Init(int32_t waves, float spread, float lead);
    // Start offsets by the letters' local x; letters sharing the first one's x all start
    // after `lead` (a single letter included).
    void ComputeOffsets();
    void Play(float delay);
    void Stop();
    // False while stopped; true while playing, also with no letters.
    bool Update(float dt);
    void SetColor(float r, float g, float b, float a);
    VorlaEngine::Color GetColor() const { return m_Color; }
    bool IsPlaying() const { return m_Playing; }

    Ref<Array<Ref<VorlaEngine::UI::Graphic>>> m_Letters;
    Ref<Array<float>> m_Offsets;
    int32_t m_Count;
    bool m_Playing;
    float m_Time;
    float m_Spread;
    int32_t m_Waves;
    float m_Period;
    float m_Lead;
    VorlaEngine::Color m_Color;
};

} // namespace Game::UI
