// The tests' actor, which records what its hooks see, and the level script that marks and
// ticks a pool in every frame's update, spawning first when asked.
#pragma once

#include <cstdint>

#include "Game/framework/actors/ObjectPool.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace ActorTests {

class ProbeActor final : public Game::Actor
{
    TARNIC_CLASS(ProbeActor, Game::Actor)

    void OnInit() override { ++m_Inits; }
    void OnRelease() override { ++m_Releases; }
    void OnActivate(int32_t order) override
    {
        ++m_Activations;
        m_Order = order;
        m_Keep = true;
    }
    void OnDeactivate() override
    {
        ++m_Deactivations;
        m_ActiveInDeactivate = m_Active;
        m_StateInDeactivate = m_State;
    }
    bool OnUpdate(int32_t index, float dt) override
    {
        ++m_Updates;
        m_LastIndex = index;
        m_LastDt = dt;
        if (m_DestroyFirst || m_DestroySecond || m_DestroyThird) {
            DestroyInUpdate();
            return m_Keep;
        }
        if (m_Step != 0.0f)
            SetPosition(m_LocalPosition.x + m_Step, m_LocalPosition.y, m_LocalPosition.z);
        return m_Keep;
    }

    static float KeyOf(Ref<ProbeActor> actor) { return actor->m_Key; }
    static int32_t IntKeyOf(Ref<ProbeActor> actor) { return static_cast<int32_t>(actor->m_Key); }
    static int32_t KeyAboveOne(Ref<ProbeActor> actor) { return actor->m_Key > 1.0f ? 1 : 0; }
    // Records the actor's place in a walk (1 for the first visited).
    static void Touch(Ref<ProbeActor> actor) { actor->m_Touched = ++s_Touches; }
    static inline int32_t s_Touches = 0;
    // Destroys the three objects in turn (at once or at the frame's end), once.
    void DestroyInUpdate();

    int32_t m_Inits;
    int32_t m_Releases;
    int32_t m_Activations;
    int32_t m_Deactivations;
    int32_t m_Updates;
    int32_t m_Order;
    int32_t m_LastIndex;
    float m_LastDt;
    float m_Step; // moved by this in x on each update
    float m_Key;  // for the best-key searches and the match
    int32_t m_Touched;
    bool m_Keep; // OnUpdate's answer; true on every activation
    bool m_ActiveInDeactivate;
    uint8_t m_StateInDeactivate;
    // Destroyed by the next update, in this order, then cleared.
    Ref<VorlaEngine::Object> m_DestroyFirst;
    Ref<VorlaEngine::Object> m_DestroySecond;
    Ref<VorlaEngine::Object> m_DestroyThird;
    bool m_DestroyImmediately;
};

typedef Game::ObjectPool<ProbeActor> ProbePool;

class PoolDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(PoolDriver, VorlaEngine::ScriptBehaviour)

    // Marks the pool, spawns m_SpawnCount objects of m_SpawnRow, then ticks with the frame's dt.
    void Update();

    Ref<ProbePool> m_Pool;
    int32_t m_SpawnRow;
    int32_t m_SpawnCount;
    int32_t m_Frames;
};

} // namespace ActorTests
