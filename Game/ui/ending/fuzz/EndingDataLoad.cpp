// Feeds a damaged ending data asset (a script object and a staff-roll or epilogue data
// asset) to the persistent manager, read in file order, then plays what was read as the
// game does: a fresh scene loader finds the screen's root under a game manager at the fixed
// step, which enters it and steps it 600 frames (the staff roll once as after the epilogue,
// once as from the extras page). With VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes
// the seeds there: the data builder's four assets (the Japanese and English staff roll and
// epilogue), made from the game's content.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "Game/InGame/hud/StatusBar.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/scenes/SceneLoader.h"
#include "Game/framework/sound/SoundCueData.h"
#include "Game/framework/sound/SoundService.h"
#include "Game/framework/states/StateMachine.h"
#include "Game/framework/time/TimeController.h"
#include "Game/framework/ui/TextLetterSpacing.h"
#include "Game/framework/ui/TypewriterText.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/TestFader.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/ending/CreditsData.h"
#include "Game/ui/ending/CreditsScreen.h"
#include "Game/ui/ending/EpilogueData.h"
#include "Game/ui/ending/EpilogueScreen.h"
#include "Platform/system/ApplicationFolders.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/player/resources/ResourceManager.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Scripting/CueAudio/CueAudioPlugin.h"
#include "Scripting/CueAudio/CueAudioProject.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Tools/data-builder/SoundData.h"
#include "Tools/data-builder/content/ContentBuild.h"

