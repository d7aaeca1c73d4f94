// Fixture for the path flyers K and L: the stage-enemy fixture's bullets, collision system,
// camera and stage environment; the hub's enemy pool with K in row 52 and L in row 53 (their
// prefabs built here: part with a hit box, K's body with two side pieces, one sprite animator
// per play mode and a glow; L's sprite and particle root), each flying a straight path
// along x; an effect pool whose row 19 holds sprite parts (L's trail); a score counter; a
// save record whose play mode the test picks. The pools tick every frame of the player loop.
#pragma once

#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/effects/SpriteShadow.h"
#include "Game/InGame/enemies/base/tests/StageEnemyFixture.h"
#include "Game/InGame/enemies/parts/k/PartsEnemyTypeK.h"
#include "Game/InGame/enemies/parts/l/PartsEnemyTypeL.h"
#include "Game/InGame/stage/tests/PathFixture.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace FlyerTests {

using Game::InGame::MovePath;
using K = Game::InGame::PartsEnemyTypeK;
using L = Game::InGame::PartsEnemyTypeL;
using VorlaEngine::GameObject;
using VorlaEngine::Vector3;

constexpr int32_t kRowK = 52;
constexpr int32_t kRowL = 53;
constexpr int32_t kTrailRow = 19;

class FlyerTest : public StageEnemyTests::StageEnemyTest
{
protected:
    void SetUp() override
    {
        StageEnemyTest::SetUp();
        m_Save = TarnicNew<Game::SaveData>();
        Game::GameManager::SetSaveData(m_Save);
        // The shadows read the stage's light through the framework's services.
        Game::FrameworkServices::GetStatics().saveData = m_Save;
        Statics().score = TarnicNew<Game::InGame::ScoreCounter>();
        Statics().settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
        m_Roots.push_back(Statics().settings->GetInstanceID());
        MakeEffects();
    }
    void TearDown() override
    {
        Game::GameManager::SetSaveData(nullptr);
        Game::FrameworkServices::GetStatics().saveData = nullptr;
        StageEnemyTest::TearDown();
    }
    // A straight path of `count` points `spacing` apart along x from `start`.
    Ref<MovePath> MakePath(Vector3 start, int32_t count, float spacing)
    {
        Ref<MovePath> path = Object("Path", nullptr)->AddComponent<MovePath>();
        StageTests::FillStraightPath(*path, count, spacing);
        for (int32_t i = 0; i < path->points->GetLength(); ++i)
            path->points[i].position = path->points[i].position + start;
        for (int32_t i = 0; i < path->samplePositions->GetLength(); ++i)
            path->samplePositions[i] = path->samplePositions[i] + start;
        return path;
    }
    Ref<GameObject> MakePart(Ref<GameObject> enemy)
    {
        Ref<GameObject> part = Object("Part", enemy);
        part->AddComponent<VorlaEngine::SpriteRenderer>();
        part->AddComponent<Game::InGame::EnemyPart>();
        Ref<Game::HitBoxSet> boxes = part->AddComponent<Game::HitBoxSet>();
        boxes->m_HitBoxes = Array<Game::HitBox>::New(1);
        boxes->m_HitBoxes[0] = Game::HitBox{0, 20, VorlaEngine::Vector2(0, 0), Vector3(0, 0, 0), 0};
        return part;
    }
    // Six clips of three frames, two ticks each.
    void FillClips(Game::SpriteAnimator& animator)
    {
        animator.m_Clips = Array<Game::ANIM_PARAM>::New(Game::SpriteAnimator::kClipCount);
        for (int32_t c = 0; c < Game::SpriteAnimator::kClipCount; ++c) {
            Game::ANIM_PARAM& clip = animator.m_Clips[c];
            clip.loop = c == 0;
            clip.interval = 2;
            clip.frameCount = 3;
            clip.sprites = Array<Ref<VorlaEngine::Sprite>>::New(3);
            for (int32_t f = 0; f < 3; ++f)
                clip.sprites[f] = Look();
        }
    }
    void AddAnimator(Ref<GameObject> object)
    {
        object->AddComponent<VorlaEngine::SpriteRenderer>();
        FillClips(*object->AddComponent<Game::SpriteAnimator>().Get());
    }
    // One small sprite for every frame.
    Ref<VorlaEngine::Sprite> Look()
    {
        if (m_Look)
            return m_Look;
        Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(2, 2);
        m_Roots.push_back(texture->GetInstanceID());
        m_Look =
            VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0, 0, 2, 2), VorlaEngine::Vector2(0.5f, 0.5f), 1.0f);
        m_Roots.push_back(m_Look->GetInstanceID());
        return m_Look;
    }
    // A shadow child, as the stage prefabs carry one.
    void AddShadow(Ref<GameObject> enemy)
    {
        Ref<GameObject> shadow = Object("Shadow", enemy);
        shadow->AddComponent<VorlaEngine::SpriteRenderer>();
        shadow->AddComponent<Game::SpriteShadow>();
    }
    Ref<GameObject> MakeK()
    {
        Ref<GameObject> prefab = Object("K", nullptr);
        MakePart(prefab);
        Ref<GameObject> body = Object("Body", prefab);
        Object("SideA", body);
        Object("SideB", body);
        AddAnimator(Object("Look0", body));
        AddAnimator(Object("Look1", body));
        Ref<GameObject> glow = Object("Glow", prefab);
        Ref<K> k = prefab->AddComponent<K>();
        k->glowRenderer = glow->AddComponent<VorlaEngine::SpriteRenderer>();
        k->glowRenderer->set_enabled(false);
        k->body = body->get_transform();
        k->path = m_PathK = MakePath(Vector3(40, 0, 200), 3, 100);
        AddShadow(prefab);
        prefab->SetActive(false);
        return prefab;
    }
    Ref<GameObject> MakeL()
    {
        Ref<GameObject> prefab = Object("L", nullptr);
        MakePart(prefab);
        Ref<GameObject> sprite = Object("Sprite", prefab);
        Ref<GameObject> particles = Object("Particles", prefab);
        Ref<L> l = prefab->AddComponent<L>();
        l->spriteRenderer = sprite->AddComponent<VorlaEngine::SpriteRenderer>();
        l->spriteRenderer->set_sprite(Look());
        l->particleRoot = particles->get_transform();
        l->path = m_PathL = MakePath(Vector3(-100, 0, 300), 3, 150);
        AddShadow(prefab);
        prefab->SetActive(false);
        return prefab;
    }
    // The enemy pool: K (two) in row 52, L in row 53 when asked for, nothing else.
    void MakeEnemyPool(bool withL)
    {
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(kRowL + 1);
        for (int32_t i = 0; i <= kRowL; ++i)
            definition->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
        definition->m_Entries[kRowK] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("k"), MakeK(), 2);
        if (withL)
            definition->m_Entries[kRowL] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("l"), MakeL(), 1);
        m_Enemies = TarnicNew<Game::InGame::EnemyPool>();
        m_Enemies->Create(Game::InGame::EnemyPool::kKind, definition);
        Statics().enemyPool = m_Enemies;
        PatternTests::g_FrameHook = [this](float dt) { m_Enemies->TickAll(dt); };
    }
    // Row 19 of sprite parts replaces the fixture's stand-in effects.
    void MakeEffects()
    {
        DestroyRows(m_Effects.Get());
        Ref<GameObject> prefab = Object("TrailSprite", nullptr);
        prefab->AddComponent<VorlaEngine::SpriteRenderer>();
        prefab->AddComponent<Game::InGame::SpritePart>();
        prefab->SetActive(false);
        Ref<Game::DataAsset> definition = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        definition->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(kTrailRow + 1);
        for (int32_t i = 0; i < kTrailRow; ++i)
            definition->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("none"), nullptr, 0);
        definition->m_Entries[kTrailRow] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("trail"), prefab, 64);
        m_Effects = TarnicNew<Game::InGame::EffectPool>();
        m_Effects->Create(2, definition);
        Statics().effectPool = m_Effects;
    }
    template <class T> Ref<T> SpawnRow(int32_t row, Vector3 at)
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Enemies->Spawn(row, actor, at.x, at.y, at.z));
        return Ref<T>(static_cast<T*>(actor.Get()));
    }
    // The active objects of one pool row, in slot order.
    template <class T, class P> std::vector<Ref<T>> ActiveIn(P* pool, int32_t row)
    {
        std::vector<Ref<T>> found;
        Array<Ref<Game::Actor>>* slots = pool->GetRowInstances(row).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                found.push_back(Ref<T>(static_cast<T*>(slots->Data()[j].Get())));
        return found;
    }

    Ref<Game::SaveData> m_Save;
    Ref<VorlaEngine::Sprite> m_Look;
    Ref<MovePath> m_PathK;
    Ref<MovePath> m_PathL;
};

} // namespace FlyerTests
