// Boss J's behaviours on an enemy from the hub's enemy pool (the fire-interval fixture), with
// an effect pool whose row 19 holds `pieces` sprite parts (the satellites, drones and wall
// pieces) and, each frame, a note of every shootable projectile that started.
#pragma once

#include <map>
#include <vector>

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/testing/PoolObjects.h"

namespace PieceTests {

using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

struct ShotSeen
{
    int born;
    int32_t row;
    Vector3 direction;
    float speed;
    Game::InGame::Shot* shot;
};

class PieceTest : public FireIntervalTests::FireIntervalTest
{
protected:
    void TearDown() override
    {
        PatternTests::g_FrameHook = nullptr;
        DestroyEnemies();
        GameTests::DestroyPoolObjects(m_Effects.Get());
        m_Effects = nullptr;
        Statics().effectPool = nullptr;
        FireIntervalTest::TearDown();
    }
    void MakeEffects(int32_t pieces)
    {
        Ref<Game::DataAsset> list = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(22);
        for (int32_t i = 0; i < 22; ++i) {
            Ref<GameObject> prefab = Object("Piece", nullptr);
            prefab->AddComponent<VorlaEngine::SpriteRenderer>();
            prefab->AddComponent<Game::InGame::SpritePart>();
            prefab->SetActive(false);
            list->m_Entries[i] =
                TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab, i == 19 ? pieces : 1);
        }
        m_Effects = TarnicNew<Game::InGame::EffectPool>();
        m_Effects->Create(10, list);
        Statics().effectPool = m_Effects;
    }
    // The behaviour on a fresh enemy, begun once the enemy has run a frame, with nothing noted.
    template <class T> Ref<T> Begun(float delay = 0)
    {
        Ref<T> b = SpawnEnemy<T>([](T&) {}, Vector3(0, 0, 0));
        PatternTests::g_FrameHook = [this](float dt) {
            Step(dt);
            m_Effects->TickAll(dt);
            NoteShots();
        };
        Run(1);
        // The part began its behaviours at spawn: start from a quiet field.
        m_Pool->DeactivateAll();
        if (m_Effects)
            m_Effects->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        m_Shots.clear();
        m_ShotIds.clear();
        m_Start = PatternTests::g_Frame;
        b->Begin(0, delay);
        return b;
    }
    void NoteShots()
    {
        Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(4).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j) {
            auto* s = static_cast<Game::InGame::Shot*>(slots->Data()[j].Get());
            if (s == nullptr || !s->IsActive())
                continue;
            if (!m_ShotIds.emplace(s->m_Id.GetRaw(), PatternTests::g_Frame).second)
                continue;
            m_Shots.push_back({PatternTests::g_Frame, -1, s->m_Direction, s->m_Speed, s});
        }
    }
    // Pieces live now (a released one leaves the pool's list at its next tick).
    int32_t ActivePieces()
    {
        int32_t n = 0;
        Array<Ref<Game::Actor>>* slots = m_Effects->GetRowInstances(19).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            n += slots->Data()[j] && slots->Data()[j]->IsActive() ? 1 : 0;
        return n;
    }
    // Frames since Begin.
    int Since() const { return PatternTests::g_Frame - m_Start; }

    Ref<Game::InGame::EffectPool> m_Effects;
    std::vector<ShotSeen> m_Shots;
    std::map<uint64_t, int> m_ShotIds;
    int m_Start = 0;
};

} // namespace PieceTests
