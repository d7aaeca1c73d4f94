#include "Game/InGame/system/ScoreCounter.h"

#include <limits>

#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

ScoreCounter::Statics& ScoreCounter::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void ScoreCounter::StaticConstructor()
{
    Ref<Array<int32_t>> voices = Array<int32_t>::New(2);
    voices[0] = 146;
    voices[1] = 181;
    static_cast<Statics*>(StaticClass()->m_StaticFields)->newRecordVoices = voices;
}

void ScoreCounter::LoadBest()
{
    Ref<SaveData> save = GameManager::GetSaveData();
    best = static_cast<double>(save->GetBest(save->playMode[0]));
    Reset();
}

void ScoreCounter::Reset()
{
    score = 0;
    lives = static_cast<float>(InGameSystem::GetStatics().settings->startShips - 1);
    maxCombo = 0;
    combo = 0;
    newRecordReached = false;
}

int32_t ScoreCounter::AddScore(int32_t points)
{
    // The factor in single precision, the product in double; a product past the int range
    // is clamped (a plain conversion would be undefined there).
    const float factor = combo * InGameSystem::GetStatics().settings->comboScoreRate + 1.0f;
    double product = static_cast<double>(points) * static_cast<double>(factor);
    if (product >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        product = static_cast<double>(std::numeric_limits<int32_t>::max());
    else if (product <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        product = static_cast<double>(std::numeric_limits<int32_t>::min());
    const int32_t gained = static_cast<int32_t>(product);
    score += gained;
    FollowBest();
    return gained;
}

void ScoreCounter::AddScoreFlat(int32_t points)
{
    score += points;
    FollowBest();
}

void ScoreCounter::FollowBest()
{
    if (!(best < score))
        return;
    if (best > 0 && !newRecordReached) {
        const int32_t mode = GameManager::GetSaveData()->playMode[0];
        Ref<Array<int32_t>> voices = GetStatics().newRecordVoices;
        if (mode >= 0 && mode < voices->GetLength())
            InGameSystem::PlayVoice(voices[mode], 0);
    }
    newRecordReached = true;
    best = score;
}

void ScoreCounter::SaveResult(bool storeBest)
{
    if (storeBest) {
        Ref<SaveData> save = GameManager::GetSaveData();
        save->SetBest(save->playMode[0], static_cast<int64_t>(score));
    }
    GameManager::Save();
}

bool ScoreCounter::TryUseLife()
{
    if (lives < 1.0f)
        return false;
    lives -= 1.0f;
    return true;
}

void ScoreCounter::AddCombo(int32_t amount)
{
    float value = combo + static_cast<float>(amount);
    value = value < 0.0f ? 0.0f : (value > kMaxCombo ? kMaxCombo : value);
    combo = value;
    if (combo > maxCombo)
        maxCombo = combo;
}

} // namespace Game::InGame

using Game::InGame::ScoreCounter;

TARNIC_DEFINE_CLASS(Game::InGame::ScoreCounter, "Game.InGame", "ScoreCounter", [](TarnicClassBuilder& b) {
    b.Statics<ScoreCounter::Statics>();
    TARNIC_STATIC_FIELD(b, ScoreCounter::Statics, newRecordVoices);
    b.StaticConstructor(&ScoreCounter::StaticConstructor);
    b.Field("best", &ScoreCounter::best);
    b.Field("score", &ScoreCounter::score);
    b.Field("lives", &ScoreCounter::lives);
    b.Field("maxCombo", &ScoreCounter::maxCombo);
    b.Field("combo", &ScoreCounter::combo);
    b.Field("newRecordReached", &ScoreCounter::newRecordReached);
    TarnicAddConstructor<ScoreCounter>(b);
    TARNIC_METHOD(b, ScoreCounter, LoadBest);
    TARNIC_METHOD(b, ScoreCounter, Reset);
    TARNIC_METHOD(b, ScoreCounter, AddScore);
    TARNIC_METHOD(b, ScoreCounter, AddScoreFlat);
    TARNIC_METHOD(b, ScoreCounter, SaveResult);
    TARNIC_METHOD(b, ScoreCounter, TryUseLife);
    TARNIC_METHOD(b, ScoreCounter, AddLife);
    TARNIC_METHOD(b, ScoreCounter, SetCombo);
    TARNIC_METHOD(b, ScoreCounter, AddCombo);
})
