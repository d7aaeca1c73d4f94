// Game.InGame.SpriteGauge: a gauge made of the sprite renderers below its object. It shows
// them at rest, or plays an eased transition over a set time: appearing (from a larger,
// transparent start to rest) or disappearing (from rest to a smaller, transparent end,
// after which the parts are disabled).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class SpriteGauge : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(SpriteGauge, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kAppearing = 1;
    static constexpr int32_t kDisappearing = 2;
    // Scale of the parts at the start of appearing and at the end of disappearing.
    static constexpr float kAppearScale = 1.4f;
    static constexpr float kDisappearScale = 0.6f;

    // Collects the part renderers with their rest position, scale and colour.
    void Build(float transitionTime);
    // Every part at rest and enabled; no transition.
    void Show();
    // Every part disabled; the transition stops.
    void Hide();
    // Starts disappearing from the rest layout.
    void SetLayout();
    // Starts appearing: the parts at their start layout, enabled.
    void SetValueInstant();
    // Advances the transition; true while it still runs, false once it has ended (or when
    // none runs).
    bool SetValue(float dt);
    int32_t GetTransition() const { return m_Transition; }

    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Parts;
    Ref<Array<VorlaEngine::Vector3>> m_RestPositions;
    Ref<Array<VorlaEngine::Vector3>> m_RestScales;
    Ref<Array<VorlaEngine::Color>> m_RestColors;
    float m_TransitionTime;
    float m_Elapsed;
    int32_t m_Transition;

private:
    // Each part between rest (0) and the transition's far end (1).
    void Place(float away, float scale);
    void SetPartsEnabled(bool enabled);
};

} // namespace Game::InGame
