// The display-pool screens the controller spawns, run by the pool's tick inside the
// controller's frame of the player loop: the game-over display's voice and return to the
// title, the two stage-start banners handing the stage to play, and the boss warning that
// brings the stage's boss in.
#include <gtest/gtest.h>

#include <algorithm>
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
#include "Game/testing/SpriteArtFile.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/graphics/VertexHelper.h"
#include "Scripting/UI/graphics/mesa/tests/UIOnMesa.h"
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

template <class Base> class DisplaysOf : public ControlTests::ControlOf<Base>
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
        ControlTests::ControlOf<Base>::SetUp();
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
        ControlTests::ControlOf<Base>::TearDown();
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

using Displays = DisplaysOf<LoadedLevelTest>;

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

// ---------------------------------------------------------------------------------------
// Stage-start banners

TEST_F(Displays, EachBannerHandsTheStageToPlayOnceAndThenEnds)
{
    struct Case
    {
        const char* what;
        bool intro;
        float frame;  // the frame time; the first frame may be longer
        float first;  // the first frame's time
        float playAt; // when BeginPlay is called
        float endAt;  // when the banner ends
    };
    const std::vector<Case> cases = {
        {"start banner", false, kFrame, kFrame, 1.7f, 1.9f},
        {"intro banner", true, kFrame, kFrame, 1.98f + kFrame, 2.15f},
        // A first frame of 1.8 s runs phases 0-3 (BeginPlay included) in its one update.
        {"start banner, long first frame", false, kFrame, 1.8f, 1.8f, 1.9f},
        {"intro banner, long first frame", true, kFrame, 2.0f, 2.0f, 2.15f},
    };
    for (const Case& c : cases) {
        m_Rows[kBanner] = Entry(c.intro ? IntroBannerPrefab() : StartBannerPrefab(), 1);
        MakePool();
        Save()->stage = 2;
        m_Control->BeginStage();
        ASSERT_EQ(InGameControl::kStageStart, m_Control->state) << c.what;
        Ref<Game::Actor> banner = Active<Game::Actor>(kBanner);
        ASSERT_TRUE(banner) << c.what;
        // Every BeginPlay empties the craft count; the first is answered with a live craft,
        // so that a second one would end in the game-over state.
        bool answered = false;
        float elapsed = 0;
        float playAt = -1;
        float endAt = -1;
        m_Pool->MarkTick();
        for (int frame = 0; endAt < 0 && elapsed < 3; ++frame) {
            const float dt = frame == 0 ? c.first : c.frame;
            elapsed += dt;
            if (m_Control->state == InGameControl::kStageStart)
                m_Control->Update(dt, dt);
            else
                m_Pool->TickAll(dt);
            if (playAt < 0 && m_Control->state == InGameControl::kPlaying)
                playAt = elapsed;
            if (!answered && m_Control->state == InGameControl::kPlaying) {
                m_Players->m_ActiveCount = 1;
                answered = true;
            }
            if (!banner->IsActive())
                endAt = elapsed;
        }
        EXPECT_NEAR(c.playAt, playAt, c.frame + 1e-3f) << c.what;
        EXPECT_NEAR(c.endAt, endAt, c.frame + 1e-3f) << c.what;
        EXPECT_EQ(1, m_Players->m_ActiveCount) << c.what << ": BeginPlay more than once";
        if (!c.intro) {
            // The bars' gradient offsets keep phase 0's last eased value, just below 0 (a
            // first frame past phase 0 sets none).
            Ref<StageStartBanner> start = TarnicCast<StageStartBanner>(banner.Get());
            for (int32_t i = 0; c.first == c.frame && i < start->bars->GetLength(); ++i) {
                const float offset = start->bars[i]->get_horizontalOffset();
                EXPECT_LT(offset, 0.0f) << c.what;
                EXPECT_GT(offset, -0.1f) << c.what;
            }
            EXPECT_EQ(Game::InGame::DirectionTable::GetStatics().names5[1], start->title->get_text()) << c.what;
        }
        m_Players->m_ActiveCount = 0;
    }
}

