// The dialogue player on stage 1 over the real sound service, its voices mixed into the audio
// kit's null sink, with the HUD's portrait window on live scene objects. Each frame runs as
// the game runs it: the HUD's window, the in-game control's play update, the sound service,
// then the frame's audio read from the sink.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/dialogue/PortraitAnimator.h"
#include "Game/InGame/dialogue/tests/DialogueScriptFile.h"
#include "Game/InGame/dialogue/tests/PresentationFixture.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/effects/EffectProperties.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sound/SoundCueData.h"
#include "Game/framework/sound/SoundService.h"
#include "Platform/cueaudio/CueAudio.h"
#include "Platform/cueaudio/CueAudioFiles.h"
#include "Platform/system/ApplicationFolders.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Runtime/shaders/materials/Material.h"
#include "Scripting/CueAudio/CueAudioPlugin.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Tools/data-builder/SoundData.h"

namespace {

using Game::FrameworkServices;
using Game::SoundService;
using Game::InGame::DialogueLine;
using Game::InGame::DialoguePlayer;
using Game::InGame::DialogueScript;
using Game::InGame::DialogueSection;
using Game::InGame::InGameSystem;
using Game::InGame::PortraitAnimator;
using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

// Cues of the stage-1 voice sheet written for the tests: a 0.3 s tone, and a looped one.
const int32_t kShortVoice = 0;
const int32_t kLoopedVoice = 1;
const int32_t kStage1Sheet = 2;
const float kFrame = 0.01f;

CueAudioCueRecord Cue(int32_t id, bool loop)
{
    CueAudioCueRecord cue;
    cue.id = id;
    cue.name = "voice" + std::to_string(id);
    cue.waveIndex = static_cast<uint32_t>(id);
    cue.loop = loop;
    cue.releaseMs = 10;
    return cue;
}

DialogueLine Line(int32_t cue, int32_t portrait, bool timed = false, float duration = 0)
{
    return DialogueLine{cue, portrait, false, 1, 0.1f, 0.1f, timed, duration};
}

class Dialogue : public PresentationTest
{
protected:
    void SetUp() override
    {
        PresentationTest::SetUp();
        m_Raw = std::filesystem::path(m_Sound.Path()) / "Raw";
        std::string error;
        ASSERT_TRUE(WriteSoundData(m_Sound.Path(), &error)) << error;
        const Game::SoundCueData::Sheet& sheet = Game::SoundCueData::kSheets[kStage1Sheet];
        ASSERT_TRUE(CueAudioWriteFile((m_Raw / sheet.acbFile).string(),
                                      CueAudioWriteSheet({Cue(kShortVoice, false), Cue(kLoopedVoice, true)})));
        ASSERT_TRUE(CueAudioWriteFile((m_Raw / sheet.awbFile).string(),
                                      CueAudioWriteWaveBank({CueAudioMakeTone(48000, 480.0f, 0.5f, 0.3f, false),
                                                             CueAudioMakeTone(48000, 480.0f, 0.5f, 0.1f, true)})));
        m_SavedStreamingAssets = GetApplicationFolder(kApplicationFolderStreamingAssets).c_str();
        SetApplicationFolder(kApplicationFolderStreamingAssets, m_Raw.c_str());
        LoadedLevelOptions options;
        options.fill = [](ScriptingObjectPtr instance, int) {
            static_cast<CueAudio::CueAudioProject*>(instance)->acfFile =
                tarnic_string_new(Game::SoundCueData::kAcfFile);
        };
        LoadLevel({CueAudio::CueAudioProject::StaticClass()}, true, options);
        ASSERT_TRUE(CueAudio::CueAudioPlugin::get_instance());
        m_Service = TarnicNew<SoundService>();
        m_Service->Init(8, 8, 3);

        m_Save = TarnicNew<Game::SaveData>();
        FrameworkServices::GetStatics().sound = m_Service;
        FrameworkServices::GetStatics().saveData = m_Save;
        m_Control = TarnicNew<Game::InGame::InGameControl>();
        m_Environment = TarnicNew<Game::InGame::StageEnvironment>();
        Ref<Game::InGame::InGameHud> hud = TarnicNew<Game::InGame::InGameHud>();
        InGameSystem::GetStatics().control = m_Control;
        InGameSystem::GetStatics().stageEnvironment = m_Environment;
        InGameSystem::GetStatics().hud = hud;
        hud->m_Portrait = m_Portrait = MakePortrait();
        m_Portrait->Init();
        m_Player = TarnicNew<DialoguePlayer>();
        InGameSystem::GetStatics().dialogue = m_Player;
    }
    void TearDown() override
    {
        InGameSystem::GetStatics() = InGameSystem::Statics();
        FrameworkServices::GetStatics() = FrameworkServices::Statics();
        m_Player = nullptr;
        m_Portrait = nullptr;
        if (m_Service)
            m_Service->Finalize();
        m_Service = nullptr;
        DestroyLevelManagers();
        PresentationTest::TearDown();
        if (m_Shader != nullptr)
            DestroySingleObject(m_Shader);
        SetApplicationFolder(kApplicationFolderStreamingAssets, m_SavedStreamingAssets.c_str());
    }

