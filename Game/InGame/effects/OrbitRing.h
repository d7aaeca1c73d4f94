// Game.InGame.OrbitRing: the level-5 effect of the energy displays. 24 satellites (its active
// OrbitSatellite children, each with a beam sprite as child 0) circle the centre, each beaming
// to the one eight places ahead, in three colours shuffled among them by the ring's own
// seeded generator. Start glides them to fixed places 15 degrees apart, coloured by their
// group of eight, and spins the ring 30 degrees per update; Stop shuffles the colours again
// and lets them orbit freely. A ring without exactly 24 satellites logs its name and stays
// hidden. Main thread only, inside the frame; Init once, then driven by its display.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace System {
class Random;
} // namespace System

namespace VorlaEngine {
class GameObject;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class OrbitSatellite;

class OrbitRing final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(OrbitRing, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kSatelliteCount = 24;
    static constexpr int32_t kGroupSize = 8;
    static constexpr float kAngleStep = 0.2617994f; // 15 degrees
    static constexpr float kSpinStep = 30.0f;       // degrees per update
    static constexpr float kOddSpeedFactor = 1.25f;

    struct Statics
    {
        Ref<Array<VorlaEngine::Color>> groupColors; // 3
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    OrbitRing();

    void Init();
    // Back to free orbit, shown or hidden.
    void Reset(bool visible);
    // The level-5 formation.
    void Start();
    // New colours and, unless keepRotation, back to free orbit.
    void Stop(bool keepRotation);
    // Called by the display with the frame time; kept out of the class record so that the
    // engine does not take it for the frame message.
    void Update(float dt);
    bool IsReady() const { return m_Ready; }

    float m_RadiusEven;
    float m_RadiusOdd;
    bool m_Clockwise;
    Ref<VorlaEngine::GameObject> m_RingObject;
    Ref<VorlaEngine::Transform> m_RingTransform;
    Ref<Array<Ref<OrbitSatellite>>> m_Satellites;
    Ref<Array<int32_t>> m_GroupIndex;
    Ref<System::Random> m_Random;
    float m_SpinAngle;
    float m_SpinSpeed;
    bool m_Spinning;
    bool m_Visible;
    // Init found its 24 satellites; otherwise every operation leaves the ring alone.
    bool m_Ready;
};

} // namespace Game::InGame
