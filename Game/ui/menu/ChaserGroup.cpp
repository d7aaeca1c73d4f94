#include "Game/ui/menu/ChaserGroup.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Graphic.h"

namespace Game::UI {

ChaserGroup::ChaserGroup() : count(0), time(0) {}

void ChaserGroup::Init()
{
    graphics = GetComponentsInChildren<VorlaEngine::UI::Graphic>(true);
    count = graphics->get_Length();
    time = 0;
}

void ChaserGroup::Update(float deltaTime)
{
    time += deltaTime;
    for (int32_t i = 0; i < count; ++i) {
        // Negative values are passed on as they are: the arrow is simply clear then.
        const float alpha = std::cos(kWaveSpeed * time - (kWaveSpeed / static_cast<float>(count)) * i);
        graphics[i]->set_color(VorlaEngine::Color(1, 1, 1, alpha));
    }
}

} // namespace Game::UI

using Game::UI::ChaserGroup;

TARNIC_DEFINE_CLASS(Game::UI::ChaserGroup, "Game.UI", "ChaserGroup", [](TarnicClassBuilder& b) {
    b.Field("count", &ChaserGroup::count, kTarnicFieldPrivate);
    b.Field("graphics", &ChaserGroup::graphics, kTarnicFieldPrivate);
    b.Field("time", &ChaserGroup::time, kTarnicFieldPrivate);
    TarnicAddConstructor<ChaserGroup>(b);
    TARNIC_METHOD(b, ChaserGroup, Init);
})
