#include "Game/InGame/panels/ResumeCountdown.h"

#include <algorithm>
#include <cmath>

#include "Game/app/GameManager.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

ResumeCountdown::ResumeCountdown() : amountId(0), shownDigit(3) {}

void ResumeCountdown::OnInit()
{
    m_UseWorldPosition = false;
    amountId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kAmountProperty));
    block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    block->SetFloat(amountId, 1);
    countRenderer = GetComponentInChildren<VorlaEngine::Renderer>(true);
    if (countRenderer)
        countRenderer->SetPropertyBlock(block);
    countText = GetComponentInChildren<SpriteText>(true);
    if (countText)
        countText->Init();
}

void ResumeCountdown::OnActivate(int32_t)
{
    shownDigit = 3;
    if (countText)
        countText->SetText(shownDigit);
    GameManager::PlaySound(0, kTickCue);
}

bool ResumeCountdown::OnUpdate(int32_t, float)
{
    const float rest = kLength - m_Age;
    if (rest <= 0)
        return false;
    // The digit left to count: 3 over the first second, also on a first update at age 0.
    const int32_t digit = std::clamp(static_cast<int32_t>(std::ceil(rest)), 1, 3);
    if (countText)
        countText->SetText(digit);
    if (digit != shownDigit) {
        GameManager::PlaySound(0, kTickCue);
        shownDigit = digit;
    }
    block->SetFloat(amountId, std::fmod(rest, 1.0f));
    if (countRenderer)
        countRenderer->SetPropertyBlock(block);
    return true;
}

} // namespace Game::InGame

using Game::InGame::ResumeCountdown;

TARNIC_DEFINE_CLASS(Game::InGame::ResumeCountdown, "Game.InGame", "ResumeCountdown", [](TarnicClassBuilder& b) {
    typedef ResumeCountdown R;
    b.Field("amountId", &R::amountId, kTarnicFieldNotSerialized);
    b.Field("block", &R::block, kTarnicFieldNotSerialized);
    b.Field("countRenderer", &R::countRenderer, kTarnicFieldNotSerialized);
    b.Field("countText", &R::countText, kTarnicFieldNotSerialized);
    b.Field("shownDigit", &R::shownDigit, kTarnicFieldNotSerialized);
    TarnicAddConstructor<R>(b);
    TARNIC_VIRTUAL_METHOD(b, R, OnInit);
    TARNIC_VIRTUAL_METHOD(b, R, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, R, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, R, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, R, OnUpdate);
})
