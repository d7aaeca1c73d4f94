// Boss E from the hub's enemy pool, ticked with the bullet pool by the player loop at the fixed
// step under the root manager and the in-game control: the reset and its step stack, the
// skybox's colour and value, the form-0 and form-1 attack cycles with their behaviours, the
// lamps, the rise into form 1 with the dialogue switch on and off, the opening of form 2, and
// the ending that clears the stage.
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/bosses/a/tests/BossFixture.h"
#include "Game/InGame/enemies/bosses/e/BossE.h"
#include "Game/InGame/enemies/bosses/e/BossESprites.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour070.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour071.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour072.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour073.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour074.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour075.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour076.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour077.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour078.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour079.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour080.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour081.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour083.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour084.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour087.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour088.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour089.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour090.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour091.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour092.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour093.h"
#include "Game/InGame/stage/StageArea.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/framework/math/NoiseWobble.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace ControlTests {
std::function<void()> gTouch;
int32_t FixedSeed()
{
    return 0;
}
} // namespace ControlTests

TARNIC_DEFINE_CLASS(ControlTests::ControlDriver, "GameTests", "ControlDriver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ControlTests::ControlDriver, Update);
    TARNIC_METHOD(b, ControlTests::ControlDriver, LateUpdate);
})
TARNIC_DEFINE_CLASS(BossTests::WorldDriver, "GameTests", "WorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, BossTests::WorldDriver, Update); })

namespace BossEFightTests {

using namespace Game::InGame;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

constexpr float kFrame = 1.0f / 60;

class BossEFight : public BossTests::BossTest
{
protected:
    void SetUp() override
    {
        BossTest::SetUp();
        VorlaEngine::Random::InitState(2026);
        BossTests::WorldDriver::g_BeforeTick = [this] { m_Gauge->Update(kFrame); };
        BossTests::WorldDriver::g_Hook = [this] {
            if (m_Effects)
                m_Effects->TickAll(kFrame);
            if (m_Watch)
                m_Watch();
        };
        MakeEffects();
        // The stage's camera is past the point the fight waits for.
        m_Stage = TarnicNew<StageEnvironment>();
        m_Stage->cursor.segment = 80;
        // The stage's scenery as stage 5's: four areas, none past them for the rise to show.
        m_Stage->scenery = Object("Scenery", nullptr)->AddComponent<StageScenery>();
        m_Stage->scenery->areas = Array<Ref<StageArea>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            m_Stage->scenery->areas[i] = Object("Area", nullptr)->AddComponent<StageArea>();
        m_Stage->scenery->areaCount = 4;
        InGameSystem::GetStatics().stageEnvironment = m_Stage;
        // The level's render settings (this level has none of its own until here).
        if (GetRenderSettingsPtr() == nullptr) {
            ::Object* settings =
                CreateObjectByClassID(::RenderSettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
            settings->Reset();
            m_Made.push_back(settings->GetInstanceID());
            m_PreviousSettings = GetManagerPtrFromContext(ManagerContext::kRenderSettings);
            SetManagerInContext(ManagerContext::kRenderSettings, settings);
            m_OwnSettings = true;
        }
        ::Material* sky = ::Material::CreateMaterial(nullptr, 0);
        m_Made.push_back(sky->GetInstanceID());
        m_Sky = static_cast<VorlaEngine::Material*>(GetManagedWrapper(sky));
        VorlaEngine::RenderSettings::set_skybox(m_Sky);
        ASSERT_EQ(m_Sky.Get(), VorlaEngine::RenderSettings::get_skybox().Get())
            << "the level's render settings hold it";
    }
    void TearDown() override
    {
        m_Watch = nullptr;
        BossTests::WorldDriver::g_Hook = nullptr;
        VorlaEngine::RenderSettings::set_skybox(nullptr);
        if (m_OwnSettings)
            SetManagerInContext(ManagerContext::kRenderSettings, m_PreviousSettings);
        m_OwnSettings = false;
        DestroyPool(m_Effects);
        m_Effects = nullptr;
        m_Stage = nullptr;
        InGameSystem::GetStatics().stageEnvironment = nullptr;
        for (int32_t id : m_Made)
            if (::Object* o = ::Object::IDToPointer(id))
                DestroyObjectImmediate(o);
        m_Sky = nullptr;
        BossTest::TearDown();
    }
    // Sprite-part effects at every row but the particle bursts' (7 and 8), which stay empty.
    void MakeEffects()
    {
        Ref<Game::DataAsset> list = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(35);
        for (int32_t i = 0; i < 35; ++i) {
            Ref<GameObject> prefab = Object("Effect", nullptr);
            prefab->AddComponent<SpriteRenderer>();
            prefab->AddComponent<SpritePart>();
            prefab->SetActive(false);
            list->m_Entries[i] =
                TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab, i == 7 || i == 8 ? 0 : 4);
        }
        m_Effects = TarnicNew<EffectPool>();
        m_Effects->Create(10, list);
        InGameSystem::GetStatics().effectPool = m_Effects;
    }
    template <class T> void Gun(Ref<GameObject> part, const char* name, int count = 1)
    {
        for (int i = 0; i < count; ++i) {
            Ref<T> b = Object(name, part)->AddComponent<T>();
            b->m_GunPortOffsets = Array<Vector3>::New(1);
            b->m_GunPortOffsets[0] = Vector3(0, 0, -5);
            b->m_GunPortCount = 1;
        }
    }
    BossE::SpriteArray Sprites(Ref<GameObject> parent, const char* name, int count)
    {
        BossE::SpriteArray out = Array<Ref<SpriteRenderer>>::New(count);
        for (int i = 0; i < count; ++i) {
            out[i] = Object(name, parent)->AddComponent<SpriteRenderer>();
            out[i]->set_color(Color(0.2f, 0.4f, 0.6f, 0.8f));
        }
        return out;
    }
    BossE::TransformArray Transforms(Ref<GameObject> parent, const char* name, int count)
    {
        BossE::TransformArray out = Array<Ref<VorlaEngine::Transform>>::New(count);
        for (int i = 0; i < count; ++i)
            out[i] = Object(name, parent)->get_transform();
        return out;
    }
    // Boss E with its nine parts, every behaviour (pairs twice), two fins of four lamps and
    // its scene pieces; forms of the given hit points.
    Ref<BossE> MakeBoss(std::array<int32_t, 3> hitPoints = {4000, 5000, 3000})
    {
        Ref<GameObject> prefab = Object("Boss E", nullptr);
        Ref<BossE> boss = prefab->AddComponent<BossE>();
        Ref<GameObject> body = Object("Body", prefab);
        boss->bodyOffset = body->get_transform();
        static const char* names[9] = {"Core",    "Arm L",  "Arm R",  "Core 1", "Lower L",
                                       "Lower R", "Claw L", "Claw R", "Heart"};
        std::vector<Ref<GameObject>> parts;
        for (int i = 0; i < 9; ++i) {
            Ref<GameObject> part = Part(names[i], body, Vector3(0, 0, 0), 40)->get_gameObject();
            part->AddComponent<SpriteRenderer>();
            parts.push_back(part);
        }
        for (int i = 6; i <= 7; ++i)
            Object("Claw", parts[static_cast<size_t>(i)]);
        Object("Arm Sprite", parts[1])->AddComponent<SpriteRenderer>();
        Object("Arm Sprite", parts[2])->AddComponent<SpriteRenderer>();
        Ref<GameObject> core = parts[0];
        for (int i = 0; i < 12; ++i)
            Object("Body Sprite", core)->AddComponent<SpriteRenderer>();
        Gun<EnemyBehaviour089>(core, "089", 2);
        Gun<EnemyBehaviour088>(core, "088", 2);
        Gun<EnemyBehaviour087>(core, "087");
        Gun<EnemyBehaviour078>(core, "078", 2);
        Gun<EnemyBehaviour077>(core, "077");
        Gun<EnemyBehaviour079>(core, "079");
        Gun<EnemyBehaviour090>(core, "090");
        Gun<EnemyBehaviour091>(core, "091", 2);
        Gun<EnemyBehaviour081>(core, "081");
        Ref<GameObject> core1 = parts[3];
        Gun<EnemyBehaviour084>(core1, "084", 2);
        Gun<EnemyBehaviour083>(core1, "083");
        Gun<EnemyBehaviour092>(core1, "092", 2);
        Gun<EnemyBehaviour093>(core1, "093", 2);
        Gun<EnemyBehaviour080>(core1, "080", 2);
        Gun<EnemyBehaviour070>(core1, "070", 2);
        Gun<EnemyBehaviour071>(core1, "071", 2);
        Gun<EnemyBehaviour072>(core1, "072", 2);
        Gun<EnemyBehaviour074>(core1, "074", 2);
        Gun<EnemyBehaviour073>(core1, "073", 2);
        Gun<EnemyBehaviour075>(core1, "075");
        Gun<EnemyBehaviour076>(parts[8], "076");
        boss->rotorA = Object("Rotor A", body)->get_transform();
        boss->rotorB = Object("Rotor B", body)->get_transform();
        boss->rotorC = Object("Rotor C", body)->get_transform();
        boss->coreSprites = Sprites(body, "Core Sprite", 3);
        boss->spinners = Transforms(body, "Spinner", 2);
        boss->fins = Transforms(body, "Fin", 2);
        for (int f = 0; f < 2; ++f)
            for (int j = 0; j < 4; ++j)
                Object("Lamp", boss->fins[f]->get_gameObject())->AddComponent<SpriteRenderer>();
        boss->shellSprites = Sprites(body, "Shell", 2);
        boss->glowSpritesA = Sprites(body, "Glow A", 2);
        boss->glowSpritesB = Sprites(body, "Glow B", 2);
        boss->eyeSprite = Object("Eye", body)->AddComponent<SpriteRenderer>();
        boss->mainRenderer = Object("Main", body)->AddComponent<SpriteRenderer>();
        boss->tiltTransforms = Transforms(body, "Tilt", 2);
        boss->markerParent = Object("Markers", body)->get_transform();
        boss->markerSprites = Sprites(boss->markerParent->get_gameObject(), "Marker", 2);
        Ref<GameObject> group = Object("Sprite Group", prefab);
        group->AddComponent<BossESprites>();
        Object("Sprite 1", group)->AddComponent<SpriteRenderer>();
        Object("Sprite 2", group)->AddComponent<SpriteRenderer>();
        boss->StageHitPoints = Array<int32_t>::New(3);
        boss->StageScores = Array<int32_t>::New(3);
        for (int i = 0; i < 3; ++i)
            boss->StageHitPoints[i] = hitPoints[static_cast<size_t>(i)];
        boss->TimeLimit = 100000;
        MakeEnemyPool(prefab);
        return SpawnBoss<BossE>();
    }
    // The step on top of the stack (-1: none) and how many entries of step `k` it holds.
    static int32_t Top(const BossE& boss)
    {
        const Game::ActionQueue& q = *boss.stepStack.Get();
        return q.m_Count < 1 ? -1 : Index(boss, q.m_Steps[q.m_Count - 1].Get());
    }
    static int32_t Index(const BossE& boss, const Game::ActionQueue::Step* step)
    {
        for (int32_t i = 0; i < BossE::kStepCount; ++i)
            if (boss.steps[i].Get() == step)
                return i;
        return -2;
    }
    static int32_t Entries(const BossE& boss, int32_t k)
    {
        const Game::ActionQueue& q = *boss.stepStack.Get();
        int32_t n = 0;
        for (int32_t i = 0; i < q.m_Count; ++i)
            n += Index(boss, q.m_Steps[i].Get()) == k;
        return n;
    }
    bool RunUntil(int limit, const std::function<bool()>& done)
    {
        for (int i = 0; i < limit && !done(); ++i)
            Frames(1);
        return done();
    }
    // Frames until step `k` has left the top of the stack after being there.
    int FramesOfStep(BossE& boss, int32_t k, int limit)
    {
        int n = 0;
        while (Top(boss) == k && n < limit) {
            Frames(1);
            ++n;
        }
        return n;
    }
    void DestroyForm(BossE& boss) { boss.ApplyDamage(0, boss.HitPoints, false, 1.0f); }
    Color SkyColour() { return m_Sky->GetColor(VorlaEngine::Shader::PropertyToID(tarnic_string_new(BossE::kSkyTint))); }
    float SkyValue()
    {
        auto* native = static_cast<::Material*>(ManagedObjectGetNativePtr(m_Sky.Get()));
        return native->GetFloat(VorlaEngine::Shader::PropertyToID(tarnic_string_new(BossE::kSkyValue)));
    }
    // A craft for the player manager, alive in slot 0, its state handlers made as its pool's
    // Init would; seen at screen point (x, y), it stands on the field plane as in play.
    void PlaceCraft() { PlacePlayer(0, -300); }
    Ref<Player> PlacePlayer(float x, float y) { return PlaceCraftSeenAt(x, y, true); }

    Ref<EffectPool> m_Effects;
    Ref<StageEnvironment> m_Stage;
    Ref<VorlaEngine::Material> m_Sky;
    std::vector<int32_t> m_Made;
    ::Object* m_PreviousSettings = nullptr;
    bool m_OwnSettings = false;
    std::function<void()> m_Watch;
};

TEST_F(BossEFight, ResetStacksTheEntranceOverTheCycleAndStopRestoresTheSky)
{
    Save()->gameOption = false;
    Ref<BossE> boss = MakeBoss();
    ASSERT_TRUE(boss);
    EXPECT_EQ(2, boss->stepStack->m_Count);
    EXPECT_EQ(BossE::kEntrance, Top(*boss));
    EXPECT_EQ(BossE::kCycle, Index(*boss, boss->stepStack->m_Steps[0].Get()));
    EXPECT_EQ(-1, boss->cycleCount);
    EXPECT_EQ(140.0f, boss->skyValue);
    EXPECT_EQ(0, boss->phase);
    Frames(1);
    EXPECT_NE(0, boss->phase) << "the entrance runs on the first update";
    EXPECT_EQ(BossE::kEntrance, Top(*boss));
    // The five star points: (400, 0, 0) turned about z by 0, 216, 72, 288 and 144 degrees.
    const float angles[5] = {0, 216, 72, 288, 144};
    for (int i = 0; i < 5; ++i) {
        const Vector3 p = BossE::GetStatics().starPoints[i];
        const double a = angles[i] * M_PI / 180.0;
        EXPECT_NEAR(400 * std::cos(a), p.x, 1e-2) << i;
        EXPECT_NEAR(400 * std::sin(a), p.y, 1e-2) << i;
        EXPECT_NEAR(0, p.z, 1e-4) << i;
    }
    // Form 0 leaves the sky value where the reset put it.
    Frames(120);
    EXPECT_EQ(140.0f, boss->skyValue);
    boss->Deactivate();
    Frames(1);
    const Color dark = SkyColour();
    EXPECT_NEAR(0.125f, dark.r, 1e-6);
    EXPECT_NEAR(0.125f, dark.g, 1e-6);
    EXPECT_NEAR(0.125f, dark.b, 1e-6);
    EXPECT_NEAR(1.0f, dark.a, 1e-6);
    EXPECT_EQ(0.0f, SkyValue());
}

// A run that ends during the fight: the scene's objects go (the sprite group among them)
// before the pools return the boss, whose stop then logs nothing.
TEST_F(BossEFight, AStopAfterTheSpriteGroupHasGoneLogsNoError)
{
    Save()->gameOption = false;
    Ref<BossE> boss = MakeBoss();
    ASSERT_TRUE(boss);
    Frames(60);
    ASSERT_TRUE(boss->sprites);
    DestroyObjectImmediate(static_cast<::Object*>(ManagedObjectGetNativePtr(boss->sprites->get_gameObject().Get())));
    LogCapture log;
    boss->Deactivate();
    EXPECT_FALSE(log.Contains("Exception")) << "the stop after the sprite group's end";
    EXPECT_FALSE(boss->IsActive());
}

TEST_F(BossEFight, ALampFadeDuringTheRedShiftAdvancesTheSharedTimerTwiceAFrame)
{
    Save()->gameOption = false;
    Ref<BossE> boss = MakeBoss();
    ASSERT_TRUE(boss);
    Frames(1);
    boss->BeginRedShift();
    boss->lampCount = 0;
    boss->LightNextLamp();
    Frames(1);
    EXPECT_NEAR(2 * kFrame, boss->tintTimer, 1e-5);
    EXPECT_TRUE(boss->lampFading);
    EXPECT_TRUE(boss->redShifting);
    Frames(3);
    EXPECT_FALSE(boss->redShifting) << "the shift ends once the shared timer passes 0.1 s";
    EXPECT_EQ(1, boss->lampCount);
}

TEST_F(BossEFight, DamageBelowEightyPercentTriggersOneLinePerFightAndNoneWithTheSwitchOff)
{
    struct Case
    {
        bool dialogue;
        bool pendingAfterReset;
    };
    for (Case c : {Case{true, true}, Case{false, false}}) {
        SCOPED_TRACE(c.dialogue);
        Save()->gameOption = c.dialogue;
        Ref<BossE> boss = MakeBoss();
        ASSERT_TRUE(boss);
        EXPECT_EQ(c.pendingAfterReset, boss->linePending0);
        boss->ApplyDamage(0, 700, false, 1.0f); // 3300 of 4000: above 80 per cent
        EXPECT_EQ(c.pendingAfterReset, boss->linePending0);
        boss->ApplyDamage(0, 200, false, 1.0f); // 3100: below
        EXPECT_FALSE(boss->linePending0);
        boss->Deactivate();
        Frames(1);
        DestroyPool(m_Enemies);
        m_Enemies = nullptr;
    }
}

TEST_F(BossEFight, FormZeroCyclesClawSweepSpinVolleyCrossFireRotorBurstAndTheStackGrows)
{
    Save()->gameOption = false;
    PlaceCraft();
    Ref<BossE> boss = MakeBoss();
    ASSERT_TRUE(boss);
    std::vector<int32_t> order;
    std::vector<int32_t> stepZeroEntries;
    int32_t volleysAtSpinEnd = -1;
    float targetAtSpinEnd = 0;
    m_Watch = [&] {
        const int32_t top = Top(*boss);
        if (order.empty() || order.back() != top) {
            if (!order.empty() && order.back() == BossE::kSpinVolley) {
                volleysAtSpinEnd = boss->enemyBehaviour079->get_Count();
                targetAtSpinEnd = boss->targetTurnSpeed;
            }
            order.push_back(top);
            stepZeroEntries.push_back(Entries(*boss, BossE::kCycle));
        }
    };
    ASSERT_TRUE(RunUntil(60 * 240, [&] { return order.size() >= 12; })) << order.size();
    const std::vector<int32_t> expected = {1, 0, 2, 3, 4, 5, 0, 2, 3, 4, 5, 0};
    EXPECT_EQ(expected, order);
    // While the first cycle's attacks run two step 0s are below them, during the second three.
    EXPECT_EQ(2, stepZeroEntries[2]);
    EXPECT_EQ(3, stepZeroEntries[7]);
    EXPECT_EQ(1, boss->cycleCount);
    ASSERT_GE(volleysAtSpinEnd, 0);
    EXPECT_EQ(volleysAtSpinEnd % 2 == 0 ? -400.0f : 400.0f, targetAtSpinEnd) << volleysAtSpinEnd;
    EXPECT_TRUE(m_Control->get_ClockRunning());
}

TEST_F(BossEFight, TheRiseLastsItsPhasesAndLightsLampsOnlyWithTheDialogueSwitchOn)
{
    struct Case
    {
        bool dialogue;
        float seconds;
        int32_t lampsLit;
    };
    for (Case c : {Case{true, 2.5f + 1.5f + 9.0f + 0.2f, 4}, Case{false, 2.5f + 1.5f + 4.5f + 0.2f, 0}}) {
        SCOPED_TRACE(c.dialogue);
        Save()->gameOption = c.dialogue;
        PlaceCraft();
        Ref<BossE> boss = MakeBoss();
        ASSERT_TRUE(boss);
        Frames(2);
        int32_t lit = 0;
        std::vector<float> lampTimes;
        float riseTime = 0;
        m_Watch = [&] {
            if (Top(*boss) == BossE::kRise) {
                riseTime += kFrame;
                if (boss->lampFading && boss->tintTimer <= kFrame + 1e-5f) {
                    ++lit;
                    lampTimes.push_back(riseTime);
                }
            }
        };
        DestroyForm(*boss);
        EXPECT_EQ(1, boss->get_Form());
        EXPECT_EQ(BossE::kRise, Top(*boss));
        EXPECT_EQ(1, Entries(*boss, BossE::kCycle));
        EXPECT_EQ(-1, boss->cycleCount);
        const int frames = FramesOfStep(*boss, BossE::kRise, 60 * 30);
        EXPECT_NEAR(c.seconds, frames * kFrame, 2.5f * kFrame);
        EXPECT_EQ(c.lampsLit, lit);
        EXPECT_EQ(4, boss->lampCount);
        if (c.dialogue && lampTimes.size() == 4) {
            // Phase 3 starts 4 s in; the first lamp lights once 2.5 s + 1.3 s of it have run.
            for (int i = 0; i < 4; ++i)
                EXPECT_NEAR(4.0f + 2.5f + 1.3f * (i + 1), lampTimes[static_cast<size_t>(i)], 3 * kFrame) << i;
        }
        // From form 1 on the sky value grows 2 per second.
        const float before = boss->skyValue;
        Frames(60);
        EXPECT_NEAR(before + 2.0f, boss->skyValue, 1e-3);
        EXPECT_NEAR(boss->skyValue, SkyValue(), 1e-3);
        m_Watch = nullptr;
        boss->Deactivate();
        Frames(1);
        DestroyPool(m_Enemies);
        m_Enemies = nullptr;
    }
}

TEST_F(BossEFight, FormOneCyclesChargeTwinLanceArmPullArmSpreadDiveLightingLampsInOrder)
{
    Save()->gameOption = false;
    PlaceCraft();
    Ref<BossE> boss = MakeBoss();
    ASSERT_TRUE(boss);
    Frames(2);
    DestroyForm(*boss);
    FramesOfStep(*boss, BossE::kRise, 60 * 30);
    std::vector<int32_t> order;
    std::vector<int32_t> lampsAtEnd;
    std::vector<std::array<float, 2>> chargeDelays;
    int32_t lastPhase = -1;
    // The charge's 084 pair is begun as its phase 1 ends: noted after that frame, in which
    // their part has counted the frame off their first shot's extra 1/60 s.
    m_Watch = [&] {
        const int32_t top = Top(*boss);
        if (order.empty() || order.back() != top) {
            if (!order.empty())
                lampsAtEnd.push_back(boss->lampCount);
            order.push_back(top);
        }
        if (top == BossE::kCharge) {
            if (lastPhase == 1 && boss->phase == 2)
                chargeDelays.push_back({boss->enemyBehaviour084[0]->m_Timer, boss->enemyBehaviour084[1]->m_Timer});
            lastPhase = boss->phase;
        }
    };
    ASSERT_TRUE(RunUntil(60 * 300, [&] { return order.size() >= 8; })) << order.size();
    // The rise's last frame left the cycle step on top; it has pushed form 1's cycle.
    const std::vector<int32_t> expected = {7, 8, 10, 9, 11, 0, 7, 8};
    EXPECT_EQ(expected, order);
    // Lamps lit after the charge, the twin lance, the arm pull, the arm spread and the dive.
    ASSERT_GE(lampsAtEnd.size(), 5u);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4}), std::vector<int32_t>(lampsAtEnd.begin(), lampsAtEnd.begin() + 5));
    ASSERT_TRUE(RunUntil(60 * 10, [&] { return chargeDelays.size() >= 2; }));
    // cycleCount 0 at the first charge: 1.5 and 1.875; the next charge swaps them.
    EXPECT_NEAR(1.5f, chargeDelays[0][0], 2e-3);
    EXPECT_NEAR(1.875f, chargeDelays[0][1], 2e-3);
    EXPECT_NEAR(1.875f, chargeDelays[1][0], 2e-3);
    EXPECT_NEAR(1.5f, chargeDelays[1][1], 2e-3);
}