TEST_F(Displays, TheIntroBannerShowsTheCaptionOfTheLanguageAndSpeaksFromItsSecondShowing)
{
    m_Rows[kBanner] = Entry(IntroBannerPrefab(), 1);
    MakePool();
    Save()->stage = 4;
    int32_t& language = Game::GameManager::GetStatics().SystemLanguage;
    const int32_t savedLanguage = language;
    InGameSystem::GetStatics().introVoiceArmed = false;
    const std::vector<int32_t> stage4 = {113, 151, 186};
    for (int32_t showing = 0; showing < 3; ++showing) {
        language = showing == 1 ? Game::GameManager::kLanguageJapanese : 9;
        gSounds.clear();
        m_Pool->DeactivateAll();
        m_Control->BeginStage();
        Ref<StageIntroBanner> banner = Active<StageIntroBanner>(kBanner);
        ASSERT_TRUE(banner);
        const bool japanese = showing == 1;
        EXPECT_EQ(japanese, banner->captions[StageIntroBanner::kJapaneseCaption]->get_enabled()) << showing;
        EXPECT_EQ(!japanese, banner->captions[StageIntroBanner::kOtherCaption]->get_enabled()) << showing;
        m_Pool->MarkTick();
        m_Pool->TickAll(0.6f); // past the fill: the voice's moment
        const std::vector<Sound> voices = Voices();
        EXPECT_TRUE(InGameSystem::GetStatics().introVoiceArmed);
        if (showing == 0) {
            EXPECT_TRUE(voices.empty());
            continue;
        }
        ASSERT_EQ(1u, voices.size()) << showing;
        EXPECT_NE(stage4.end(), std::find(stage4.begin(), stage4.end(), voices[0].cue)) << showing;
        EXPECT_EQ(StageIntroBanner::kVoiceChannel, voices[0].channel);
    }
    language = savedLanguage;
}

TEST_F(Displays, ABannerImageDrawsItsFillFromTheSideItsOriginNames)
{
    Ref<GameObject> object = UiObject("Fill", nullptr);
    Ref<BannerImage> image = object->AddComponent<BannerImage>();
    Ref<RectTransform> rect = object->GetComponent<RectTransform>();
    rect->set_pivot(VorlaEngine::Vector2(1, 1));
    rect->set_sizeDelta(VorlaEngine::Vector2(100, 40));
    struct Case
    {
        float fill;
        int32_t origin;
        float left, right; // the drawn x range in the rect's space (-100 .. 0)
    };
    const std::vector<Case> cases = {
        {1, 0, -100, 0}, {0.5f, 0, -100, -50}, {0.5f, 1, -50, 0}, {0.25f, 1, -25, 0}, {2, 0, -100, 0},
    };
    Ref<VorlaEngine::UI::VertexHelper> helper = TarnicNew<VorlaEngine::UI::VertexHelper>();
    for (const Case& c : cases) {
        image->set_fillAmount(c.fill);
        image->set_fillOrigin(c.origin);
        image->OnPopulateMesh(helper);
        ASSERT_EQ(4, helper->get_vertexCount()) << c.fill;
        float left = 1e9f, right = -1e9f;
        for (int32_t i = 0; i < 4; ++i) {
            const float x = helper->m_Positions->get_Item(i).x;
            left = std::min(left, x);
            right = std::max(right, x);
        }
        EXPECT_FLOAT_EQ(c.left, left) << c.fill << " from " << c.origin;
        EXPECT_FLOAT_EQ(c.right, right) << c.fill << " from " << c.origin;
    }
    image->set_fillAmount(0);
    image->OnPopulateMesh(helper);
    EXPECT_EQ(0, helper->get_vertexCount());
    VorlaEngine::Object::DestroyImmediate(object);
}

// ---------------------------------------------------------------------------------------
// Boss warning