    // The window: portrait, two frame parts, two plates, and a bars root with four bars.
    Ref<PortraitAnimator> MakePortrait()
    {
        Ref<PortraitAnimator> portrait = Script<PortraitAnimator>();
        Ref<VorlaEngine::Transform> root = portrait->get_transform();
        auto renderer = [&](const char* name) { return NewObject(name, root)->AddComponent<SpriteRenderer>(); };
        portrait->m_WindowRenderer = renderer("Window");
        m_Shader = NewShader();
        m_Material = TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(m_Shader)));
        m_Roots.push_back(m_Material->GetInstanceID());
        portrait->m_WindowRenderer->set_sharedMaterial(m_Material);
        portrait->m_FrameParts = Array<Ref<SpriteRenderer>>::New(2);
        portrait->m_FrameParts[0] = renderer("FrameTop");
        portrait->m_FrameParts[1] = renderer("FrameBottom");
        portrait->m_PlateA = renderer("PlateA");
        portrait->m_PlateB = renderer("PlateB");
        portrait->m_SortingOrderFront = 5;
        portrait->m_SortingOrderBack = -5;
        portrait->m_Portraits = Array<Ref<VorlaEngine::Sprite>>::New(PortraitAnimator::kPlateCount);
        for (int32_t i = 0; i < PortraitAnimator::kPlateCount; ++i)
            portrait->m_Portraits[i] = SolidSprite(Color32(static_cast<uint8_t>(i * 10), 0, 0, 255), 1, 1);
        portrait->m_BarsRoot = NewObject("Bars", root)->get_transform();
        for (int i = 0; i < 4; ++i)
            NewObject("Bar", portrait->m_BarsRoot);
        return portrait;
    }

    Ref<DialogueSection> Section(int32_t group, int32_t kind, float delay, float position,
                                 std::initializer_list<DialogueLine> lines)
    {
        Ref<DialogueSection> section = TarnicNew<DialogueSection>();
        section->m_Group = group;
        section->m_Kind = kind;
        section->m_Delay = delay;
        section->m_Position = position;
        section->m_Lines = Array<DialogueLine>::New(static_cast<int32_t>(lines.size()));
        int32_t i = 0;
        for (const DialogueLine& line : lines)
            section->m_Lines[i++] = line;
        return section;
    }

    // The script stored as an asset and read back; the read objects go with the test.
    Ref<DialogueScript> StoreAndRead(Ref<DialogueScript> script)
    {
        const std::string path = m_Folder / std::string("dialogue.assets");
        EXPECT_TRUE(DialogueTests::WriteDialogueScriptFile(path, script->m_Sections, script->m_Intro));
        Ref<DialogueScript> read = DialogueTests::ReadDialogueScriptFile(path);
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(path.c_str(), ids);
        m_Roots.insert(m_Roots.end(), ids.begin(), ids.end());
        return read;
    }

    // The stage-1 script of play mode 0, initialised and loaded.
    void LoadScript(std::initializer_list<Ref<DialogueSection>> sections, bool stored = false)
    {
        Ref<DialogueScript> script = TarnicCast<DialogueScript>(
            VorlaEngine::ManagedAsset::CreateInstanceFromType(
                static_cast<System::Type*>(ManagedClassGetSystemType(DialogueScript::StaticClass())))
                .Get());
        m_Roots.push_back(script->GetInstanceID());
        script->m_Sections = Array<Ref<DialogueSection>>::New(static_cast<int32_t>(sections.size()));
        int32_t i = 0;
        for (const Ref<DialogueSection>& section : sections)
            script->m_Sections[i++] = section;
        script->m_Intro = Section(0, 0, 0, 0, {Line(kShortVoice, 0)});
        if (stored) {
            script = StoreAndRead(script);
            ASSERT_TRUE(script);
        }
        Ref<Array<Ref<DialogueScript>>> mode0 = Array<Ref<DialogueScript>>::New(5);
        mode0[0] = script;
        m_Player->Init(mode0, Array<Ref<DialogueScript>>::New(5));
        m_Player->Load();
    }

    // One frame as the game runs it.
    void Step(float dt = kFrame)
    {
        m_Portrait->Update(dt);
        Game::InGame::InGameSystem::UpdateWorld(dt, dt);
        m_Service->Update(dt);
        const size_t frames = static_cast<size_t>(dt * 48000);
        std::vector<float> block(2 * frames);
        CueAudioNullSink_Read(block.data(), frames);
    }

    std::string Keywords() { return static_cast<::Material*>(m_Material->m_NativeObject)->GetShaderKeywords().c_str(); }
    float Highlight()
    {
        return static_cast<::Material*>(m_Material->m_NativeObject)->GetFloat(m_Portrait->m_HighlightPropertyId);
    }

    TempFolder m_Sound;
    std::filesystem::path m_Raw;
    std::string m_SavedStreamingAssets;
    Ref<SoundService> m_Service;
    Ref<Game::SaveData> m_Save;
    Ref<Game::InGame::InGameControl> m_Control;
    Ref<Game::InGame::StageEnvironment> m_Environment;
    Ref<PortraitAnimator> m_Portrait;
    Ref<DialoguePlayer> m_Player;
    Ref<VorlaEngine::Material> m_Material;
    ::Shader* m_Shader = nullptr;
};

} // namespace