TEST_F(BossEFight, FramesOfTheEndingAreCutToTheLimitUnlessPaused)
{
    EXPECT_NEAR(0.033334f, BossE::RealFrameTime(0.05f), 1e-7);
    EXPECT_NEAR(kFrame, BossE::RealFrameTime(kFrame), 1e-7);
    m_Manager->m_Time->SetBaseScale(0.05f);
    EXPECT_NEAR(0.033334f, BossE::RealFrameTime(kFrame), 1e-7) << "a slowed frame is real time again";
    m_Manager->m_Time->SetBaseScale(1.0f);
    Game::GameManager::Pause(false);
    EXPECT_EQ(0.05f, BossE::RealFrameTime(0.05f));
    Game::GameManager::Resume();
}

TEST_F(BossEFight, FormsOfOneHitPointWithTheSwitchOffEndInTheStageClear)
{
    Save()->gameOption = false;
    PlaceCraft();
    Ref<BossE> boss = MakeBoss({1, 1, 1});
    ASSERT_TRUE(boss);
    Frames(2);
    DestroyForm(*boss);
    FramesOfStep(*boss, BossE::kRise, 60 * 30);
    ASSERT_EQ(1, boss->get_Form());
    DestroyForm(*boss);
    ASSERT_EQ(2, boss->get_Form());
    EXPECT_EQ(BossE::kCoreExposed, Top(*boss));
    FramesOfStep(*boss, BossE::kCoreExposed, 60 * 30);
    EXPECT_TRUE(boss->HasFlag(BossE::kOpened));
    EXPECT_FALSE(boss->HasFlag(BossE::kChanging));
    Frames(2);
    EXPECT_EQ(BossE::kLastStand, Top(*boss));
    std::vector<int32_t> phases;
    int frames = 0, lastPhaseFrom = -1, clearedAt = -1;
    m_Watch = [&] {
        ++frames;
        if (Top(*boss) == BossE::kDestruction && (phases.empty() || phases.back() != boss->phase)) {
            phases.push_back(boss->phase);
            if (boss->phase == 7)
                lastPhaseFrom = frames;
        }
        if (clearedAt < 0 && m_Control->state == InGameControl::kCleared)
            clearedAt = frames;
    };
    DestroyForm(*boss);
    EXPECT_EQ(BossE::kDestruction, Top(*boss));
    EXPECT_EQ(1, boss->stepStack->m_Count);
    ASSERT_TRUE(RunUntil(60 * 30, [&] { return m_Control->state == InGameControl::kCleared; }));
    EXPECT_EQ((std::vector<int32_t>{1, 5, 6, 7}), phases) << "phases 2-4 are the dialogue's";
    // The stage clears 5.5 s after the white screen has settled.
    EXPECT_NEAR(5.5f, (clearedAt - lastPhaseFrom) * kFrame, 2 * kFrame);
    EXPECT_FALSE(m_Hud->get_gameObject()->get_activeSelf()) << "the HUD is gone";
    EXPECT_EQ(2, m_Control->backgroundCamera->get_clearFlags());
    EXPECT_FALSE(m_Control->get_PauseAllowed()) << "no pausing in the ending without the dialogue";
    const Color grey = SkyColour();
    EXPECT_NEAR(0.125f, grey.r, 1e-6) << "the boss's stop leaves the dark sky";
    EXPECT_FALSE(boss->IsActive());
    EXPECT_EQ(0, boss->stepStack->m_Count);
}

