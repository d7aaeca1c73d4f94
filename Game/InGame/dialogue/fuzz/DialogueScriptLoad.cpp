// Feeds a damaged dialogue script file (the script asset and its script object) to the
// persistent manager, read in file order, then plays what was read on stage 1 as the game
// does: Load, frames of rising stage progress through the dialogue player and the HUD's
// portrait window, a trigger, the intro, a skip, then Stop and Shutdown. With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes the seeds there.
#include <cstdint>
#include <cstdio>
#include <string>

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/dialogue/DialoguePlayer.h"
#include "Game/InGame/dialogue/PortraitAnimator.h"
#include "Game/InGame/dialogue/tests/DialogueScriptFile.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/save/SaveData.h"
#include "Game/testing/GameFuzzing.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/shaders/assets/tests/ShaderAssetTestSupport.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::DialogueLine;
using Game::InGame::DialoguePlayer;
using Game::InGame::DialogueScript;
using Game::InGame::DialogueSection;
using Game::InGame::InGameSystem;
using Game::InGame::PortraitAnimator;

Ref<DialogueSection> Section(int32_t group, int32_t kind, float position, std::initializer_list<DialogueLine> lines)
{
    Ref<DialogueSection> section = TarnicNew<DialogueSection>();
    section->m_Group = group;
    section->m_Kind = kind;
    section->m_Delay = 0.1f;
    section->m_Position = position;
    section->m_Lines = Array<DialogueLine>::New(static_cast<int32_t>(lines.size()));
    int32_t i = 0;
    for (const DialogueLine& line : lines)
        section->m_Lines[i++] = line;
    return section;
}

void WriteSeeds(const std::string& folder)
{
    const DialogueLine plain = {3, 2, false, 1, 0.1f, 0.1f, false, 0};
    const DialogueLine timed = {4, 16, true, 2, 0.05f, 0.2f, true, 0.3f};
    Ref<Array<Ref<DialogueSection>>> sections = Array<Ref<DialogueSection>>::New(4);
    sections[0] = Section(0, 0, 10, {plain, timed});
    sections[1] = Section(0, 0, 10, {timed});
    sections[2] = Section(1, DialogueSection::kTriggered, 50, {plain});
    sections[3] = Section(2, 0, 200, {});
    const struct
    {
        const char* name;
        Ref<Array<Ref<DialogueSection>>> sections;
    } seeds[] = {{"sections", sections}, {"empty", Array<Ref<DialogueSection>>::New(0)}};
    for (const auto& seed : seeds) {
        if (!DialogueTests::WriteDialogueScriptFile(folder + "/" + seed.name, seed.sections, Section(0, 0, 0, {plain})))
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
    }
}

::ScriptBehaviour* AddScript(::GameObject& object, ScriptingClassPtr klass)
{
    EngineString error;
    return static_cast<::ScriptBehaviour*>(AddComponent(object, ::ScriptBehaviour::kClassID, klass, &error));
}

Ref<VorlaEngine::SpriteRenderer> Renderer(const char* name)
{
    Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
    return object->AddComponent<VorlaEngine::SpriteRenderer>();
}

// The services, the in-game slots and a HUD with a portrait window of its own, kept for
// every input.
void MakeStage()
{
    Ref<Game::SaveData> save = TarnicNew<Game::SaveData>();
    Game::FrameworkServices::GetStatics().saveData = save;
    InGameSystem::Statics& slots = InGameSystem::GetStatics();
    slots.control = TarnicNew<Game::InGame::InGameControl>();
    slots.stageEnvironment = TarnicNew<Game::InGame::StageEnvironment>();
    slots.hud = TarnicNew<Game::InGame::InGameHud>();
    ::GameObject* window = CreateGameObjectWithTransform("Portrait");
    Ref<PortraitAnimator> portrait(
        static_cast<PortraitAnimator*>(AddScript(*window, PortraitAnimator::StaticClass())->GetInstance()));
    portrait->m_WindowRenderer = Renderer("Window");
    Ref<VorlaEngine::Material> material =
        TarnicNew<VorlaEngine::Material>(static_cast<VorlaEngine::Shader*>(GetManagedWrapper(NewShader())));
    portrait->m_WindowRenderer->set_sharedMaterial(material);
    portrait->m_FrameParts = Array<Ref<VorlaEngine::SpriteRenderer>>::New(1);
    portrait->m_FrameParts[0] = Renderer("Frame");
    portrait->m_PlateA = Renderer("PlateA");
    portrait->m_PlateB = Renderer("PlateB");
    portrait->m_Portraits = Array<Ref<VorlaEngine::Sprite>>::New(PortraitAnimator::kPlateCount);
    portrait->m_BarsRoot = portrait->get_transform();
    portrait->Init();
    slots.hud->m_Portrait = portrait;
}

void PlayScript(Ref<DialogueScript> script)
{
    Ref<Array<Ref<DialogueScript>>> scripts = Array<Ref<DialogueScript>>::New(5);
    scripts[0] = script;
    Ref<DialoguePlayer> player = TarnicNew<DialoguePlayer>();
    InGameSystem::GetStatics().dialogue = player;
    player->Init(scripts, scripts);
    player->Load();
    Ref<PortraitAnimator> portrait = InGameSystem::GetStatics().hud->m_Portrait;
    for (int i = 0; i < 120; ++i) {
        InGameSystem::GetStatics().stageEnvironment->scrolledDistance = static_cast<float>(i) * 5.0f;
        portrait->Update(0.05f);
        InGameSystem::UpdateWorld(0.05f, 0.05f);
        if (i == 40)
            player->TriggerNextSection();
        if (i == 60)
            player->PlayIntro();
        if (i == 90)
            player->SkipSection();
        player->GetRemainingLines();
    }
    player->Stop(true);
    player->Shutdown();
}

void Play(const std::string& path)
{
    if (Ref<DialogueScript> script = DialogueTests::ReadDialogueScriptFile(path))
        PlayScript(script);
}

} // namespace

VORLA_STORED_ASSET_FUZZ_TARGET(
    {.name = "dialogue-script", .writeSeeds = &WriteSeeds, .prepare = &MakeStage, .play = &Play});
