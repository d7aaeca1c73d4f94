// Game.InGame.EnergyRing: the energy gauge around the craft. A ring mesh whose vertices light
// one fifth per level (in vertex order, level colours over the ship's empty colour), a tint
// carrying the fill within the level (-1 to 1) and its colour, an end marker circling the ring
// at the fill, and at level 5 four orbs turning in opposite senses with the orbit ring. A
// level rise fills each turn to the end (the next turn from -1 in the next level's colour); a
// drop drains to the new fill toward the new level's colour. Main thread only; Init once from
// the craft's set-up, Reset with its energy, Update every frame from the craft.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Component;
class Mesh;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class OrbitRing;
class RendererTint;

class EnergyRing final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(EnergyRing, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kLevels = 6;
    static constexpr int32_t kFullLevel = 5;
    static constexpr int32_t kOrbCount = 4;
    static constexpr float kSmoothTime = 0.15f;
    static constexpr float kQuickSmoothTime = 0.04f;
    static constexpr float kSettle = 1.0f / 360.0f;
    static constexpr float kOrbSpeed = 120.0f; // degrees per second
    static constexpr float kPulseRate = 0.5f;

    EnergyRing();

    void Init(int32_t shipType);
    void Reset();
    // Called by the craft with the frame time; kept out of the class record so that the engine
    // does not take it for the frame message.
    void Update(float dt);
    void SetLevel(int32_t level, bool bombRunning, float energyInLevels);
    void RefreshColors();

    Ref<RendererTint> m_Tint;
    Ref<VorlaEngine::Component> m_MeshHolder;
    Ref<VorlaEngine::SpriteRenderer> m_EndMarker;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> m_Orbs;
    Ref<VorlaEngine::Transform> m_OrbsClockwise;
    Ref<VorlaEngine::Transform> m_OrbsCounter;
    bool m_OrbsShown;
    bool m_Settled;
    float m_Fill;
    float m_FillVelocity;
    float m_TargetFill;
    float m_DropFill;
    VorlaEngine::Color m_Color;
    VorlaEngine::Color m_FromColor;
    VorlaEngine::Color m_ToColor;
    VorlaEngine::Vector3 m_MarkerBase;
    Ref<VorlaEngine::Transform> m_MarkerTransform;
    float m_SmoothTime;
    Ref<VorlaEngine::Mesh> m_RingMesh;
    Ref<Array<Ref<Array<VorlaEngine::Color>>>> m_LevelVertexColors;
    Ref<Array<VorlaEngine::Color>> m_BombVertexColors;
    int32_t m_ShownLevel;
    int32_t m_Level;
    VorlaEngine::Color m_MaxColor;
    Ref<OrbitRing> m_OrbitRing;
    float m_PulseTime;
    // Init found every piece; otherwise it is logged and the ring only keeps its levels.
    bool m_Ready;

private:
    bool HasPieces();
    void ShowOrbs(bool shown);
    // The ring mesh in a level's vertex colours, or all black for a bomb.
    void SetMeshColors(int32_t level, bool bomb);
    void StepFill(float dt);
};

} // namespace Game::InGame
