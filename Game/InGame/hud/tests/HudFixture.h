// The HUD's test scene: an InGameHud with every piece it drives as live objects below it
// (score, best and lives texts with solid digit sprites, the stand-in displays, the
// combo-gauge renderer, the gauge ring of four three-sprite gauges, the portrait, two reveal
// groups of five sprites and three shake targets), the hub's slots it reads (settings
// defaults, score counter, a display pool of seven rows of probes) and frames through the
// hub's UpdateWorld at the fixed step.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/PortraitAnimator.h"
#include "Game/InGame/dialogue/tests/PresentationFixture.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/tests/OrbitRingFixture.h"
#include "Game/InGame/hud/GaugeDriver.h"
#include "Game/InGame/hud/HudGauge.h"
#include "Game/InGame/hud/HudMeter.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/hud/RotatingGaugeRing.h"
#include "Game/InGame/hud/SpriteGauge.h"
#include "Game/InGame/hud/SpriteRevealGroup.h"
#include "Game/InGame/hud/SpriteTextDisplay.h"
#include "Game/InGame/panels/RendererTints.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/app/GameManager.h"
#include "Game/framework/actors/Actor.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Game/framework/sprites/SpriteTextB.h"
#include "Game/testing/PoolDefinitionFile.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/rendering/Material.h"