TEST_F(Dialogue, SwitchOffLoadsTheVoicesAndPlaysNothing)
{
    m_Save->gameOption = false;
    LoadScript({Section(0, 0, 0, 0, {Line(kShortVoice, 0)})});
    EXPECT_TRUE(m_Service->IsCueSheetLoaded(kStage1Sheet));
    EXPECT_FALSE(m_Player->m_Loaded);
    m_Environment->scrolledDistance = 100;
    m_Player->TriggerNextSection();
    m_Player->PlayIntro();
    for (int i = 0; i < 50; ++i)
        Step();
    EXPECT_FALSE(m_Player->IsRunning());
    EXPECT_EQ(PortraitAnimator::kClosed, m_Portrait->m_State);
    EXPECT_FALSE(m_Service->IsVoicePlaying(-1));

    // The closed window's bars: a still random pattern without dialogue, flat with it.
    m_Portrait->Reset();
    for (int32_t i = 1; i < m_Portrait->m_BarTransforms->GetLength(); ++i)
        EXPECT_GT(m_Portrait->m_BarTransforms[i]->get_localScale().y, 0.0f) << i;
    EXPECT_EQ(0.49f, m_Portrait->m_BarTransforms[1]->get_localScale().x);
    m_Save->gameOption = true;
    m_Portrait->Reset();
    for (int32_t i = 1; i < m_Portrait->m_BarTransforms->GetLength(); ++i)
        EXPECT_EQ(0.0f, m_Portrait->m_BarTransforms[i]->get_localScale().y) << i;

    m_Player->Shutdown();
    EXPECT_FALSE(m_Service->IsCueSheetLoaded(kStage1Sheet));
}

TEST_F(Dialogue, LinesWaitForTheirVoiceOrStopItAfterTheirTime)
{
    struct Case
    {
        const char* name;
        DialogueLine line;
        float voiceTime; // how long the line stays in its voice state
    };
    const Case cases[] = {
        {"an untimed line waits for its voice to end", Line(kShortVoice, 2), 0.3f},
        {"a timed line stops its looped voice", Line(kLoopedVoice, 2, true, 0.5f), 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoadScript({Section(0, 0, 0.05f, 10, {c.line})});
        ASSERT_TRUE(m_Player->m_Loaded);
        m_Environment->scrolledDistance = 5;
        Step();
        EXPECT_FALSE(m_Player->IsRunning()) << "not there yet";
        m_Environment->scrolledDistance = 10;
        std::vector<int32_t> states;
        float inVoice = 0;
        std::vector<bool> playing; // at the start of each frame in the voice state
        for (int i = 0; i < 200 && (states.empty() || m_Player->m_State != 0 || i < 10); ++i) {
            if (m_Player->m_State == DialoguePlayer::kVoice) {
                playing.push_back(m_Service->IsVoicePlaying(1));
                EXPECT_EQ(1, m_Player->GetRemainingLines());
            }
            Step();
            if (states.empty() || states.back() != m_Player->m_State)
                states.push_back(m_Player->m_State);
            if (m_Player->m_State == DialoguePlayer::kVoice)
                inVoice += kFrame;
        }
        EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 0}), states);
        EXPECT_NEAR(c.voiceTime, inVoice, 0.035f);
        ASSERT_GE(playing.size(), 2u);
        EXPECT_TRUE(playing.front());
        // The looped voice is still on when its time runs out; the short one has ended.
        EXPECT_EQ(c.line.timed, playing.back());
        EXPECT_FALSE(m_Service->IsVoicePlaying(-1));
        EXPECT_EQ(PortraitAnimator::kClosingUp, m_Portrait->m_State) << "closing after the last line";
        EXPECT_EQ(1, m_Player->m_NextSection);
        m_Player->Shutdown();
    }
}

