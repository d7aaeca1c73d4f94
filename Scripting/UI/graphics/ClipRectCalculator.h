// VorlaEngine.UI.ClipRectCalculator and CanvasRectMapper: the compound clip rectangle of a
// chain of rect masks (their canvas-space rectangles intersected; touching rectangles give
// an invalid, empty result) and a rectangle's corners mapped into a canvas's local space.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class Canvas;
class RectTransform;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class RectMask2D;

class ClipRectCalculator final : public System::Object
{
    TARNIC_CLASS(ClipRectCalculator, System::Object)

    static Rect IntersectClipChain(Ref<System::Collections::Generic::List<Ref<RectMask2D>>> masks, bool& validRect);
    // Rectangles that only touch give a zero-width (or zero-height) rectangle at the edge.
    static Rect IntersectRects(Rect a, Rect b);
};

class CanvasRectMapper final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CanvasRectMapper, System::Object)
    CanvasRectMapper();

    // The zero rectangle without a canvas.
    Rect RectInCanvas(Ref<RectTransform> t, Ref<Canvas> c);

    Ref<Array<Vector3>> m_WorldCorners;
    Ref<Array<Vector3>> m_CanvasCorners;
};

} // namespace VorlaEngine::UI