class Warning : public Displays
{
protected:
    void SetUp() override
    {
        Displays::SetUp();
        m_Rows[kWarning] = Entry(WarningPrefab(), 1);
        MakePool();
        // The enemy pool with the stage 2 boss's row.
        const int32_t bossRow = Game::InGame::DirectionTable::GetStatics().stageTable5[1];
        Ref<Array<Ref<Game::DataAsset::Entry>>> rows = Array<Ref<Game::DataAsset::Entry>>::New(bossRow + 1);
        for (int32_t i = 0; i <= bossRow; ++i)
            rows[i] = Entry(nullptr, 0);
        rows[bossRow] = Entry(Prefab<DisplayTests::BossProbe>(), 2);
        Ref<Game::DataAsset> list = TarnicNew<Game::DataAsset>();
        list->m_Entries = rows;
        m_Enemies = TarnicNew<Game::InGame::EnemyPool>();
        m_Enemies->Create(Game::InGame::EnemyPool::kKind, list);
        InGameSystem::GetStatics().enemyPool = m_Enemies;
        m_BossRow = bossRow;
        Save()->stage = 2;
    }
    Ref<GameObject> Child(const char* name, Ref<GameObject> parent, bool sprite)
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        object->get_transform()->SetParent(parent->get_transform(), false);
        if (sprite)
            object->AddComponent<SpriteRenderer>();
        return object;
    }
    Ref<GameObject> WarningPrefab()
    {
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("Warning"));
        Ref<BossWarning> w = prefab->AddComponent<BossWarning>();
        w->bandUpper = Child("BandUpper", prefab, true)->get_transform();
        w->bandLower = Child("BandLower", prefab, true)->get_transform();
        w->stripUpper = Child("StripUpper", prefab, true)->get_transform();
        w->stripLower = Child("StripLower", prefab, true)->get_transform();
        w->centerSign = Child("Sign", prefab, true)->get_transform();
        w->captionA = Child("CaptionA", prefab, true)->GetComponent<SpriteRenderer>();
        w->captionB = Child("CaptionB", prefab, true)->GetComponent<SpriteRenderer>();
        w->blinkSign = Child("Blink", prefab, true)->GetComponent<SpriteRenderer>();
        Ref<GameObject> root = Child("Pattern", prefab, false);
        for (float y : {60.0f, 30.0f, -30.0f, -60.0f})
            Child("Quad", root, true)->get_transform()->set_localPosition(Vector3(0, y, 0));
        w->root = root->get_transform();
        return prefab;
    }
    Ref<BossWarning> Spawn()
    {
        Ref<Game::Actor> item;
        if (!m_Pool->Spawn(kWarning, item, 0, 0, 0))
            return nullptr;
        return TarnicCast<BossWarning>(item.Get());
    }
    // One frame of the display pool's tick inside the controller's frame.
    void Tick(float dt)
    {
        m_Pool->MarkTick();
        m_Pool->TickAll(dt);
    }

    Ref<Game::InGame::EnemyPool> m_Enemies;
    int32_t m_BossRow = 0;
};

TEST_F(Warning, ItRunsFourPointFourFiveUnpausedSecondsAndBringsInTheStagesBossOnce)
{
    for (bool pauseInBlink : {false, true}) {
        m_Enemies->DeactivateAll();
        gSounds.clear();
        gFades.clear();
        Ref<BossWarning> w = Spawn();
        ASSERT_TRUE(w);
        ASSERT_EQ(1u, gSounds.size());
        EXPECT_EQ(BossWarning::kCue, gSounds[0].cue);
        EXPECT_EQ(BossWarning::kCueChannel, gSounds[0].channel);
        EXPECT_EQ(std::vector<float>{2.0f}, gFades);
        EXPECT_EQ(0, w->captionA->get_color().a);
        float unpaused = 0;
        int frames = 0;
        float blinkBefore = 0;
        float scrollBefore = 0;
        while (w->IsActive() && frames < 600) {
            const bool pause = pauseInBlink && frames == 120;
            if (pause) {
                blinkBefore = w->blinkSign->get_color().a;
                scrollBefore = w->scroll;
                Game::GameManager::Pause(false);
                for (int i = 0; i < 30; ++i)
                    Tick(kFrame);
                EXPECT_EQ(3, w->phase);
                EXPECT_EQ(blinkBefore, w->blinkSign->get_color().a);
                EXPECT_EQ(scrollBefore, w->scroll);
                Game::GameManager::Resume();
            }
            Tick(kFrame);
            unpaused += kFrame;
            ++frames;
        }
        EXPECT_FALSE(w->IsActive()) << pauseInBlink;
        EXPECT_NEAR(4.45f, unpaused, kFrame + 1e-3f) << pauseInBlink;
        ASSERT_EQ(1, m_Enemies->ActiveCountInRow(m_BossRow)) << pauseInBlink;
        Ref<Game::Actor> boss;
        ASSERT_TRUE(m_Enemies->TryFindActive(m_BossRow, boss));
        Ref<DisplayTests::BossProbe> probe = TarnicCast<DisplayTests::BossProbe>(boss.Get());
        EXPECT_EQ(1, probe->m_Ticks);
        EXPECT_EQ(0, probe->m_LastDt);
        EXPECT_EQ(Vector3(8192, -257, 31232), boss->GetPosition());
    }
    // The boss is still active: a second warning brings no second one.
    Ref<BossWarning> again = Spawn();
    ASSERT_TRUE(again);
    Tick(5.0f);
    EXPECT_FALSE(again->IsActive());
    EXPECT_EQ(1, m_Enemies->ActiveCountInRow(m_BossRow));
}

