// Game.UI.EmptyGraphic: a UI graphic that draws nothing (its mesh is cleared after the base
// fills it) but keeps its rectangle, so raycasts still hit it: an invisible touch target.
#pragma once

#include "Scripting/UI/graphics/Graphic.h"

namespace Game::UI {

class EmptyGraphic : public VorlaEngine::UI::Graphic
{
    TARNIC_CLASS(EmptyGraphic, VorlaEngine::UI::Graphic)

    void OnPopulateMesh(Ref<VorlaEngine::UI::VertexHelper> helper) override;
    using VorlaEngine::UI::Graphic::OnPopulateMesh;
};

} // namespace Game::UI
