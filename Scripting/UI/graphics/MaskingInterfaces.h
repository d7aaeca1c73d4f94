// VorlaEngine.UI.IStencilMaskable and IRectClippable: what the stencil masks and the
// rectangular clippers ask of the graphics below them. A stencil maskable recomputes its
// stencil depth when a mask above it changes; a rect clippable re-finds its clipping parent
// and takes the clip rectangle (and its culling) from it.
#pragma once

#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/math/Rect.h"

namespace VorlaEngine {
class GameObject;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class IStencilMaskable
{
    TARNIC_INTERFACE(IStencilMaskable)
    virtual void RefreshMasking() = 0;
};

class IRectClippable
{
    TARNIC_INTERFACE(IRectClippable)
    virtual Ref<GameObject> get_gameObject() = 0;
    virtual void RefreshClipping() = 0;
    virtual Ref<RectTransform> get_rectTransform() = 0;
    virtual void CullByClipRect(Rect clipRect, bool validRect) = 0;
    virtual void ApplyClipRect(Rect clipRect, bool validRect) = 0;
};

} // namespace VorlaEngine::UI