TEST_F(Dialogue, TriggeredSectionsAndTriggersPastTheEnd)
{
    LoadScript({Section(0, 0, 0, 10, {Line(kShortVoice, 0)}), Section(1, DialogueSection::kTriggered, 0, 20, {})});
    m_Environment->scrolledDistance = 100;
    Step();
    EXPECT_EQ(0, m_Player->m_Section->m_Group);
    EXPECT_EQ(1, m_Player->m_NextSection) << "the triggered section is passed over";
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_EQ(0, m_Player->m_Section->m_Group) << "never started by progress";
    EXPECT_EQ(1, m_Player->m_NextSection);
    EXPECT_FALSE(m_Player->IsRunning());

    m_Player->TriggerNextSection();
    EXPECT_EQ(1, m_Player->m_Section->m_Group);
    EXPECT_TRUE(m_Player->m_Pending);
    EXPECT_EQ(2, m_Player->m_NextSection);
    Step();
    EXPECT_FALSE(m_Player->IsRunning()) << "a section without lines ends at once";

    // Past the last section a trigger changes nothing.
    Ref<DialogueSection> current = m_Player->m_Section;
    m_Player->TriggerNextSection();
    EXPECT_EQ(current.Get(), m_Player->m_Section.Get());
    EXPECT_EQ(2, m_Player->m_NextSection);
    EXPECT_FALSE(m_Player->m_Pending);
    EXPECT_EQ(0, m_Player->GetRemainingLines());
}

TEST_F(Dialogue, TwoSectionsOfOneGroupDueTogetherReplaceOrSkipAtEvenOdds)
{
    LoadScript({Section(7, 0, 0.5f, 10, {Line(kShortVoice, 0)}), Section(7, 0, 0.25f, 10, {Line(kShortVoice, 0)})});
    m_Environment->scrolledDistance = 10;
    int replaced = 0;
    int skipped = 0;
    for (int32_t seed = 0; seed < 200; ++seed) {
        VorlaEngine::Random::InitState(seed);
        m_Player->Restart();
        m_Player->Update(0, 0);
        ASSERT_EQ(2, m_Player->m_NextSection);
        ASSERT_TRUE(m_Player->m_Pending);
        (m_Player->m_Section->m_Delay == 0.25f ? replaced : skipped) += 1;
    }
    EXPECT_GT(replaced, 0);
    EXPECT_GT(skipped, 0);
    EXPECT_EQ(200, replaced + skipped);
}

