#include "Game/ui/title/TitleTimers.h"

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game::UI {

TitlePopTimer::TitlePopTimer(float delay)
    : state(delay > 0.00001f ? kWaiting : kGrowing), time(-delay), value(kStartValue)
{
}

void TitlePopTimer::Update(float dt)
{
    if (state == kWaiting) {
        time += dt;
        if (time >= 0.00001f) {
            state = kGrowing;
            time = 0;
        }
    } else if (state == kGrowing) {
        time += dt;
        if (time < kGrowSeconds) {
            value = Easing::InOutSine(kStartValue, 1, time / kGrowSeconds);
        } else {
            value = 1;
            state = kDone;
        }
    }
}

} // namespace Game::UI

using Game::UI::TitleLineTimer;
using Game::UI::TitlePopTimer;

TARNIC_DEFINE_STRUCT(Game::UI::TitlePopTimer, "Game.UI", "TitlePopTimer", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, TitlePopTimer, state);
    TARNIC_STRUCT_FIELD(b, TitlePopTimer, time);
    TARNIC_STRUCT_FIELD(b, TitlePopTimer, value);
})
TARNIC_DEFINE_STRUCT(Game::UI::TitleLineTimer, "Game.UI", "TitleLineTimer", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, TitleLineTimer, time);
    TARNIC_STRUCT_FIELD(b, TitleLineTimer, state);
    TARNIC_STRUCT_FIELD(b, TitleLineTimer, letterIndex);
})
