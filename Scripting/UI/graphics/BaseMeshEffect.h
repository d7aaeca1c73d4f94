// VorlaEngine.UI.BaseMeshEffect: the base of components that rewrite the mesh of the graphic
// on their object each time it rebuilds (the graphic calls every mesh modifier on its object,
// enabled or not). Turning the effect on or off marks that graphic's vertices dirty.
#pragma once

#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/MeshModifiers.h"

namespace VorlaEngine::UI {

class BaseMeshEffect : public EventSystems::UIComponent, public virtual IMeshModifier
{
    TARNIC_CLASS(BaseMeshEffect, EventSystems::UIComponent)

    // The graphic on the same object, looked up again when destroyed.
    Ref<Graphic> get_graphic();
    void OnEnable() override;
    void OnDisable() override;
    void OnDidApplyAnimationProperties() override;
    // Through a temporary helper made from the mesh, filled back into it.
    void ModifyMesh(Ref<Mesh> mesh) override;
    void ModifyMesh(Ref<VertexHelper> helper) override = 0;

    Ref<Graphic> m_Graphic;

protected:
    void MarkGraphicDirty();
};

} // namespace VorlaEngine::UI
