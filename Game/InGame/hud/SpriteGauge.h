// Game.InGame.SpriteGauge: the sprite renderers below its object shown as one element that
// animates in and out. Expanding, the parts fan out sideways from the centre line, grow from
// the start scale to full size and fade in; collapsing runs the reverse, after which the
// parts are hidden. Only the x of each authored position is scaled by the eased progress.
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
    TARNIC_CLASS_WITH_CTORS(SpriteGauge, VorlaEngine::ScriptBehaviour)

    static constexpr float kDefaultDuration = 0.4f;

    SpriteGauge();

    // Collects the active child sprite renderers with their authored local positions,
    // hides them and takes the first one's colour.
    void Build(float duration);
    // Every part at its base position, full size, opaque and shown; no animation.
    void Show();
    // Every part hidden; the animation stops.
    void Hide();
    // Starts the expansion from the centre: parts at the origin, start scale, transparent.
    void BeginExpand();
    // Starts the collapse from the base layout.
    void BeginCollapse();
    // One animation step; true while the animation still runs, false once it has ended or
    // when none runs (then nothing changes).
    bool Step(float dt);
    // The colour's rgb for every part, keeping the current alpha.
    void SetColor(float r, float g, float b);
    bool IsRunning() { return m_IsRunning; }
    float Progress() { return m_Progress; }

    // The names the energy gauge and the gauge driver call.
    bool SetValue(float dt) { return Step(dt); }
    void SetValueInstant() { BeginExpand(); }
    void SetLayout() { BeginCollapse(); }
    float get_Progress() const { return m_Progress; }

    VorlaEngine::Vector3 m_StartScale;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Parts;
    Ref<Array<Ref<VorlaEngine::Transform>>> m_PartTransforms;
    Ref<Array<VorlaEngine::Vector3>> m_BasePositions;
    int32_t m_Count;
    bool m_IsRunning;
    bool m_IsCollapsing;
    float m_Timer;
    float m_Duration;
    float m_Progress;
    VorlaEngine::Color m_Color;

private:
    void Place(float progress);
    void SetPartsEnabled(bool enabled);
};

} // namespace Game::InGame