TEST_F(Warning, OneLongUpdateCrossesThePhasesWithEachPhasesEndValues)
{
    Ref<BossWarning> w = Spawn();
    ASSERT_TRUE(w);
    Tick(1.0f);
    EXPECT_EQ(3, w->phase);
    EXPECT_NEAR(0.45f, w->timer, 1e-5f);
    // Phase 0's end: bands and sign 20 wide, band sprites white, scrolling on.
    EXPECT_EQ(20, w->bandUpper->get_localScale().x);
    EXPECT_EQ(20, w->centerSign->get_localScale().x);
    EXPECT_EQ(Color(1, 1, 1, 1), w->upperSprites[0]->get_color());
    EXPECT_EQ(1, w->scrollSpeed);
    // Phase 1's end: bands open at +-89, sign 7.4 high, captions white.
    EXPECT_EQ(89, w->bandUpper->get_localPosition().y);
    EXPECT_EQ(-89, w->bandLower->get_localPosition().y);
    EXPECT_FLOAT_EQ(7.4f, w->centerSign->get_localScale().y);
    EXPECT_EQ(Color(1, 1, 1, 1), w->captionA->get_color());
    // The strips follow the bands.
    EXPECT_EQ(89, w->stripUpper->get_localPosition().y);
    EXPECT_EQ(0, m_Enemies->ActiveCountInRow(m_BossRow));
}

} // namespace

// ---------------------------------------------------------------------------------------
// The intro banner drawn on Mesa

