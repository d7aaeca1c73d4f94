// VorlaEngine.UI.GraphicRaycaster: the graphics of its canvas under the pointer, deepest first.
// It skips graphics facing away (when asked), behind the camera or behind a blocking 2D or 3D
// collider, and answers nothing for a pointer outside the viewport or on another display.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Scripting/UI/events/RaycasterBase.h"
#include "Scripting/VorlaEngine/math/LayerMask.h"

namespace VorlaEngine {
class Canvas;
}

namespace VorlaEngine::UI {

class Graphic;

enum class BlockerKind : int32_t
{
    None = 0,
    Objects2D = 1,
    Objects3D = 2,
    All = 3,
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::BlockerKind)

namespace VorlaEngine::UI {

class GraphicRaycaster final : public EventSystems::RaycasterBase
{
    TARNIC_CLASS_WITH_CTORS(GraphicRaycaster, EventSystems::RaycasterBase)
    GraphicRaycaster();

    typedef System::Collections::Generic::List<Ref<Graphic>> GraphicList;
    typedef System::Comparison<Ref<Graphic>> GraphicComparison;
    struct Statics
    {
        Ref<GraphicList> s_SortedGraphics;
        Ref<GraphicComparison> s_DepthComparison;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    Ref<Canvas> get_canvas();
    // The canvas's sorting order and render order for an overlay canvas, the lowest otherwise.
    int32_t get_sortOrderPriority() override;
    int32_t get_renderOrderPriority() override;
    // Null for an overlay canvas and for a camera canvas without its camera.
    Ref<Camera> get_eventCamera() override;
    bool get_ignoreReversedGraphics() const { return m_IgnoreReversedGraphics; }
    void set_ignoreReversedGraphics(bool value) { m_IgnoreReversedGraphics = value; }
    BlockerKind get_blockingObjects() const { return m_BlockingObjects; }
    void set_blockingObjects(BlockerKind value) { m_BlockingObjects = value; }
    void Raycast(Ref<EventSystems::PointerEventData> eventData, Ref<ResultList> resultAppendList) override;
    // The canvas's raycast-target graphics containing the point, deepest first.
    static void RaycastGraphics(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition,
                                Ref<GraphicList> results);

    bool m_IgnoreReversedGraphics;
    BlockerKind m_BlockingObjects;
    LayerMask m_BlockingMask;
    Ref<Canvas> m_Canvas;
    Ref<GraphicList> m_RaycastResults;
};

} // namespace VorlaEngine::UI