namespace HudTests {

constexpr float kTick = 0.016667f;

// A display-pool row's object: counts its activations.
class DisplayProbe final : public Game::Actor
{
    TARNIC_CLASS(DisplayProbe, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override {}
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float) override { return true; }
};

template <class Base> class HudSceneOf : public OrbitRingSceneOf<Base>
{
protected:
    using Hub = Game::InGame::InGameSystem;

    void SetUp() override
    {
        OrbitRingSceneOf<Base>::SetUp();
        SetUpScene();
    }
    void TearDown() override
    {
        TearDownScene();
        OrbitRingSceneOf<Base>::TearDown();
    }

    // The scene over a started base fixture, and its removal before the base's tear-down.
    void SetUpScene()
    {
        m_Save = TarnicNew<Game::SaveData>();
        Game::FrameworkServices::GetStatics().saveData = m_Save;
        Game::GameManager::GetStatics().saveData = m_Save;
        Hub::Statics& hub = Hub::GetStatics();
        hub.settings = TarnicCast<Game::InGame::InGameSettings>(
            VorlaEngine::ManagedAsset::CreateInstanceFromType(
                static_cast<System::Type*>(ManagedClassGetSystemType(Game::InGame::InGameSettings::StaticClass())))
                .Get());
        hub.score = TarnicNew<Game::InGame::ScoreCounter>();
        hub.score->LoadBest();
        hub.control = TarnicNew<Game::InGame::InGameControl>();

        const std::string path = this->m_Folder / "displays.assets";
        ASSERT_TRUE(GameTests::WritePoolDefinitionFile(path, std::vector<GameTests::RowSpec>(7, {1}),
                                                       DisplayProbe::StaticClass()));
        this->m_Paths.push_back(path);
        hub.displayPool = TarnicNew<Game::InGame::DisplayPool>();
        hub.displayPool->Create(Hub::kDisplayKind, GameTests::ReadPoolDefinitionFile(path));

        MakeHud();
        hub.hud = m_Hud;
        m_Hud->Init();
    }
    void TearDownScene()
    {
        Hub::Statics& hub = Hub::GetStatics();
        if (hub.displayPool)
            hub.displayPool->Destroy();
        if (m_Hud && m_Hud->m_Block)
            m_Hud->m_Block->DestroyBlock();
        if (m_Hud)
            DestroyBlocks();
        hub = Hub::Statics();
        Game::FrameworkServices::GetStatics() = Game::FrameworkServices::Statics();
        Game::GameManager::GetStatics().saveData = nullptr;
        m_Hud = nullptr;
        m_Digits = nullptr;
        m_Groups.clear();
        m_Ring = nullptr;
        for (int32_t id : this->m_Roots) {
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        this->m_Roots.clear();
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        m_Shader = nullptr;
    }

    // n frames of the hub at the fixed step; paused frames have no game time.
    void Frames(int n, bool paused = false)
    {
        for (int i = 0; i < n; ++i)
            Hub::UpdateWorld(paused ? 0.0f : kTick, kTick);
    }

    template <class T> Ref<T> AddScript(Ref<VorlaEngine::GameObject> object)
    {
        return OrbitRingSceneOf<Base>::template AddScript<T>(object);
    }
    template <class T> Ref<T> Child(const char* name, Ref<VorlaEngine::Transform> parent)
    {
        return OrbitRingSceneOf<Base>::template Child<T>(name, parent);
    }

    // Digit d: a solid sprite (d + 1) * 20 red, 4 x 8 units.
    Ref<Array<Ref<VorlaEngine::Sprite>>> Digits(int32_t length)
    {
        if (!m_Digits) {
            m_Digits = Array<Ref<VorlaEngine::Sprite>>::New(14);
            for (int32_t d = 0; d < 10; ++d)
                m_Digits[d] = this->SolidSprite(DigitColour(d), 4, 8);
        }
        Ref<Array<Ref<VorlaEngine::Sprite>>> sprites = Array<Ref<VorlaEngine::Sprite>>::New(length);
        for (int32_t d = 0; d < 10; ++d)
            sprites[d] = m_Digits[d];
        return sprites;
    }
    static VorlaEngine::Color32 DigitColour(int32_t d)
    {
        return VorlaEngine::Color32(static_cast<uint8_t>((d + 1) * 20), 0, 0, 255);
    }

    // A gauge of three sprites at x = -2, 0, 2 (y 1), coloured (0.2, 0.4, 0.6, 0.8).
    Ref<Game::InGame::SpriteGauge> MakeGauge(const char* name, Ref<VorlaEngine::Transform> parent)
    {
        Ref<Game::InGame::SpriteGauge> gauge = Child<Game::InGame::SpriteGauge>(name, parent);
        gauge->m_StartScale = VorlaEngine::Vector3(0.5f, 2, 1);
        for (int32_t i = 0; i < 3; ++i) {
            Ref<VorlaEngine::GameObject> part = this->NewObject("Part", gauge->get_transform());
            part->get_transform()->set_localPosition(VorlaEngine::Vector3(static_cast<float>(2 * i - 2), 1, 0));
            part->template AddComponent<VorlaEngine::SpriteRenderer>()->set_color(
                VorlaEngine::Color(0.2f, 0.4f, 0.6f, 0.8f));
        }
        return gauge;
    }

    Ref<Game::InGame::SpriteRevealGroup> MakeGroup(const char* name, Ref<VorlaEngine::Transform> parent, int32_t n)
    {
        Ref<Game::InGame::SpriteRevealGroup> group = Child<Game::InGame::SpriteRevealGroup>(name, parent);
        for (int32_t i = 0; i < n; ++i)
            this->NewObject("Sprite", group->get_transform())
                ->template AddComponent<VorlaEngine::SpriteRenderer>()
                ->set_color(VorlaEngine::Color(0.5f, 1, 1, 1));
        return group;
    }

    Ref<Game::InGame::PortraitAnimator> MakePortrait(Ref<VorlaEngine::Transform> parent)
    {
        using VorlaEngine::SpriteRenderer;
        Ref<Game::InGame::PortraitAnimator> portrait = Child<Game::InGame::PortraitAnimator>("Portrait", parent);
        Ref<VorlaEngine::Transform> root = portrait->get_transform();
        auto renderer = [&](const char* name) {
            return this->NewObject(name, root)->template AddComponent<SpriteRenderer>();
        };
        portrait->m_WindowRenderer = renderer("Window");
        m_Shader = NewShader();
        Ref<VorlaEngine::Material> material =
            TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(m_Shader)));
        this->m_Roots.push_back(material->GetInstanceID());
        portrait->m_WindowRenderer->set_sharedMaterial(material);
        portrait->m_FrameParts = Array<Ref<SpriteRenderer>>::New(1);
        portrait->m_FrameParts[0] = renderer("Frame");
        portrait->m_PlateA = renderer("PlateA");
        portrait->m_PlateB = renderer("PlateB");
        portrait->m_Portraits = Array<Ref<VorlaEngine::Sprite>>::New(Game::InGame::PortraitAnimator::kPlateCount);
        portrait->m_BarsRoot = this->NewObject("Bars", root)->get_transform();
        this->NewObject("Bar", portrait->m_BarsRoot);
        return portrait;
    }