namespace {

// The intro banner as the content builds it (its own overlay canvas: one unit a pixel, the
// origin at the screen's centre), shown by the stage start through the display pool and
// drawn each frame of the player loop on a 1024-pixel square, read back as pixels.
class BannerOnMesa : public DisplaysOf<MesaLoadedLevelTest>
{
protected:
    BannerOnMesa() { m_DisplaySize = kSize; }
    void SetUp() override
    {
        DisplaysOf<MesaLoadedLevelTest>::SetUp();
        // The graphics' shared objects that earlier tests of the program made without this
        // device and its UI shader would draw nothing here.
        ReleaseGraphicStatics();
        // The UI shader, and the copy the composite camera blits the frame's texture with.
        UseBuiltinShaders({"UI/Default", "Hidden/BlitCopy"});
        m_White = UseWhiteUITexture();
    }
    void TearDown() override
    {
        // The banners the pool made, then the prefab: their texts hold the built-in font.
        if (m_Pool) {
            m_Pool->DeactivateAll();
            Ref<Array<Ref<Game::Actor>>> made = m_Pool->GetRowInstances(kBanner);
            for (int32_t i = 0; made && i < made->GetLength(); ++i)
                if (made[i])
                    m_Made.push_back(made[i]->get_gameObject()->GetInstanceID());
        }
        for (int32_t id : m_Made)
            if (::Object* object = ::Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        // The graphics' shared mesh, default material and white texture belong to this test's
        // device and shader.
        ReleaseGraphicStatics();
        // The font, its texture and the shaders read from the built-in resources.
        GameTests::DestroyLoadedFrom(kBuiltinResourcesPath);
        GameTests::DestroyLoadedFrom(m_Folder / "vorla default resources");
        DisplaysOf<MesaLoadedLevelTest>::TearDown();
        if (::Object* white = ::Object::IDToPointer(m_White))
            DestroySingleObject(white);
    }
    void ReleaseGraphicStatics()
    {
        VorlaEngine::UI::StencilMaterialCache::ClearAll();
        Frame(); // the derived materials go at the frame's end
        ReleaseUIGraphicsSharedObjects();
    }
    // A UI element of the banner: anchored at its parent's centre.
    Ref<GameObject> Element(const char* name, Ref<GameObject> parent, VorlaEngine::Vector2 at,
                            VorlaEngine::Vector2 size, VorlaEngine::Vector2 pivot)
    {
        Ref<GameObject> object = UiObject(name, parent);
        Ref<RectTransform> rect = object->GetComponent<RectTransform>();
        rect->set_anchorMin(VorlaEngine::Vector2(0.5f, 0.5f));
        rect->set_anchorMax(VorlaEngine::Vector2(0.5f, 0.5f));
        rect->set_pivot(pivot);
        rect->set_anchoredPosition(at);
        rect->set_sizeDelta(size);
        return object;
    }
    // Rings, the two bands (the lower turned half round) with a fill bar each, two captions.
    Ref<GameObject> ContentBanner()
    {
        using VorlaEngine::Vector2;
        Ref<GameObject> prefab = TarnicNew<GameObject>(tarnic_string_new("StageIntroBanner"));
        prefab->AddComponent<RectTransform>();
        m_Made.push_back(prefab->GetInstanceID());
        static_cast<UI::Canvas*>(
            AddComponent(*static_cast<::GameObject*>(prefab->GetNativeObjectPtr()), UI::Canvas::kClassID))
            ->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
        Ref<StageIntroBanner> banner = prefab->AddComponent<StageIntroBanner>();
        const Vector2 centre(0.5f, 0.5f);
        banner->ringGraphicA =
            Element("Ring A", prefab, Vector2(-250, 0), Vector2(60, 60), centre)->AddComponent<BannerImage>();
        banner->ringGraphicB =
            Element("Ring B", prefab, Vector2(-250, 0), Vector2(44, 44), centre)->AddComponent<BannerImage>();
        banner->fillBars = Array<Ref<BannerImage>>::New(2);
        banner->fillRects = Array<Ref<RectTransform>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            Ref<GameObject> band = TarnicNew<GameObject>(tarnic_string_new(i == 0 ? "Band Upper" : "Band Lower"));
            band->AddComponent<RectTransform>();
            band->get_transform()->SetParent(prefab->get_transform(), false);
            if (i == 1)
                band->get_transform()->set_localRotation(VorlaEngine::Quaternion(0, 0, 1, 0));
            Ref<GameObject> bar = Element("Fill Bar", band, Vector2(425, 42), Vector2(105, 42), Vector2(1, 1));
            banner->fillBars[i] = bar->AddComponent<BannerImage>();
            banner->fillBars[i]->set_color(Color(0.08f, 0.1f, 0.2f, 0.85f));
            banner->fillRects[i] = bar->GetComponent<RectTransform>();
        }
        banner->captions = Array<Ref<VorlaEngine::UI::Graphic>>::New(2);
        for (int32_t i = 0; i < 2; ++i) {
            Ref<VorlaEngine::UI::Text> caption = Element("Caption", prefab, Vector2(0, 0), Vector2(600, 60), centre)
                                                     ->AddComponent<VorlaEngine::UI::Text>();
            caption->Reset(); // the built-in font
            caption->set_fontSize(40);
            caption->set_alignment(VorlaEngine::TextAnchor::MiddleCenter);
            caption->set_text(tarnic_string_new("STAGE START"));
            banner->captions[i] = caption;
        }
        // Stored prefabs are inactive: the pool's copies come alive when spawned.
        prefab->SetActive(false);
        return prefab;
    }
    // A pixel of the canvas (origin at the centre, y up) in the last frame.
    std::vector<int> At(int x, int y)
    {
        const size_t at = static_cast<size_t>(((y + kSize / 2) * kSize + x + kSize / 2) * 4);
        return {m_Pixels[at], m_Pixels[at + 1], m_Pixels[at + 2]};
    }
    // Something is drawn over the frame's ground (a corner the banner never reaches).
    bool Lit(int x, int y)
    {
        const std::vector<int> p = At(x, y);
        const std::vector<int> ground = At(-kSize / 2 + 1, -kSize / 2 + 1);
        return std::abs(p[0] - ground[0]) + std::abs(p[1] - ground[1]) + std::abs(p[2] - ground[2]) > 12;
    }
    // Pixels near white in the caption's middle (the rings lie outside it).
    int Glyphs()
    {
        int n = 0;
        for (int y = -30; y < 30; ++y)
            for (int x = -150; x < 150; ++x) {
                const std::vector<int> p = At(x, y);
                n += p[0] > 240 && p[1] > 240 && p[2] > 240;
            }
        return n;
    }
    // Frames of the player loop until the banner has run that long; the last one read back.
    void RunUntil(Ref<StageIntroBanner> banner, int32_t state, float seconds)
    {
        for (int frame = 0; frame < 120 && (banner->state < state || banner->timer < seconds - 1e-4f); ++frame)
            Frames(1);
        ASSERT_EQ(state, banner->state);
        ASSERT_NEAR(seconds, banner->timer, 0.0167f);
        m_Pixels = m_Mesa.ReadAll(kSize, kSize);
    }

