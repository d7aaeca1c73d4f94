// A loaded level (of the given fixture: headless, or on Mesa) whose behaviour runs the in-game hub's world update each
// frame of the player loop at the fixed step, with the effect pool filled from prefabs made here, the particle hooks
// bound as the boot binds them and an in-game controller holding the background camera (orthographic, centred on the
// origin).
#pragma once

#include <functional>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectLayers.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/HxUtility.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/framework/time/FixedStep.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/particles/ParticleSystem.h"
#include "Runtime/particles/rendering/ParticleSystemRenderer.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace EffectTests {

// The hub's frame: the world update of every pool at the fixed step.
class WorldDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(WorldDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (m_Running)
            Game::InGame::InGameSystem::UpdateWorld(Game::kTick, Game::kTick);
    }
    bool m_Running;
};

using VorlaEngine::GameObject;
using VorlaEngine::ParticleSystem;

template <class Base> class EffectLevelOf : public Base
{
protected:
    void SetUp() override
    {
        Base::SetUp();
        std::vector<::ScriptBehaviour*> loaded = this->LoadLevel({WorldDriver::StaticClass()}, true);
        ASSERT_EQ(1u, loaded.size());
        m_Driver = dynamic_cast<WorldDriver*>(static_cast<TarnicObject*>(loaded[0]->GetInstance()));
        ASSERT_TRUE(m_Driver);
        HxLib::HxUtility::BindParticleHooks();
        // The project's sorting layers, as the data builder writes them.
        TagManager& tags = GetTagManager();
        using Game::InGame::EffectLayers;
        if (!tags.IsSortingLayerIDValid(EffectLayers::kFieldSortingLayer))
            tags.AddSortingLayer(EffectLayers::kFieldSortingLayerName, EffectLayers::kFieldSortingLayer);
        if (!tags.IsSortingLayerIDValid(EffectLayers::kScreenSortingLayer))
            tags.AddSortingLayer(EffectLayers::kScreenSortingLayerName, EffectLayers::kScreenSortingLayer);
        Ref<GameObject> cameraObject = TarnicNew<GameObject>(tarnic_string_new("Background"));
        this->m_Roots.push_back(cameraObject->GetInstanceID());
        m_Camera = cameraObject->AddComponent<VorlaEngine::Camera>();
        m_Camera->set_orthographic(true);
        m_Camera->set_orthographicSize(56.8f);
        // The virtual screen's 640 x 1136 pixels.
        m_Camera->set_targetTexture(TarnicNew<VorlaEngine::RenderTexture>(640, 1136, 0, 0));
        cameraObject->get_transform()->set_position(VorlaEngine::Vector3(0, 0, -100));
        m_Control = TarnicNew<Game::InGame::InGameControl>();
        m_Control->backgroundCamera = m_Camera;
        Game::InGame::InGameSystem::GetStatics().control = m_Control;
        Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(64, 64);
        this->m_Roots.push_back(texture->GetInstanceID());
        for (int i = 0; i < 6; ++i)
            m_Sprites.push_back(VorlaEngine::Sprite::Create(texture, VorlaEngine::Rect(0, 0, 32 + 4 * i, 32),
                                                            VorlaEngine::Vector2(0.5f, 0.5f), 10));
        for (Ref<VorlaEngine::Sprite>& sprite : m_Sprites)
            this->m_Roots.push_back(sprite->GetInstanceID());
    }
    void TearDown() override
    {
        if (m_Pool)
            m_Pool->Destroy();
        Game::InGame::InGameSystem::GetStatics() = Game::InGame::InGameSystem::Statics{};
        HxLib::HxUtility::Statics& hooks = HxLib::HxUtility::GetStatics();
        hooks.PlayParticle = hooks.StopParticle = hooks.IsParticleAlive = hooks.ClearParticle = nullptr;
        m_Driver->m_Running = false;
        m_Driver = nullptr;
        m_Pool = nullptr;
        m_Control = nullptr;
        m_Camera = nullptr;
        m_Sprites.clear();
        // The render and level settings the level's load made.
        this->DestroyLevelManagers();
        Base::TearDown();
    }

    // The pool of the given prefabs (three instances each, the prefabs inactive as stored
    // ones are and destroyed with the test), ticked from the next frame on.
    void MakePool(const std::vector<Ref<GameObject>>& prefabs)
    {
        Ref<Game::DataAsset> list = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(static_cast<int32_t>(prefabs.size()));
        // Stored prefabs are inactive: nothing of them plays or draws.
        for (const Ref<GameObject>& prefab : prefabs) {
            prefab->SetActive(false);
            this->m_Roots.push_back(prefab->GetInstanceID());
        }
        for (size_t i = 0; i < prefabs.size(); ++i)
            list->m_Entries[static_cast<int32_t>(i)] =
                TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefabs[i], 3);
        m_Pool = TarnicNew<Game::InGame::EffectPool>();
        m_Pool->Create(Game::InGame::InGameSystem::kEffectKind, list);
        m_Pool->Prewarm(3);
        Game::InGame::InGameSystem::GetStatics().effectPool = m_Pool;
        m_Driver->m_Running = true;
    }
    template <typename T> Ref<T> Spawn(int32_t row, float x = 0, float y = 0, float z = 0)
    {
        Ref<Game::Actor> item;
        if (!m_Pool->Spawn(row, item, x, y, z))
            return nullptr;
        return TarnicCast<T>(item.Get());
    }
    void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            this->Frame(Game::kTick);
    }

    static Ref<GameObject> Child(Ref<GameObject> parent, const char* name)
    {
        Ref<GameObject> child = TarnicNew<GameObject>(tarnic_string_new(name));
        child->get_transform()->SetParent(parent->get_transform(), false);
        return child;
    }
    // A particle system with its renderer on layer; its emission by time unless byDistance.
    static Ref<ParticleSystem> AddSystem(Ref<GameObject> parent, int32_t layer, bool byDistance = false)
    {
        Ref<GameObject> child = Child(parent, "System");
        child->set_layer(layer);
        Ref<ParticleSystem> system = child->AddComponent<ParticleSystem>();
        AddComponent(*static_cast<::GameObject*>(child->GetNativeObjectPtr()), ::ParticleSystemRenderer::kClassID);
        Native(system).GetEmissionModule().m_Type = byDistance ? 1 : 0;
        system->set_playOnAwake(false);
        return system;
    }
    static ::ParticleSystem& Native(Ref<ParticleSystem> system)
    {
        return *static_cast<::ParticleSystem*>(system->GetNativeObjectPtr());
    }
    // Marks a renderer as seen or not by a camera, as the cull of a drawn frame leaves it.
    static void SetSeen(Ref<VorlaEngine::Renderer> renderer, bool seen)
    {
        auto* native = static_cast<::Renderer*>(renderer->GetNativeObjectPtr());
        if (seen)
            native->RendererBecameVisible();
        else
            native->RendererBecameInvisible();
    }

    Ref<WorldDriver> m_Driver;
    Ref<Game::InGame::EffectPool> m_Pool;
    Ref<Game::InGame::InGameControl> m_Control;
    Ref<VorlaEngine::Camera> m_Camera;
    std::vector<Ref<VorlaEngine::Sprite>> m_Sprites;
};

using EffectLevel = EffectLevelOf<LoadedLevelTest>;

} // namespace EffectTests
