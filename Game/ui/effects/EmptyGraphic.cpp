#include "Game/ui/effects/EmptyGraphic.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::UI {

void EmptyGraphic::OnPopulateMesh(Ref<VorlaEngine::UI::VertexHelper> helper)
{
    VorlaEngine::UI::Graphic::OnPopulateMesh(helper);
    helper->Clear();
}

} // namespace Game::UI

using Game::UI::EmptyGraphic;

TARNIC_DEFINE_CLASS(Game::UI::EmptyGraphic, "Game.UI", "EmptyGraphic", [](TarnicClassBuilder& b) {
    TarnicAddConstructor<EmptyGraphic>(b);
    b.VirtualMethod<static_cast<void (EmptyGraphic::*)(Ref<VorlaEngine::UI::VertexHelper>)>(
        &EmptyGraphic::OnPopulateMesh)>("OnPopulateMesh");
})
