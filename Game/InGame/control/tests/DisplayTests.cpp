// The display-pool screens the controller spawns, run by the pool's tick inside the
// controller's frame of the player loop: the game-over display's voice and return to the
// title, the two stage-start banners handing the stage to play, and the boss warning that
// brings the stage's boss in.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Game/InGame/control/tests/ControlFixture.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/hud/BannerImage.h"
#include "Game/InGame/hud/BossWarning.h"
#include "Game/InGame/hud/DisplaySounds.h"
#include "Game/InGame/hud/StageBanners.h"
#include "Game/InGame/panels/GameOverDisplay.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/framework/ui/UIGradient.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace DisplayTests {

// An enemy-pool object that notes its ticks.
class BossProbe final : public Game::Actor
{
    TARNIC_CLASS(BossProbe, Game::Actor)

public:
    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t) override { m_Ticks = 0; }
    void OnDeactivate() override {}
    bool OnUpdate(int32_t, float dt) override
    {
        ++m_Ticks;
        m_LastDt = dt;
        return true;
    }
    int32_t m_Ticks;
    float m_LastDt;
};

} // namespace DisplayTests

TARNIC_DEFINE_CLASS(DisplayTests::BossProbe, "GameTests", "BossProbe", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, DisplayTests::BossProbe, OnInit);
    TARNIC_VIRTUAL_METHOD(b, DisplayTests::BossProbe, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, DisplayTests::BossProbe, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, DisplayTests::BossProbe, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, DisplayTests::BossProbe, OnUpdate);
})

namespace {

using Game::InGame::BannerImage;
using Game::InGame::BossWarning;
using Game::InGame::DisplaySounds;
using Game::InGame::GameOverDisplay;
using Game::InGame::InGameControl;
using Game::InGame::InGameSystem;
using Game::InGame::StageIntroBanner;
using Game::InGame::StageStartBanner;
using VorlaEngine::Color;
using VorlaEngine::GameObject;
using VorlaEngine::RectTransform;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

struct Sound
{
    int32_t cue;
    int32_t channel;
    bool voice;
};
std::vector<Sound> gSounds;
std::vector<float> gFades;

bool RecordCue(int32_t cue, int32_t channel)
{
    gSounds.push_back({cue, channel, false});
    return true;
}
bool RecordVoice(int32_t cue, int32_t channel)
{
    gSounds.push_back({cue, channel, true});
    return true;
}
bool RecordFade(float seconds)
{
    gFades.push_back(seconds);
    return true;
}

constexpr float kFrame = 1.0f / 60;

class Displays : public ControlTests::Control
{
protected:
    enum Row : int32_t
    {
        kWarning = 1,
        kGameOver = 4,
        kBanner = 5,
        kRows = 7,
    };
    void SetUp() override
    {
        Control::SetUp();
        gSounds.clear();
        gFades.clear();
        DisplaySounds::Get() = {&RecordCue, &RecordVoice, &RecordFade};
        m_Rows = Array<Ref<Game::DataAsset::Entry>>::New(kRows);
        for (int32_t i = 0; i < kRows; ++i)
            m_Rows[i] = Entry(nullptr, 0);
        m_Rows[kGameOver] = Entry(Prefab<GameOverDisplay>(), 1);
    }
    void TearDown() override
    {
        DisplaySounds::Reset();
        Control::TearDown();
    }
    static Ref<Game::DataAsset::Entry> Entry(Ref<GameObject> prefab, int32_t count)
    {
        return TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab, count);
    }
    template <typename T> Ref<GameObject> Prefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Display"));
        prefab->AddComponent<T>();
        return prefab;
    }
    // The display pool from the rows set so far, in the hub's slot.
    void MakePool()
    {
        Ref<Game::DataAsset> list = TarnicNew<Game::DataAsset>();
        list->m_Entries = m_Rows;
        m_Pool = TarnicNew<Game::InGame::DisplayPool>();
        m_Pool->Create(InGameSystem::kDisplayKind, list);
        m_Pool->Prewarm(1);
        InGameSystem::GetStatics().displayPool = m_Pool;
    }
    template <typename T> Ref<T> Active(int32_t row)
    {
        Ref<Game::Actor> item;
        if (!m_Pool->TryFindActive(row, item))
            return nullptr;
        return TarnicCast<T>(item.Get());
    }
    std::vector<Sound> Voices()
    {
        std::vector<Sound> out;
        for (const Sound& s : gSounds)
            if (s.voice)
                out.push_back(s);
        return out;
    }
    // A UI object under parent with a rect transform and a canvas renderer.
    static Ref<GameObject> UiObject(const char* name, Ref<GameObject> parent)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        object->AddComponent<RectTransform>();
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        if (parent)
            object->get_transform()->SetParent(parent->get_transform(), false);
        return object;
    }
    Ref<GameObject> StartBannerPrefab()
    {
        Ref<GameObject> prefab = UiObject("StartBanner", nullptr);
        Ref<StageStartBanner> banner = prefab->AddComponent<StageStartBanner>();
        banner->ring = UiObject("Ring", prefab)->AddComponent<BannerImage>();
        banner->title = UiObject("Title", prefab)->AddComponent<VorlaEngine::UI::Text>();
        banner->bars = Array<Ref<Game::UIGradient>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            Ref<GameObject> bar = UiObject("Bar", prefab);
            bar->AddComponent<BannerImage>();
            banner->bars[i] = bar->AddComponent<Game::UIGradient>();
        }
        banner->titleBar = UiObject("TitleBar", prefab);
        banner->titleBar->AddComponent<BannerImage>();
        return prefab;
    }
    Ref<GameObject> IntroBannerPrefab()
    {
        Ref<GameObject> prefab = UiObject("IntroBanner", nullptr);
        Ref<StageIntroBanner> banner = prefab->AddComponent<StageIntroBanner>();
        banner->ringGraphicA = UiObject("Ring A", prefab)->AddComponent<BannerImage>();
        banner->ringGraphicB = UiObject("Ring B", prefab)->AddComponent<BannerImage>();
        banner->captions = Array<Ref<VorlaEngine::UI::Graphic>>::New(2);
        for (int32_t i = 0; i < 2; ++i)
            banner->captions[i] = UiObject("Caption", prefab)->AddComponent<VorlaEngine::UI::Text>();
        banner->fillBars = Array<Ref<BannerImage>>::New(2);
        banner->fillRects = Array<Ref<RectTransform>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            Ref<GameObject> bar = UiObject("Fill", prefab);
            banner->fillBars[i] = bar->AddComponent<BannerImage>();
            banner->fillRects[i] = bar->GetComponent<RectTransform>();
        }
        return prefab;
    }

    Ref<Array<Ref<Game::DataAsset::Entry>>> m_Rows;
    Ref<Game::InGame::DisplayPool> m_Pool;
};