TEST_F(Dialogue, PortraitWindowOpensTintsHighlightsAndCloses)
{
    const PortraitAnimator::Statics& s = PortraitAnimator::GetStatics();
    EXPECT_NE(std::string::npos, Keywords().find(PortraitAnimator::kKeywordA));

    // Opening from closed: folded parts, then across, then down; visible once open.
    m_Portrait->Show(2, true, false);
    EXPECT_EQ(PortraitAnimator::kOpeningAcross, m_Portrait->m_State);
    EXPECT_TRUE(m_Portrait->m_FrameParts[0]->get_enabled());
    EXPECT_NEAR(0.04f, m_Portrait->m_PartTransforms[1]->get_localScale().y, 1e-6f);
    EXPECT_EQ(0.0f, m_Portrait->m_FrameParts[1]->get_color().a);
    EXPECT_EQ(m_Portrait->m_Portraits[2].Get(), m_Portrait->m_WindowRenderer->get_sprite().Get());
    EXPECT_TRUE(m_Portrait->m_PlateA->get_enabled());
    EXPECT_FALSE(m_Portrait->m_PlateB->get_enabled());
    EXPECT_EQ(s.plateColours[2], m_Portrait->m_PlateA->get_color());
    EXPECT_FALSE(m_Portrait->IsWindowVisible());
    EXPECT_FALSE(InGameSystem::GetStatics().hud->IsPanelShown());
    m_Portrait->Update(0.07f);
    EXPECT_EQ(PortraitAnimator::kOpeningDown, m_Portrait->m_State);
    m_Portrait->Update(0.11f);
    EXPECT_EQ(PortraitAnimator::kOpen, m_Portrait->m_State);
    EXPECT_TRUE(InGameSystem::GetStatics().hud->IsPortraitVisible());
    EXPECT_TRUE(InGameSystem::GetStatics().hud->IsPanelShown());
    EXPECT_EQ(Vector3(1, 1, 1), m_Portrait->m_PartTransforms[0]->get_localScale());

    // Tint and highlight by portrait index; index 1 keeps portrait and plate.
    struct Case
    {
        int32_t index;
        bool plateA;
        bool highlight;
        Color tint;
        float value;
    };
    const Case cases[] = {
        {1, false, true, s.ordinaryTint, 1.3f * 0.15f},    {1, true, false, Color(1, 1, 1, 1), 0},
        {0, false, true, Color(1, 1, 1, 1), 1.3f * 0.25f}, {16, false, false, Color(1, 1, 1, 1), 1},
        {3, false, false, s.ordinaryTint, 0.15f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        Ref<VorlaEngine::Sprite> sprite = m_Portrait->m_WindowRenderer->get_sprite();
        const bool plateA = m_Portrait->m_PlateA->get_enabled();
        const Color plateColour = m_Portrait->m_PlateA->get_color();
        m_Portrait->Show(c.index, c.plateA, c.highlight);
        EXPECT_EQ(PortraitAnimator::kOpen, m_Portrait->m_State) << "an open window stays open";
        EXPECT_EQ(c.tint, m_Portrait->m_WindowRenderer->get_color());
        EXPECT_NEAR(c.value, Highlight(), 1e-6f);
        EXPECT_EQ(c.highlight, Keywords().find(PortraitAnimator::kKeywordB) != std::string::npos) << Keywords();
        if (c.index == 1) {
            EXPECT_EQ(sprite.Get(), m_Portrait->m_WindowRenderer->get_sprite().Get());
            EXPECT_EQ(plateA, m_Portrait->m_PlateA->get_enabled());
            EXPECT_EQ(plateColour, m_Portrait->m_PlateA->get_color());
        } else {
            EXPECT_EQ(m_Portrait->m_Portraits[c.index].Get(), m_Portrait->m_WindowRenderer->get_sprite().Get());
            EXPECT_EQ(s.plateColours[c.index], m_Portrait->m_PlateB->get_color());
            EXPECT_FALSE(m_Portrait->m_PlateA->get_enabled());
        }
    }

    // Closing while opening: closing up from scale 1 for the full 0.100002 s, then across.
    m_Portrait->Close();
    m_Portrait->Update(0.2f);
    m_Portrait->Update(0.1f);
    ASSERT_EQ(PortraitAnimator::kClosed, m_Portrait->m_State);
    EXPECT_FALSE(m_Portrait->m_PlateB->get_enabled());
    m_Portrait->Show(4, false, false);
    m_Portrait->Update(0.03f);
    ASSERT_EQ(PortraitAnimator::kOpeningAcross, m_Portrait->m_State);
    m_Portrait->Close();
    EXPECT_EQ(PortraitAnimator::kClosingUp, m_Portrait->m_State);
    m_Portrait->Update(0.05f);
    EXPECT_NEAR(1 - 0.96f * 0.05f / 0.100002f, m_Portrait->m_PartTransforms[0]->get_localScale().y, 1e-5f);
    m_Portrait->Update(0.05f);
    EXPECT_EQ(PortraitAnimator::kClosingUp, m_Portrait->m_State) << "0.1 s is not yet 0.100002 s";
    m_Portrait->Update(0.02f);
    EXPECT_EQ(PortraitAnimator::kClosingAcross, m_Portrait->m_State);
    EXPECT_NEAR(0.04f, m_Portrait->m_PartTransforms[0]->get_localScale().y, 1e-6f);
    EXPECT_LT(m_Portrait->m_PartTransforms[0]->get_localScale().x, 1.0f) << "the rest went into closing across";

    // The name-plate switch keeps the plates hidden and keyword A off.
    m_Control->effectsOff = true;
    m_Portrait->Reset();
    EXPECT_EQ(std::string::npos, Keywords().find(PortraitAnimator::kKeywordA));
    m_Portrait->Show(5, true, false);
    EXPECT_FALSE(m_Portrait->m_PlateA->get_enabled());
    m_Portrait->SetPlateOrder(true);
    EXPECT_EQ(5, m_Portrait->m_PlateB->get_sortingOrder());
}

TEST_F(Dialogue, AStoredScriptKeepsItsSectionsAndLinesAndPlaysItsIntro)
{
    DialogueLine first = {kLoopedVoice, 16, true, 2, 0.25f, 0.5f, true, 0.75f};
    LoadScript({Section(3, DialogueSection::kTriggered, 1.5f, 42, {first, Line(kShortVoice, 4)})}, true);
    ASSERT_TRUE(m_Player->m_Loaded);
    Ref<DialogueSection> section = m_Player->m_Script->m_Sections[0];
    EXPECT_EQ(3, section->m_Group);
    EXPECT_EQ(DialogueSection::kTriggered, section->m_Kind);
    EXPECT_EQ(1.5f, section->m_Delay);
    EXPECT_EQ(42.0f, section->m_Position);
    ASSERT_EQ(2, section->GetLineCount());
    const DialogueLine read = section->m_Lines[0];
    EXPECT_EQ(first.voiceCue, read.voiceCue);
    EXPECT_EQ(first.portraitIndex, read.portraitIndex);
    EXPECT_EQ(first.highlight, read.highlight);
    EXPECT_EQ(first.channel, read.channel);
    EXPECT_EQ(first.preDelay, read.preDelay);
    EXPECT_EQ(first.postWait, read.postWait);
    EXPECT_EQ(first.timed, read.timed);
    EXPECT_EQ(first.duration, read.duration);
    EXPECT_EQ(4, section->m_Lines[1].portraitIndex);

    // The intro plays at once: its first line opens the window with portrait 0.
    m_Player->PlayIntro();
    EXPECT_EQ(DialoguePlayer::kWaitWindow, m_Player->m_State);
    for (int i = 0; i < 30 && m_Player->m_State != DialoguePlayer::kVoice; ++i)
        Step();
    EXPECT_EQ(DialoguePlayer::kVoice, m_Player->m_State);
    EXPECT_EQ(m_Portrait->m_Portraits[0].Get(), m_Portrait->m_WindowRenderer->get_sprite().Get());
    EXPECT_TRUE(m_Service->IsVoicePlaying(1));
    // Skipping stops the voices and closes the window.
    m_Player->SkipSection();
    Step(0.05f);
    EXPECT_FALSE(m_Service->IsVoicePlaying(-1));
    EXPECT_FALSE(m_Player->IsRunning());
    EXPECT_EQ(PortraitAnimator::kClosingUp, m_Portrait->m_State);
}

TEST_F(Dialogue, TheAfterClearStartTakesTheSecondSectionAndStartsItsFirstLineAtOnce)
{
    // The second section is triggered, has a delay and a far position: none of them holds it back.
    LoadScript({Section(0, 0, 0, 10, {Line(kShortVoice, 0)}),
                Section(5, DialogueSection::kTriggered, 3.0f, 900, {Line(kShortVoice, 1), Line(kShortVoice, 0)})});
    m_Player->StartAfterClear();
    EXPECT_EQ(5, m_Player->m_Section->m_Group);
    EXPECT_EQ(DialoguePlayer::kWaitWindow, m_Player->m_State);
    EXPECT_EQ(0, m_Player->m_LineIndex);
    EXPECT_FALSE(m_Player->m_Pending);
    EXPECT_TRUE(m_Player->IsRunning());
    EXPECT_EQ(2, m_Player->GetRemainingLines());

    // Without that section, or without a script, nothing starts.
    LoadScript({Section(0, 0, 0, 10, {Line(kShortVoice, 0)})});
    m_Player->StartAfterClear();
    EXPECT_FALSE(m_Player->IsRunning());
    m_Player->Stop(true);
    m_Player->StartAfterClear();
    EXPECT_FALSE(m_Player->IsRunning());
}