// The parts' starts (form 0's at the set-up, form 1's at the end of the rise's climb, 10000
// over its home) begin no attack: only the steps do. Started with the parts, the beam and the
// bomb guns fired in the rise from above the view, both guns in the same frame. In the charge
// the two bomb guns' first volleys then come 0.375 s apart.
TEST_F(BossEFight, PartStartsBeginNoAttackAndTheChargesBombGunsFireApart)
{
    Save()->gameOption = false;
    PlaceCraft();
    Ref<BossE> boss = MakeBoss();
    ASSERT_TRUE(boss);
    // Names of the behaviours busy this frame, outside the step given.
    auto busyOutside = [&](int32_t step) {
        std::vector<std::string> busy;
        if (Top(*boss) == step)
            return busy;
        for (int32_t p = 0; p < BossE::kPartCount; ++p) {
            EnemyPart& part = *boss->Parts[p].Get();
            for (int32_t k = 0; k < part.m_BehaviourCount; ++k)
                if (part.m_Behaviours[k]->get_IsBusy())
                    busy.push_back(tarnic_string_to_utf8(
                        dynamic_cast<EnemyBehaviour*>(part.m_Behaviours[k].Get())->get_gameObject()->get_name().Get()));
        }
        return busy;
    };
    Frames(2);
    EXPECT_EQ(std::vector<std::string>{}, busyOutside(-2)) << "after form 0's parts started";
    DestroyForm(*boss);
    std::vector<std::string> inRise;
    std::array<int, 2> firstVolley = {-1, -1};
    int frame = 0;
    m_Watch = [&] {
        ++frame;
        if (Top(*boss) == BossE::kRise)
            for (const std::string& name : busyOutside(-2))
                inRise.push_back(name);
        for (int i = 0; i < 2; ++i)
            if (firstVolley[static_cast<size_t>(i)] < 0 && boss->enemyBehaviour084[i]->m_VolleyCount > 0)
                firstVolley[static_cast<size_t>(i)] = Top(*boss) == BossE::kCharge ? frame : -frame;
    };
    FramesOfStep(*boss, BossE::kRise, 60 * 30);
    EXPECT_EQ(std::vector<std::string>{}, inRise) << "busy in the rise";
    ASSERT_TRUE(RunUntil(60 * 20, [&] { return firstVolley[0] != -1 && firstVolley[1] != -1; }));
    EXPECT_GT(firstVolley[0], 0) << "the first volley in the charge";
    EXPECT_GT(firstVolley[1], 0) << "the first volley in the charge";
    // cycleCount 0: instance 0 waits 1.5 s, instance 1 1.875 s.
    EXPECT_NEAR(0.375f, (firstVolley[1] - firstVolley[0]) * kFrame, 1.5f * kFrame);
    m_Watch = nullptr;
}

