#include "Game/InGame/panels/GameOverDisplay.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/hud/DisplaySounds.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace Game::InGame {

GameOverDisplay::Statics& GameOverDisplay::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GameOverDisplay::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    const int32_t cues[SaveData::kPlayModeCount][3] = {{162, 163, 164}, {124, 125, 126}};
    s.defeatVoices = Array<Ref<Array<int32_t>>>::New(SaveData::kPlayModeCount);
    for (int32_t mode = 0; mode < SaveData::kPlayModeCount; ++mode) {
        s.defeatVoices[mode] = Array<int32_t>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            s.defeatVoices[mode][i] = cues[mode][i];
    }
}

GameOverDisplay::GameOverDisplay() : step(1), timer(1.0f) {}

void GameOverDisplay::OnInit()
{
    m_UseWorldPosition = false;
}

void GameOverDisplay::OnActivate(int32_t)
{
    step = 0;
    timer = 0;
}

bool GameOverDisplay::OnUpdate(int32_t, float dt)
{
    if (step == 0) {
        timer += dt;
        if (timer < kVoiceDelay)
            return true;
        const int32_t mode = GameManager::GetSaveData()->playMode[0];
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        if (mode >= 0 && mode < SaveData::kPlayModeCount && !control->defeatVoiceBlocked) {
            Ref<Array<int32_t>> cues = GetStatics().defeatVoices[mode];
            DisplaySounds::Get().playVoice(cues[VorlaEngine::Random::Range(0, cues->GetLength())], kVoiceChannel);
        }
        const float rest = timer - kVoiceDelay;
        step = 1;
        timer = 0;
        if (rest <= 1e-5f)
            return true;
        dt = rest;
    }
    if (step == 1) {
        timer += dt;
        if (timer >= kReturnDelay) {
            InGameSystem::GetStatics().control->ReturnToTitle();
            step = 2;
        }
    }
    return true;
}

} // namespace Game::InGame

using Game::InGame::GameOverDisplay;

TARNIC_DEFINE_CLASS(Game::InGame::GameOverDisplay, "Game.InGame", "GameOverDisplay", [](TarnicClassBuilder& b) {
    typedef GameOverDisplay::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, defeatVoices);
    b.StaticConstructor(&GameOverDisplay::StaticConstructor);
    b.Field("step", &GameOverDisplay::step, kTarnicFieldNotSerialized);
    b.Field("timer", &GameOverDisplay::timer, kTarnicFieldNotSerialized);
    TarnicAddConstructor<GameOverDisplay>(b);
    TARNIC_VIRTUAL_METHOD(b, GameOverDisplay, OnInit);
    TARNIC_VIRTUAL_METHOD(b, GameOverDisplay, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, GameOverDisplay, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, GameOverDisplay, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, GameOverDisplay, OnUpdate);
    TARNIC_METHOD(b, GameOverDisplay, IsFinished);
})