// ---------------------------------------------------------------------------------------
// Game over

TEST_F(Displays, GameOverSpeaksAtOnePointThreeSecondsAndReturnsToTheTitleAtThreePointThree)
{
    MakePool();
    struct Case
    {
        const char* what;
        int32_t mode;
        bool blocked;
        std::vector<int32_t> cues; // empty: no voice
    };
    const std::vector<Case> cases = {
        {"mode 0", 0, false, {162, 163, 164}},
        {"mode 1", 1, false, {124, 125, 126}},
        {"voice blocked", 0, true, {}},
        {"mode 2", 2, false, {}},
    };
    for (const Case& c : cases) {
        gSounds.clear();
        m_Pool->DeactivateAll();
        Save()->playMode[0] = c.mode;
        m_Control->BeginStage();
        m_Control->defeatVoiceBlocked = c.blocked;
        m_Control->GameOver();
        float elapsed = 0;
        float voiceAt = -1;
        float returnAt = -1;
        while (returnAt < 0 && elapsed < 5) {
            Frames(1);
            elapsed += kFrame;
            if (voiceAt < 0 && !Voices().empty())
                voiceAt = elapsed;
            if (m_Control->state != InGameControl::kGameOver)
                returnAt = elapsed;
        }
        EXPECT_EQ(InGameControl::kToTitle, m_Control->state) << c.what;
        EXPECT_NEAR(3.3f, returnAt, kFrame + 1e-3f) << c.what;
        Ref<GameOverDisplay> display = Active<GameOverDisplay>(kGameOver);
        ASSERT_TRUE(display) << c.what;
        EXPECT_TRUE(display->IsFinished()) << c.what;
        const std::vector<Sound> voices = Voices();
        if (c.cues.empty()) {
            EXPECT_TRUE(voices.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(1u, voices.size()) << c.what;
        EXPECT_NE(c.cues.end(), std::find(c.cues.begin(), c.cues.end(), voices[0].cue)) << c.what;
        EXPECT_EQ(GameOverDisplay::kVoiceChannel, voices[0].channel) << c.what;
        EXPECT_NEAR(1.3f, voiceAt, kFrame + 1e-3f) << c.what;
    }
}

TEST_F(Displays, ALongFrameAtTheVoiceAlsoStartsTheWaitForTheReturn)
{
    MakePool();
    Save()->playMode[0] = 0;
    m_Control->BeginStage();
    m_Control->GameOver();
    Ref<GameOverDisplay> display = Active<GameOverDisplay>(kGameOver);
    ASSERT_TRUE(display);
    m_Pool->MarkTick();
    m_Pool->TickAll(1.2f);
    EXPECT_TRUE(Voices().empty());
    m_Pool->TickAll(0.5f);
    EXPECT_EQ(1u, Voices().size());
    EXPECT_EQ(1, display->step);
    EXPECT_NEAR(0.4f, display->timer, 1e-5f);
    m_Pool->TickAll(1.59f);
    EXPECT_EQ(InGameControl::kGameOver, m_Control->state);
    m_Pool->TickAll(0.02f);
    EXPECT_EQ(InGameControl::kToTitle, m_Control->state);
    EXPECT_EQ(1u, Voices().size());
}

} // namespace
