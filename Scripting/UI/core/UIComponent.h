// VorlaEngine.EventSystems.UIComponent: the base of every UI framework component. Its empty
// virtual hooks answer the engine's messages of the same names, so a subclass overrides
// only what it needs.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine::EventSystems {

class UIComponent : public ScriptBehaviour
{
    TARNIC_CLASS(UIComponent, ScriptBehaviour)

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Active and enabled.
    virtual bool IsActive() { return get_isActiveAndEnabled(); }
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    // The engine object is gone (a destroyed object equals null).
    virtual bool IsDestroyed();
};

} // namespace VorlaEngine::EventSystems