    Ref<VorlaEngine::SpriteRenderer> SpritePart(const char* name, Ref<VorlaEngine::Transform> parent,
                                                Ref<VorlaEngine::Sprite> sprite = nullptr)
    {
        Ref<VorlaEngine::SpriteRenderer> renderer =
            this->NewObject(name, parent)->template AddComponent<VorlaEngine::SpriteRenderer>();
        if (sprite)
            renderer->set_sprite(sprite);
        return renderer;
    }

    // The energy gauge: two bars and glows, the level-5 renderers, two drivers of seven
    // three-sprite gauges, two orbit rings of 24 satellites and the frame gauge.
    Ref<Game::InGame::HudGauge> MakePowerGauge(Ref<VorlaEngine::Transform> parent)
    {
        using namespace Game::InGame;
        using VorlaEngine::Renderer;
        Ref<HudGauge> gauge = Child<HudGauge>("Power", parent);
        Ref<VorlaEngine::Transform> root = gauge->get_transform();
        gauge->m_BarRenderers = Array<Ref<Renderer>>::New(2);
        gauge->m_GlowRenderers = Array<Ref<Renderer>>::New(2);
        gauge->m_Drivers = Array<Ref<Game::GaugeDriver>>::New(2);
        gauge->m_OrbitRings = Array<Ref<OrbitRing>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            gauge->m_BarRenderers[i] = SpritePart("Bar", root);
            gauge->m_GlowRenderers[i] = SpritePart("Glow", root);
            Ref<Game::GaugeDriver> driver = Child<Game::GaugeDriver>("Driver", root);
            driver->m_Dial = this->NewObject("Dial", driver->get_transform())->get_transform();
            for (int32_t level = 0; level < Game::GaugeDriver::kLevels; ++level)
                driver->m_LevelGauges[level] = MakeGauge("Level", driver->m_Dial);
            driver->m_SpecialGauge = MakeGauge("Special", driver->m_Dial);
            gauge->m_Drivers[i] = driver;
            gauge->m_OrbitRings[i] = this->MakeOrbitRing(root);
        }
        gauge->m_MaxRendererA = SpritePart("MaxA", root);
        gauge->m_MaxRendererB = SpritePart("MaxB", root);
        gauge->m_SpriteGauge = MakeGauge("Frame", root);
        return gauge;
    }

    // The boss meter: a bar 100 units wide, five divider lines (8 high) and caps, two and three
    // mesh tints, four sprites, frames and edges.
    Ref<Game::InGame::HudMeter> MakeBossMeter(Ref<VorlaEngine::Transform> parent)
    {
        using namespace Game::InGame;
        Ref<HudMeter> meter = Child<HudMeter>("Boss", parent);
        Ref<VorlaEngine::Transform> root = meter->get_transform();
        if (Ref<VorlaEngine::Material> material = MeterMaterial()) {
            // The device's meter art: a sprite one unit square, scaled to the same bar.
            meter->m_Bar = SpritePart("Bar", root, MeterSprite());
            meter->m_Bar->set_sharedMaterial(material);
            meter->m_Bar->get_transform()->set_localScale(VorlaEngine::Vector3(100, 10, 1));
        } else {
            meter->m_Bar =
                SpritePart("Bar", root, this->SolidSprite(VorlaEngine::Color32(255, 255, 255, 255), 100, 10));
        }
        auto group = [&](const char* name) { return this->NewObject(name, root); };
        meter->m_MarkerRootA = group("Lines");
        meter->m_MarkerRootB = group("Caps");
        Ref<VorlaEngine::Sprite> line = this->SolidSprite(VorlaEngine::Color32(255, 255, 0, 255), 1, 8);
        for (int32_t i = 0; i < HudMeter::kMaxDividers; ++i) {
            SpritePart("Line", meter->m_MarkerRootA->get_transform(), line);
            SpritePart("Cap", meter->m_MarkerRootB->get_transform());
        }
        meter->m_TintRootA = group("TintsA");
        meter->m_TintRootB = group("TintsB");
        for (int32_t i = 0; i < 2; ++i)
            Child<MeshTint>("Tint", meter->m_TintRootA->get_transform())->m_Color = VorlaEngine::Color(0, 1, 0, 0.5f);
        for (int32_t i = 0; i < 3; ++i)
            Child<MeshTint>("Tint", meter->m_TintRootB->get_transform());
        meter->m_SpriteRoot = group("Sprites");
        for (int32_t i = 0; i < 4; ++i)
            SpritePart("Sprite", meter->m_SpriteRoot->get_transform());
        meter->m_FrameA = group("FrameA")->get_transform();
        meter->m_FrameB = group("FrameB")->get_transform();
        meter->m_EdgeA = group("EdgeA")->get_transform();
        meter->m_EdgeB = group("EdgeB")->get_transform();
        meter->m_EdgeA->set_localPosition(VorlaEngine::Vector3(-50, 0, 0));
        meter->m_EdgeB->set_localPosition(VorlaEngine::Vector3(50, 0, 0));
        return meter;
    }

    // The combo number over a sprite text of three places.
    Ref<Game::InGame::SpriteTextDisplay> MakeComboDisplay(Ref<VorlaEngine::Transform> parent)
    {
        Ref<Game::InGame::SpriteTextDisplay> combo = Child<Game::InGame::SpriteTextDisplay>("Combo", parent);
        combo->m_Text = Child<Game::SpriteText>("Number", combo->get_transform());
        combo->m_Text->m_Material = GlyphMaterial();
        combo->m_Text->m_DigitSprites = Digits(Game::SpriteText::kSpriteCount);
        combo->m_Text->SetDigitCount(3);
        return combo;
    }

    // The property blocks the HUD's pieces made, released before the base's tear-down.
    void DestroyBlocks()
    {
        std::vector<Ref<VorlaEngine::MaterialPropertyBlock>> blocks;
        if (Ref<Game::InGame::HudGauge> gauge = m_Hud->m_PowerGauge) {
            if (gauge->m_BarBlocks)
                blocks.insert(blocks.end(), {gauge->m_BarBlocks[0], gauge->m_BarBlocks[1]});
            blocks.push_back(gauge->m_GlowBlock);
        }
        if (Ref<Game::InGame::HudMeter> meter = m_Hud->m_BossGauge) {
            blocks.push_back(meter->m_PropertyBlock);
            for (Ref<Array<Ref<Game::InGame::MeshTint>>> tints : {meter->m_TintsA, meter->m_TintsB}) {
                for (int32_t i = 0; tints && i < tints->get_Length(); ++i)
                    blocks.push_back(tints[i]->m_Block);
            }
        }
        for (const Ref<VorlaEngine::MaterialPropertyBlock>& block : blocks) {
            if (block)
                block->DestroyBlock();
        }
    }

    // The boss meter bar's material and sprite (none off the device: a plain sprite).
    virtual Ref<VorlaEngine::Material> MeterMaterial() { return nullptr; }
    virtual Ref<VorlaEngine::Sprite> MeterSprite() { return nullptr; }

    // The material the texts' glyphs draw with (none off the device).
    virtual Ref<VorlaEngine::Material> GlyphMaterial() { return nullptr; }

    void MakeHud()
    {
        using namespace Game::InGame;
        m_Hud = this->template Script<InGameHud>();
        Ref<VorlaEngine::Transform> root = m_Hud->get_transform();
        m_Hud->m_ShakeTargets = Array<Ref<VorlaEngine::Transform>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            m_Hud->m_ShakeTargets[i] = this->NewObject("Shake", root)->get_transform();
        Ref<VorlaEngine::Transform> display = m_Hud->m_ShakeTargets[0];

        m_Hud->m_ScoreText = Child<Game::SpriteTextB>("Score", display);
        m_Hud->m_BestText = Child<Game::SpriteTextB>("Best", display);
        for (const Ref<Game::SpriteTextB>& text : {m_Hud->m_ScoreText, m_Hud->m_BestText}) {
            text->m_Material = GlyphMaterial();
            text->m_SeparatorWidth = 2;
            text->m_DigitSprites = Digits(Game::SpriteTextB::kSpriteCount);
            text->m_SeparatorSprite = this->SolidSprite(VorlaEngine::Color32(0, 0, 255, 255), 2, 2);
            text->m_Alignment = 1;
            text->SetDigitCount(8);
        }
        m_Hud->m_LivesText = Child<Game::SpriteText>("Lives", display);
        m_Hud->m_LivesText->m_Material = GlyphMaterial();
        m_Hud->m_LivesText->m_DigitSprites = Digits(Game::SpriteText::kSpriteCount);
        m_Hud->m_LivesText->m_Alignment = Game::SpriteText::kAlignRight;
        m_Hud->m_LivesText->SetDigitCount(1);

        m_Hud->m_PowerGauge = MakePowerGauge(display);
        m_Hud->m_BossGauge = MakeBossMeter(display);
        m_Hud->m_ComboDisplay = MakeComboDisplay(display);
        m_Hud->m_ComboGaugeRenderer =
            this->NewObject("ComboGauge", display)->template AddComponent<VorlaEngine::SpriteRenderer>();

        m_Ring = Child<RotatingGaugeRing>("Ring", m_Hud->m_ShakeTargets[1]);
        m_Ring->m_Rotor = this->NewObject("Rotor", m_Ring->get_transform())->get_transform();
        m_Ring->m_Pointer = this->NewObject("Pointer", m_Ring->get_transform())->get_transform();
        for (int32_t i = 0; i < 2; ++i) {
            m_Ring->m_PlayingSet[i] = MakeGauge("Playing", m_Ring->m_Rotor);
            m_Ring->m_PausedSet[i] = MakeGauge("Paused", m_Ring->m_Rotor);
        }
        m_Hud->m_GaugeRing = m_Ring;
        m_Hud->m_Portrait = MakePortrait(m_Hud->m_ShakeTargets[2]);
        m_Groups.push_back(MakeGroup("RevealA", root, 5));
        m_Groups.push_back(MakeGroup("RevealB", m_Hud->m_ShakeTargets[2], 5));
        // An inactive group is still the HUD's.
        m_Groups.back()->get_gameObject()->SetActive(false);
    }

    Ref<Game::SaveData> m_Save;
    Ref<Game::InGame::InGameHud> m_Hud;
    Ref<Game::InGame::RotatingGaugeRing> m_Ring;
    std::vector<Ref<Game::InGame::SpriteRevealGroup>> m_Groups;
    Ref<Array<Ref<VorlaEngine::Sprite>>> m_Digits;
    ::Shader* m_Shader = nullptr;
};

using HudScene = HudSceneOf<LoadedLevelTest>;

} // namespace HudTests