// Form 1 fights under the stage root, which the background camera looks down on from 235.5589
// over it (60 degrees of the screen's height, 375:667, the ground 983.8 under it): the beam's
// gun when the beam fires and each bomb gun at its first volley lie inside that view.
TEST_F(BossEFight, TheChargesBeamAndBombGunsFireFromInsideTheView)
{
    Save()->gameOption = false;
    PlaceCraft();
    Ref<VorlaEngine::Transform> root = m_Control->stageRoot;
    ASSERT_TRUE(root);
    root->set_position(Vector3(40, 748.246f, 4500));
    Ref<BossE> boss = MakeBoss();
    ASSERT_TRUE(boss);
    Frames(2);
    DestroyForm(*boss);
    struct Shot
    {
        const char* what;
        bool seen = false;
        Vector3 at;
    };
    std::array<Shot, 3> shots = {Shot{"the beam"}, Shot{"bomb gun 0"}, Shot{"bomb gun 1"}};
    auto note = [&](Shot& shot, bool now, const EnemyBehaviour& gun) {
        if (now && !shot.seen) {
            shot.seen = true;
            shot.at = root->InverseTransformPoint(gun.m_OwnTransform->get_position());
        }
    };
    m_Watch = [&] {
        note(shots[0], boss->enemyBehaviour083->get_IsBusy(), *boss->enemyBehaviour083.Get());
        for (int i = 0; i < 2; ++i)
            note(shots[static_cast<size_t>(i + 1)], boss->enemyBehaviour084[i]->m_VolleyCount > 0,
                 *boss->enemyBehaviour084[i].Get());
    };
    ASSERT_TRUE(RunUntil(60 * 40, [&] { return shots[0].seen && shots[1].seen && shots[2].seen; }));
    m_Watch = nullptr;
    const float tanHalf = std::tan(30 * 3.14159265f / 180);
    const float aspect = 375.0f / 667.0f;
    for (const Shot& shot : shots) {
        const float depth = 235.5589f - shot.at.y;
        EXPECT_GT(depth, 0) << shot.what << ": under the camera";
        EXPECT_LT(depth, 983.8f) << shot.what << ": over the ground";
        const float halfHeight = depth * tanHalf;
        EXPECT_LT(std::fabs(shot.at.x), halfHeight * aspect) << shot.what;
        EXPECT_LT(std::fabs(shot.at.z), halfHeight) << shot.what;
    }
}

} // namespace BossEFightTests
