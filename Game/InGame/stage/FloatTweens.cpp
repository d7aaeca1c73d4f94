#include "Game/InGame/stage/FloatTweens.h"

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game::InGame {

bool TimedTween::Evaluate(float& value, float clock)
{
    if (duration < kFinished) {
        value = to;
        return false;
    }
    const float p = (clock - startTime) / duration;
    if (p >= 1.0f) {
        value = to;
        duration = 0.0f;
        return true;
    }
    value = Easing::Evaluate(easing, from, to, p);
    return true;
}

float DeltaTween::Update(float& overflow, float dt)
{
    elapsed += dt;
    if (elapsed < duration) {
        overflow = 0.0f;
        return Easing::Evaluate(easing, from, to, elapsed / duration);
    }
    running = false;
    overflow = elapsed - duration;
    return to;
}

} // namespace Game::InGame

using Game::InGame::DeltaTween;
using Game::InGame::TimedTween;

TARNIC_DEFINE_STRUCT(Game::InGame::TimedTween, "Game.InGame", "TimedTween", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, TimedTween, easing);
    TARNIC_STRUCT_FIELD(b, TimedTween, from);
    TARNIC_STRUCT_FIELD(b, TimedTween, to);
    TARNIC_STRUCT_FIELD(b, TimedTween, startTime);
    TARNIC_STRUCT_FIELD(b, TimedTween, duration);
})
TARNIC_DEFINE_STRUCT(Game::InGame::DeltaTween, "Game.InGame", "DeltaTween", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, DeltaTween, running);
    TARNIC_STRUCT_FIELD(b, DeltaTween, elapsed);
    TARNIC_STRUCT_FIELD(b, DeltaTween, easing);
    TARNIC_STRUCT_FIELD(b, DeltaTween, duration);
    TARNIC_STRUCT_FIELD(b, DeltaTween, from);
    TARNIC_STRUCT_FIELD(b, DeltaTween, to);
})
