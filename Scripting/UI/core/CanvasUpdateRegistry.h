// VorlaEngine.UI.CanvasUpdateRegistry: the once-a-frame rebuild queue. Components mark
// themselves dirty and queue here; at the canvases' will-render event the registry runs the
// layout queue (closest to the root first) in three phases, lets the clippers cull, then runs
// the graphic queue in two phases. One instance per process, created on first use; its
// subscription to the event is never removed. Main thread only.
#pragma once

#include <cstdint>

#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/core/IndexedUniqueList.h"

namespace VorlaEngine::UI {

class CanvasUpdateRegistry final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(CanvasUpdateRegistry, System::Object)
    CanvasUpdateRegistry();

    typedef Ref<IRebuildableElement> Element;
    typedef IndexedUniqueList<Element> Queue;
    typedef System::Comparison<Element> DepthComparison;
    struct Statics
    {
        Ref<CanvasUpdateRegistry> s_Instance;
        Ref<DepthComparison> s_CompareByDepth;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static Ref<CanvasUpdateRegistry> get_instance();
    static void RegisterCanvasElementForLayoutRebuild(Element element);
    static bool TryRegisterCanvasElementForLayoutRebuild(Element element);
    static void RegisterCanvasElementForGraphicRebuild(Element element);
    static bool TryRegisterCanvasElementForGraphicRebuild(Element element);
    static void UnRegisterCanvasElementForRebuild(Element element);
    static bool IsRebuildingLayout();
    static bool IsRebuildingGraphics();

    bool AddToLayoutQueue(Element element);
    bool AddToGraphicQueue(Element element);
    void RemoveFromLayoutQueue(Element element);
    void RemoveFromGraphicQueue(Element element);
    // Null is invalid; an engine object only while it exists; anything else is valid.
    static bool IsElementValid(Element element);
    static int32_t CountAncestors(Ref<Transform> transform);
    static int32_t CompareByDepth(Element a, Element b);
    // Drops null entries and destroyed elements (telling those their completion).
    void RemoveInvalidElements();
    // The will-render handler: both passes.
    void PerformUpdate();

    bool m_InLayoutPass;
    bool m_InGraphicPass;
    Ref<Queue> m_LayoutQueue;
    Ref<Queue> m_GraphicQueue;

private:
    // Rebuild(phase) on every valid element of the queue, reading its count anew each step;
    // an exception is logged with the element's transform and the loop goes on.
    static void RunPhase(Ref<Queue> queue, RebuildPhase phase);
};

} // namespace VorlaEngine::UI
