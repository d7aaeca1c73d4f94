// The staff roll's objects as the credits scene holds them (a camera tagged "MainCamera", a
// canvas under the root with the role text, three name rows with letter spacing, the icon,
// four bars, a typewriter and the skip button), under a root tagged as the scene root that
// the root manager's scene loader finds and drives at the fixed step. The confirmation
// window is listed by the resource manager under "UI/Window". Touches come from the shell's
// touch table; the fixture maps shell points to the game's touch units once at set-up. The
// cue sheets are the data builder's, loaded from the streaming assets folder and mixed by the
// null sink; the sound service tells the fixture's log what the screens ask of it.
#pragma once

#include <string>
#include <vector>

#include "Classes/TouchInput.h"
#include "Game/InGame/panels/tests/PanelFixture.h"
#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/testing/SoundRequestLog.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/UIWindow.h"
#include "Game/ui/ending/CreditsData.h"
#include "Game/ui/ending/CreditsScreen.h"
#include "Game/ui/ending/EpilogueData.h"
#include "Game/ui/ending/EpilogueScreen.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Platform/system/ApplicationFolders.h"
#include "Platform/uikit/UITouch.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Tools/data-builder/SoundData.h"

namespace EndingTests {

// A test roll: its role line, whether it has an icon, its kind and how many names it holds.
struct TestRoll
{
    const char* role;
    bool icon;
    int32_t kind;
    int32_t names;
};

class EndingScene : public PanelTests::PanelScene
{
protected:
    using CreditsScreen = Game::UI::CreditsScreen;
    using GameObject = VorlaEngine::GameObject;
    using Vector2 = VorlaEngine::Vector2;
    using Vector3 = VorlaEngine::Vector3;

