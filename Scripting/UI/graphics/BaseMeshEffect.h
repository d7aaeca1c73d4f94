// VorlaEngine.UI.BaseMeshEffect: the base of components that edit the mesh of the graphic on
// their object each time it rebuilds; turning the effect on or off marks that graphic dirty.
#pragma once

#include "Scripting/UI/graphics/Graphic.h"

namespace VorlaEngine::UI {

class BaseMeshEffect : public ScriptBehaviour
{
    TARNIC_CLASS(BaseMeshEffect, ScriptBehaviour)

    // The graphic on the same object, looked up once.
    Ref<Graphic> get_graphic();
    // Effects edit the mesh only while their behaviour is active and enabled.
    virtual bool IsActive() { return get_isActiveAndEnabled(); }
    virtual void OnEnable();
    virtual void OnDisable();
    virtual void ModifyMesh(Ref<VertexHelper> helper);

    Ref<Graphic> m_Graphic;
};

} // namespace VorlaEngine::UI