    static constexpr int kSize = 1024;
    std::vector<int32_t> m_Made;
    int32_t m_White = 0;
    std::vector<uint8_t> m_Pixels;
};

TEST_F(BannerOnMesa, TheFillBarsShowHalfTheirFillAtAQuarterSecondAndTheCaptionDrawsFullyAtOne)
{
    m_Rows[kBanner] = Entry(ContentBanner(), 1);
    MakePool();
    int32_t& language = Game::GameManager::GetStatics().SystemLanguage;
    const int32_t savedLanguage = language;
    for (const bool japanese : {true, false}) {
        SCOPED_TRACE(japanese ? "Japanese" : "another language");
        language = japanese ? Game::GameManager::kLanguageJapanese : 9;
        m_Pool->DeactivateAll();
        m_Control->BeginStage();
        ASSERT_EQ(InGameControl::kStageStart, m_Control->state);
        Ref<StageIntroBanner> banner = Active<StageIntroBanner>(kBanner);
        ASSERT_TRUE(banner);

        // 0.25 s: each bar (105 wide at 320-425 from the centre, the lower one turned half
        // round) is filled over the half nearer its outer end; nothing else is shown yet.
        RunUntil(banner, 0, 0.25f);
        ASSERT_NEAR(0.5f, banner->fillBars[0]->get_fillAmount(), 1e-3f);
        for (int side : {1, -1}) {
            EXPECT_TRUE(Lit(side * 400, side * 21)) << side;
            EXPECT_TRUE(Lit(side * 380, side * 21)) << side;
            EXPECT_FALSE(Lit(side * 366, side * 21)) << side;
            EXPECT_FALSE(Lit(side * 330, side * 21)) << side;
        }
        EXPECT_EQ(0, Glyphs());

        // 1.0 s (0.1 s into the band's hold): the caption of the language is drawn white at
        // full alpha, the other one not at all.
        RunUntil(banner, 2, 0.1f);
        const int kJapanese = StageIntroBanner::kJapaneseCaption;
        const int kOther = StageIntroBanner::kOtherCaption;
        for (int i : {kJapanese, kOther})
            EXPECT_EQ(1.0f, banner->captions[i]->get_color().a) << i;
        EXPECT_EQ(japanese, banner->captions[kJapanese]->get_enabled());
        EXPECT_EQ(!japanese, banner->captions[kOther]->get_enabled());
        EXPECT_GT(Glyphs(), 500);
    }
    language = savedLanguage;
}

} // namespace