namespace {

using Game::GameManager;
using Game::UI::CreditsData;
using Game::UI::CreditsScreen;
using Game::UI::EpilogueData;
using Game::UI::EpilogueScreen;
using VorlaEngine::GameObject;
using VorlaEngine::Vector2;

constexpr int64_t kObjects = 2;
constexpr int kFrames = 600;
constexpr int kPageObjects = 3;

// The asset's managed data, or null for a component of another class.
TarnicObject* DataOf(::ScriptBehaviour& asset)
{
    TarnicObject* data = static_cast<TarnicObject*>(asset.GetInstance());
    return dynamic_cast<CreditsData*>(data) != nullptr || dynamic_cast<EpilogueData*>(data) != nullptr ? data : nullptr;
}

// The asset alone in a file of its own: its script object, then the asset. References to
// other objects (the roll icons) are stored empty.
bool WriteAssetFile(const std::string& path, ::ScriptBehaviour& asset)
{
    ::Object* script = PPtrToObject(asset.GetScriptInstanceID());
    if (script == nullptr)
        return false;
    SerializedFileWriter writer(false, false);
    writer.MapInstanceID(script->GetInstanceID(), 0, 1);
    writer.MapInstanceID(asset.GetInstanceID(), 0, 2);
    bool written = writer.AddObject(1, *script, LocalSerializedObjectIdentifier{-1, 0});
    written = writer.AddObject(2, asset, LocalSerializedObjectIdentifier{0, 1}) && written;
    return writer.WriteToFile(path.c_str()) && written;
}

// The game's content made as the data builder makes it; each staff-roll and epilogue data
// asset among its objects becomes a seed named after the asset.
void WriteSeeds(const std::string& folder)
{
    ContentBuild build;
    std::string error;
    if (!build.Load(VORLA_CONTENT_FOLDER, &error)) {
        std::fprintf(stderr, "The content could not be made: %s\n", error.c_str());
        return;
    }
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    FindInstanceIDsOfType(::ScriptBehaviour::kClassID, ids, true);
    int written = 0;
    for (int32_t id : ids) {
        auto* asset = dynamic_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
        if (asset == nullptr || DataOf(*asset) == nullptr || asset->GetGameObjectPtr() != nullptr)
            continue;
        const std::string name = asset->GetName();
        if (WriteAssetFile(folder + "/" + (name.empty() ? std::to_string(written) : name), *asset))
            ++written;
        else
            std::fprintf(stderr, "The seed '%s' could not be written\n", name.c_str());
    }
    std::fprintf(stderr, "%d seeds written\n", written);
}

template <class T> Ref<T> AddScript(Ref<GameObject> object)
{
    auto* type = static_cast<System::Type*>(ManagedClassGetSystemType(T::StaticClass()));
    return TarnicCast<T>(object->AddComponent(type).Get());
}

Ref<GameObject> UiObject(const char* name, Ref<GameObject> parent, Vector2 position, Vector2 size)
{
    Ref<GameObject> object = TarnicNew<GameObject>(tarnic_string_new(name));
    Ref<VorlaEngine::RectTransform> rect = object->AddComponent<VorlaEngine::RectTransform>();
    object->AddComponent<VorlaEngine::CanvasRenderer>();
    if (parent)
        rect->SetParent(parent->get_transform(), false);
    rect->set_anchoredPosition(position);
    rect->set_sizeDelta(size);
    return object;
}

Ref<VorlaEngine::UI::Text> TextObject(const char* name, Ref<GameObject> canvas)
{
    return UiObject(name, canvas, Vector2(0, 0), Vector2(500, 40))->AddComponent<VorlaEngine::UI::Text>();
}

Ref<GameManager> gManager;
Ref<GameObject> gDriver;
std::filesystem::path gSoundFolder;
void* volatile gSoundListener = nullptr;

// The sound library's objects given back and the sound data removed, before the engine ends.
void EndSound()
{
    if (gManager && gManager->m_Sound)
        gManager->m_Sound->Finalize();
    gSoundListener = nullptr;
    std::error_code ignored;
    std::filesystem::remove_all(gSoundFolder, ignored);
}

// The game manager's services at the fixed step, with test faders for its two states, and
// the confirmation window listed under "UI/Window"; kept for every input.
void MakeManager()
{
    TagManager& tags = GetTagManager();
    if (tags.StringToTag(Game::SceneLoader::kSceneRootTag) == -1)
        tags.RegisterTag(kFirstUserTag + 60, Game::SceneLoader::kSceneRootTag);
    gManager = TarnicNew<GameManager>();
    GameManager::Statics& statics = GameManager::GetStatics();
    statics.instance = gManager;
    statics.saveData = TarnicNew<Game::SaveData>();
    Game::FrameworkServices::GetStatics().saveData = statics.saveData;
    // A device of the game's virtual screen size, for the manager's touch mapping.
    Game::DeviceInfo::GetStatics().s_Instance = TarnicNew<Game::DeviceInfo>();
    Game::DeviceInfo::SetScreenSize(640, 1136);
    gDriver = TarnicNew<GameObject>(tarnic_string_new("Game Manager"));
    gManager->m_States = TarnicNew<Game::StateMachine>(gDriver->get_transform(), Array<Ref<System::String>>::New(2));
    for (int32_t i = 0; i < 2; ++i)
        gManager->m_States->m_States[i] = gDriver->AddComponent<GameTests::TestFader>().Get();
    gManager->m_Time = TarnicNew<Game::TimeController>();
    gManager->m_StatusBar = gDriver->AddComponent<Game::StatusBar>();
    gManager->m_StatusBar->Init();
    // The sound service reads the project file the scene's project component names, from the
    // data builder's sound data.
    gSoundFolder = std::filesystem::temp_directory_path() /
                   ("vorla-fuzz-ending-sound-" + std::to_string(static_cast<long>(getpid())));
    std::string error;
    if (!WriteSoundData(gSoundFolder.string(), &error))
        std::fprintf(stderr, "The sound data could not be written: %s\n", error.c_str());
    SetApplicationFolder(kApplicationFolderStreamingAssets, (gSoundFolder / "Raw").c_str());
    Ref<CueAudio::CueAudioProject> project = gDriver->AddComponent<CueAudio::CueAudioProject>();
    project->acfFile = tarnic_string_new(Game::SoundCueData::kAcfFile);
    CueAudio::CueAudioPlugin::SetInstance(project);
    gManager->m_Sound = TarnicNew<Game::SoundService>();
    gManager->m_Sound->Init(8, 8, 3);
    // The library's listener is held by the plugin's managed statics, which the leak checker
    // does not walk: a native copy keeps it reachable while inputs run (EndSound frees it).
    gSoundListener = CueAudio::CueAudioPlugin::GetStatics().listener;
    std::atexit(&EndSound);
    gManager->m_Ready = true;
    gManager->m_FixedStep = true;

    Ref<GameObject> window = GameTests::MakeWindowObjects().root;
    window->SetActive(false);
    auto* resources = static_cast<ResourceManager*>(
        CreateObjectByClassID(ResourceManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    resources->AddResource("ui/window", window->GetInstanceID());
    SetManagerInContext(ManagerContext::kResourceManager, resources);
}

// The screen's objects of the current run, destroyed before the next one.
std::vector<int32_t> gMade;

// A root tagged as the scene root, with a camera and a canvas under it.
Ref<GameObject> Root(const char* name, Ref<GameObject>& canvas)
{
    Ref<GameObject> camera = TarnicNew<GameObject>(tarnic_string_new("Camera"));
    gMade.push_back(camera->GetInstanceID());
    camera->AddComponent<VorlaEngine::Camera>();
    camera->set_tag(tarnic_string_new(CreditsScreen::kCameraTag));
    Ref<GameObject> root = TarnicNew<GameObject>(tarnic_string_new(name));
    root->set_tag(tarnic_string_new(Game::SceneLoader::kSceneRootTag));
    gMade.push_back(root->GetInstanceID());
    canvas = TarnicNew<GameObject>(tarnic_string_new("Canvas"));
    canvas->AddComponent<VorlaEngine::RectTransform>();
    canvas->AddComponent<VorlaEngine::Canvas>();
    canvas->get_transform()->SetParent(root->get_transform(), false);
    return root;
}

void MakeCredits(Ref<CreditsData> data)
{
    Ref<GameObject> canvas;
    Ref<CreditsScreen> c = AddScript<CreditsScreen>(Root("Credits Root", canvas));
    c->m_CreditsJapanese = data;
    c->m_CreditsEnglish = data;
    c->m_RoleText = TextObject("Role", canvas);
    c->m_NameTexts = Array<Ref<VorlaEngine::UI::Text>>::New(CreditsScreen::kRows);
    c->m_EnglishNameTexts = Array<Ref<VorlaEngine::UI::Text>>::New(CreditsScreen::kRows);
    for (int32_t r = 0; r < CreditsScreen::kRows; ++r) {
        c->m_NameTexts[r] = TextObject("Name", canvas);
        AddScript<Game::TextLetterSpacing>(c->m_NameTexts[r]->get_gameObject());
        c->m_EnglishNameTexts[r] = TextObject("English Name", canvas);
    }
    c->m_Icon = UiObject("Icon", canvas, Vector2(0, 200), Vector2(64, 64))->AddComponent<VorlaEngine::UI::Image>();
    c->m_Bars = Array<Ref<VorlaEngine::RectTransform>>::New(4);
    for (int32_t i = 0; i < 4; ++i) {
        Ref<GameObject> bar = UiObject("Bar", canvas, Vector2(0, 0), Vector2(400.0f + 20 * i, 3));
        bar->AddComponent<VorlaEngine::UI::Image>();
        c->m_Bars[i] = bar->GetComponent<VorlaEngine::RectTransform>();
    }
    Ref<GameObject> typewriter = UiObject("Typewriter", canvas, Vector2(0, -300), Vector2(560, 100));
    typewriter->AddComponent<VorlaEngine::UI::Text>();
    AddScript<Game::TypewriterText>(typewriter);
    c->m_SkipButton =
        UiObject("Skip", canvas, Vector2(220, -520), Vector2(160, 64))->GetComponent<VorlaEngine::RectTransform>();
}

void MakeEpilogue(Ref<EpilogueData> data)
{
    Ref<GameObject> canvas;
    Ref<EpilogueScreen> e = AddScript<EpilogueScreen>(Root("Epilogue Root", canvas));
    e->m_EpilogueJapanese = data;
    e->m_EpilogueEnglish = data;
    Ref<GameObject> parent = UiObject("Page Parent", canvas, Vector2(0, 0), Vector2(580, 580));
    e->m_PageParent = parent->get_transform();
    e->m_PageObjects = Array<Ref<GameObject>>::New(kPageObjects);
    for (int32_t p = 0; p < kPageObjects; ++p) {
        Ref<GameObject> page = UiObject("Page", parent, Vector2(580.0f * p, 0), Vector2(580, 580));
        for (int32_t k = 0; k < 2 + p; ++k)
            UiObject("Part", page, Vector2(10.0f * k, 20.0f * k), Vector2(100, 100))
                ->AddComponent<VorlaEngine::UI::Image>();
        e->m_PageObjects[p] = page;
    }
    Ref<GameObject> box = UiObject("Text Box", canvas, Vector2(0, -300), Vector2(560, 200));
    box->AddComponent<VorlaEngine::UI::Text>();
    AddScript<Game::TypewriterText>(box);
    AddScript<Game::TextLetterSpacing>(box);
    e->m_SkipButton =
        UiObject("Skip", canvas, Vector2(220, -520), Vector2(160, 64))->GetComponent<VorlaEngine::RectTransform>();
}

// A fresh scene loader (the one before it entered another input's root) coming from
// `previousScene`, the manager's states idle, then the frames.
void Run(int32_t previousScene)
{
    gManager->m_Scenes = TarnicNew<Game::SceneLoader>(GameManager::kLoadingScene);
    gManager->m_Scenes->m_PreviousSceneIndex = previousScene;
    for (int32_t i = 0; i < 2; ++i)
        if (auto* fader = dynamic_cast<GameTests::TestFader*>(gManager->m_States->m_States[i].Get()))
            fader->m_Remaining = 0;
    GameManager::Resume();
    for (int i = 0; i < kFrames; ++i) {
        gManager->UpdateFrame();
        gManager->LateUpdateFrame();
    }
    gManager->m_Scenes = nullptr;
    GameManager::Resume();
    for (int32_t id : gMade)
        if (::Object* object = ::Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    gMade.clear();
}

void Play(const std::string& path)
{
    for (int64_t local = 1; local <= kObjects; ++local) {
        auto* read = dynamic_cast<::ScriptBehaviour*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), local)));
        TarnicObject* data = read != nullptr ? DataOf(*read) : nullptr;
        if (auto* credits = dynamic_cast<CreditsData*>(data)) {
            MakeCredits(Ref<CreditsData>(credits));
            Run(CreditsScreen::kEpilogueScene);
            MakeCredits(Ref<CreditsData>(credits));
            Run(2);
        } else if (auto* epilogue = dynamic_cast<EpilogueData*>(data)) {
            MakeEpilogue(Ref<EpilogueData>(epilogue));
            Run(9);
        }
    }
}

} // namespace

VORLA_STORED_ASSET_FUZZ_TARGET(
    {.name = "ending-data", .writeSeeds = &WriteSeeds, .prepare = &MakeManager, .play = &Play});