    void SetUp() override
    {
        // The sound project wakes with the level and reads its files from the streaming assets.
        std::string error;
        ASSERT_TRUE(WriteSoundData(m_SoundFolder.Path(), &error)) << error;
        m_SavedStreamingAssets = GetApplicationFolder(kApplicationFolderStreamingAssets).c_str();
        SetApplicationFolder(kApplicationFolderStreamingAssets, (m_SoundFolder / "Raw").c_str());
        PanelTests::PanelScene::SetUp();
        Game::SoundService::SetRequestObserver(&m_Sounds);
        ResetTouches();
        UseBuiltinShaders({"UI/Default"});
        Ref<GameObject> window = GameTests::MakeWindowObjects().root;
        window->SetActive(false);
        m_Roots.push_back(window->GetInstanceID());
        m_SavedResources = GetManagerPtrFromContext(ManagerContext::kResourceManager);
        m_Resources = static_cast<ResourceManager*>(
            CreateObjectByClassID(ResourceManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Resources->AddResource("ui/window", window->GetInstanceID());
        SetManagerInContext(ManagerContext::kResourceManager, m_Resources);
    }
    void TearDown() override
    {
        for (UITouch* touch : m_Touches)
            touch->Release();
        m_Touches.clear();
        ResetTouches();
        m_Credits = nullptr;
        m_Epilogue = nullptr;
        m_Canvas = nullptr;
        SetManagerInContext(ManagerContext::kResourceManager, m_SavedResources);
        if (m_Resources)
            DestroySingleObject(m_Resources);
        if (::Object* material = UI::Canvas::GetDefaultCanvasMaterial())
            DestroyObjectImmediate(material);
        Game::SoundService::SetRequestObserver(nullptr);
        PanelTests::PanelScene::TearDown();
        SetApplicationFolder(kApplicationFolderStreamingAssets, m_SavedStreamingAssets.c_str());
    }

    Ref<GameObject> UiObject(const char* name, Ref<GameObject> parent, Vector2 position = Vector2(0, 0),
                             Vector2 size = Vector2(100, 40))
    {
        Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
        Ref<VorlaEngine::RectTransform> rect = object->AddComponent<VorlaEngine::RectTransform>();
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        rect->SetParent(parent->get_transform(), false);
        rect->set_anchoredPosition(position);
        rect->set_sizeDelta(size);
        return object;
    }
    Ref<VorlaEngine::UI::Text> TextObject(const char* name)
    {
        return UiObject(name, m_Canvas)->AddComponent<VorlaEngine::UI::Text>();
    }

    Ref<Game::UI::CreditsData> Data(const std::vector<TestRoll>& rolls)
    {
        using Game::UI::CreditLine;
        Ref<Game::UI::CreditsData> data = VorlaEngine::ManagedAsset::CreateInstance<Game::UI::CreditsData>();
        m_Roots.push_back(data->GetInstanceID());
        data->m_Rolls = Array<Ref<Game::UI::Roll>>::New(static_cast<int32_t>(rolls.size()));
        int32_t index = 0;
        for (const TestRoll& given : rolls) {
            Ref<Array<Ref<CreditLine>>> names = Array<Ref<CreditLine>>::New(given.names);
            for (int32_t n = 0; n < given.names; ++n) {
                const std::string name = std::string(given.role) + " name " + std::to_string(n);
                names[n] =
                    TarnicNew<CreditLine>(tarnic_string_new(name.c_str()), tarnic_string_new((name + " en").c_str()),
                                          0.5f, 0.75f, 1.0f, 1.0f, static_cast<float>(n));
            }
            Ref<VorlaEngine::Sprite> icon =
                given.icon ? SolidSprite(VorlaEngine::Color32(255, 0, 0, 255), 8, 8) : nullptr;
            data->m_Rolls[index++] = TarnicNew<Game::UI::Roll>(tarnic_string_new(given.role), icon, given.kind, names);
        }
        return data;
    }

    // The credits scene entered from `previousScene`; `skip` is the skip button's centre in
    // touch units.
    void Build(Ref<Game::UI::CreditsData> data, int previousScene = 0, Vector2 skip = Vector2(200, -450))
    {
        m_Manager->m_Scenes->m_PreviousSceneIndex = previousScene;
        Ref<GameObject> camera = NewObject("Credits Camera");
        camera->AddComponent<VorlaEngine::Camera>();
        camera->set_tag(tarnic_string_new(CreditsScreen::kCameraTag));
        Ref<GameObject> root = NewObject("Credits Root");
        root->set_tag(tarnic_string_new(Game::SceneLoader::kSceneRootTag));
        m_Canvas = TarnicNew<GameObject>(tarnic_string_new("Credits Canvas"));
        m_Canvas->AddComponent<VorlaEngine::RectTransform>();
        m_Canvas->AddComponent<VorlaEngine::Canvas>();
        m_Canvas->get_transform()->SetParent(root->get_transform(), false);
        m_Credits = AddScript<CreditsScreen>(root);
        CreditsScreen& c = *m_Credits;
        c.m_CreditsJapanese = data;
        c.m_CreditsEnglish = data;
        c.m_RoleText = TextObject("Role");
        c.m_NameTexts = Array<Ref<VorlaEngine::UI::Text>>::New(CreditsScreen::kRows);
        c.m_EnglishNameTexts = Array<Ref<VorlaEngine::UI::Text>>::New(CreditsScreen::kRows);
        for (int32_t r = 0; r < CreditsScreen::kRows; ++r) {
            c.m_NameTexts[r] = TextObject("Name");
            AddScript<Game::TextLetterSpacing>(c.m_NameTexts[r]->get_gameObject());
            c.m_EnglishNameTexts[r] = TextObject("English Name");
        }
        c.m_Icon = UiObject("Icon", m_Canvas)->AddComponent<VorlaEngine::UI::Image>();
        c.m_Bars = Array<Ref<VorlaEngine::RectTransform>>::New(4);
        for (int32_t i = 0; i < 4; ++i) {
            Ref<GameObject> bar = UiObject("Bar", m_Canvas, Vector2(0, 0), Vector2(400.0f + 20 * i, 3));
            bar->AddComponent<VorlaEngine::UI::Image>();
            c.m_Bars[i] = bar->GetComponent<VorlaEngine::RectTransform>();
        }
        Ref<GameObject> typewriter = UiObject("Typewriter", m_Canvas);
        typewriter->AddComponent<VorlaEngine::UI::Text>();
        AddScript<Game::TypewriterText>(typewriter);
        c.m_SkipButton =
            UiObject("Skip", m_Canvas, skip, Vector2(kSkipSize, kSkipSize))->GetComponent<VorlaEngine::RectTransform>();
        // The scene loader finds the root in the first frame: the touches are mapped after.
        MapTouches();
    }

    // The epilogue scene: a page parent with `pages` page objects 580 apart, each with
    // `parts` images, the text box typewriter and the skip button.
    void BuildEpilogue(Ref<Game::UI::EpilogueData> data, int32_t pages, int32_t parts = 2,
                       Vector2 skip = Vector2(200, -450))
    {
        Ref<GameObject> camera = NewObject("Epilogue Camera");
        camera->AddComponent<VorlaEngine::Camera>();
        camera->set_tag(tarnic_string_new(Game::UI::EpilogueScreen::kCameraTag));
        Ref<GameObject> root = NewObject("Epilogue Root");
        root->set_tag(tarnic_string_new(Game::SceneLoader::kSceneRootTag));
        m_Canvas = TarnicNew<GameObject>(tarnic_string_new("Epilogue Canvas"));
        m_Canvas->AddComponent<VorlaEngine::RectTransform>();
        m_Canvas->AddComponent<VorlaEngine::Canvas>();
        m_Canvas->get_transform()->SetParent(root->get_transform(), false);
        m_Epilogue = AddScript<Game::UI::EpilogueScreen>(root);
        Game::UI::EpilogueScreen& e = *m_Epilogue;
        e.m_EpilogueJapanese = data;
        e.m_EpilogueEnglish = data;
        Ref<GameObject> parent = UiObject("Page Parent", m_Canvas);
        e.m_PageParent = parent->get_transform();
        e.m_PageObjects = Array<Ref<GameObject>>::New(pages);
        for (int32_t p = 0; p < pages; ++p) {
            Ref<GameObject> page = UiObject("Page", parent, Vector2(580.0f * p, 0), Vector2(580, 580));
            for (int32_t k = 0; k < parts; ++k)
                UiObject("Part", page, Vector2(10.0f * k, 20.0f * k), Vector2(100, 100))
                    ->AddComponent<VorlaEngine::UI::Image>();
            e.m_PageObjects[p] = page;
        }
        Ref<GameObject> box = UiObject("Text Box", m_Canvas, Vector2(0, -300), Vector2(560, 200));
        box->AddComponent<VorlaEngine::UI::Text>();
        AddScript<Game::TypewriterText>(box);
        AddScript<Game::TextLetterSpacing>(box);
        e.m_SkipButton =
            UiObject("Skip", m_Canvas, skip, Vector2(kSkipSize, kSkipSize))->GetComponent<VorlaEngine::RectTransform>();
        MapTouches();
    }

    // One frame at the fixed step, the shell's touches published first.
    void Step()
    {
        ShellUpdateTouches();
        Frame(1.0 / 60);
    }
    bool StepUntil(int32_t state, int limit = 400)
    {
        for (int i = 0; i < limit && m_Credits->GetState() != state; ++i)
            Step();
        return m_Credits->GetState() == state;
    }
    bool StepUntilPage(int32_t pageState, int limit = 2000)
    {
        for (int i = 0; i < limit && m_Credits->GetPageState() != pageState; ++i)
            Step();
        return m_Credits->GetPageState() == pageState;
    }
    // Frames the page stays in its current page state.
    int FramesInPage()
    {
        const int32_t state = m_Credits->GetPageState();
        int frames = 0;
        while (m_Credits->GetPageState() == state && frames < 2000) {
            Step();
            ++frames;
        }
        return frames;
    }

    Ref<GameTests::TestFader> Fader(int32_t index)
    {
        return dynamic_cast<GameTests::TestFader*>(m_Manager->m_States->m_States[index].Get());
    }

    // The shell point at touch units (x, y), by the mapping found at set-up.
    CGPoint PointAt(Vector2 at) { return {(at.x - m_Offset.x) / m_Scale.x, (at.y - m_Offset.y) / m_Scale.y}; }
    void Finger(int phase, Vector2 at)
    {
        if (m_Touches.empty()) {
            m_Touches.push_back(UITouch::Create());
            m_Touches.back()->previousLocation = PointAt(at);
        }
        UITouch* touch = m_Touches.back();
        touch->previousLocation = touch->location;
        touch->location = PointAt(at);
        touch->phase = phase;
        touch->timestamp += 0.01;
        ShellProcessTouches({touch}, {touch});
        // The ended touch is still published in the next frame; the frame after has none.
        if (phase == 3) {
            Step();
            Step();
            touch->Release();
            m_Touches.clear();
        }
    }

    // A finger down for a frame, then lifted.
    void Tap(Vector2 at)
    {
        Finger(0, at);
        Step();
        Finger(3, at);
    }

    // Voice and effect requests (the music left out), in order.
    std::vector<GameTests::SoundRequestLog::Entry> Sounds() const
    {
        std::vector<GameTests::SoundRequestLog::Entry> found;
        for (const GameTests::SoundRequestLog::Entry& e : m_Sounds.entries)
            if (e.what != Game::SoundRequestObserver::kMusic && e.what != Game::SoundRequestObserver::kMusicFadeOut)
                found.push_back(e);
        return found;
    }
    // Whether the kit plays a voice on the channel (-1: any), past the log's answer; the null
    // sink mixes `seconds` first, so that stopped voices end their release.
    bool KitPlaysVoice(int32_t channel, float seconds = 0)
    {
        std::vector<float> block(2 * 480);
        for (int i = 0; i < static_cast<int>(seconds * 100); ++i)
            CueAudioNullSink_Read(block.data(), 480);
        Game::SoundService::SetRequestObserver(nullptr);
        const bool playing = GameManager::IsVoicePlaying(channel);
        Game::SoundService::SetRequestObserver(&m_Sounds);
        return playing;
    }

    static constexpr float kSkipSize = 80.0f;

    Ref<CreditsScreen> m_Credits;
    Ref<Game::UI::EpilogueScreen> m_Epilogue;
    Ref<GameObject> m_Canvas;
    std::vector<UITouch*> m_Touches;
    ResourceManager* m_Resources = nullptr;
    ::Object* m_SavedResources = nullptr;
    TempFolder m_SoundFolder;
    std::string m_SavedStreamingAssets;
    GameTests::SoundRequestLog m_Sounds;

private:
    // Two fingers at two shell points give the scale and offset of each axis.
    void MapTouches()
    {
        const CGPoint points[2] = {{100, 200}, {300, 500}};
        Vector3 seen[2];
        for (int i = 0; i < 2; ++i) {
            UITouch* touch = UITouch::Create();
            touch->location = touch->previousLocation = points[i];
            touch->phase = 0;
            touch->timestamp = 0.01;
            ShellProcessTouches({touch}, {touch});
            Step();
            seen[i] = m_Manager->m_TouchPosition;
            touch->phase = 3;
            ShellProcessTouches({touch}, {touch});
            Step();
            Step();
            touch->Release();
        }
        m_Scale = Vector2((seen[1].x - seen[0].x) / 200.0f, (seen[1].y - seen[0].y) / 300.0f);
        m_Offset = Vector2(seen[0].x - m_Scale.x * 100.0f, seen[0].y - m_Scale.y * 200.0f);
    }
    Vector2 m_Scale;
    Vector2 m_Offset;
};

} // namespace EndingTests
