#include "Scripting/UI/graphics/ClipRectCalculator.h"

#include <algorithm>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/graphics/RectMask2D.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace VorlaEngine::UI {

Rect ClipRectCalculator::IntersectClipChain(Ref<System::Collections::Generic::List<Ref<RectMask2D>>> masks,
                                            bool& validRect)
{
    if (masks->get_Count() == 0) {
        validRect = false;
        return Rect();
    }
    Rect compound = masks->get_Item(0)->get_canvasSpaceRect();
    for (int32_t i = 0; i < masks->get_Count(); ++i)
        compound = IntersectRects(compound, masks->get_Item(i)->get_canvasSpaceRect());
    if (compound.width <= 0.0f || compound.height <= 0.0f) {
        validRect = false;
        return Rect();
    }
    validRect = true;
    const Vector3 lower(compound.x, compound.y, 0.0f);
    const Vector3 upper(compound.x + compound.width, compound.y + compound.height, 0.0f);
    return Rect(lower.x, lower.y, upper.x - lower.x, upper.y - lower.y);
}

Rect ClipRectCalculator::IntersectRects(Rect a, Rect b)
{
    const float xMin = std::max(a.x, b.x);
    const float xMax = std::min(a.x + a.width, b.x + b.width);
    const float yMin = std::max(a.y, b.y);
    const float yMax = std::min(a.y + a.height, b.y + b.height);
    if (xMax >= xMin && yMax >= yMin)
        return Rect(xMin, yMin, xMax - xMin, yMax - yMin);
    return Rect(0.0f, 0.0f, 0.0f, 0.0f);
}

CanvasRectMapper::CanvasRectMapper()
{
    m_WorldCorners = Array<Vector3>::New(4);
    m_CanvasCorners = Array<Vector3>::New(4);
}

Rect CanvasRectMapper::RectInCanvas(Ref<RectTransform> t, Ref<Canvas> c)
{
    if (!Object::op_Implicit(c))
        return Rect();
    t->GetWorldCorners(m_WorldCorners);
    Ref<Transform> canvas = c->get_transform();
    for (int32_t i = 0; i < 4; ++i)
        m_CanvasCorners[i] = canvas->InverseTransformPoint(m_WorldCorners[i]);
    const Vector3 c0 = m_CanvasCorners[0], c2 = m_CanvasCorners[2];
    return Rect(c0.x, c0.y, c2.x - c0.x, c2.y - c0.y);
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::CanvasRectMapper;
using VorlaEngine::UI::ClipRectCalculator;

TARNIC_DEFINE_CLASS(ClipRectCalculator, "VorlaEngine.UI", "ClipRectCalculator", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ClipRectCalculator, IntersectClipChain);
    TARNIC_METHOD(b, ClipRectCalculator, IntersectRects);
})
TARNIC_DEFINE_CLASS(CanvasRectMapper, "VorlaEngine.UI", "CanvasRectMapper", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, CanvasRectMapper, m_WorldCorners, kTarnicFieldPrivate);
    TARNIC_FIELD(b, CanvasRectMapper, m_CanvasCorners, kTarnicFieldPrivate);
    TARNIC_METHOD(b, CanvasRectMapper, RectInCanvas);
})
