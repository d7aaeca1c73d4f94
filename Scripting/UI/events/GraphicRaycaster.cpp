#include "Scripting/UI/events/GraphicRaycaster.h"

#include <cfloat>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/graphics/CanvasGraphicRegistry.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/application/Display.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/physics/Physics.h"
#include "Scripting/VorlaEngine/physics/Physics2D.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

using EventSystems::PointerEventData;
using EventSystems::RaycastResult;

namespace {

constexpr int32_t kScreenSpaceOverlay = 0;
constexpr int32_t kScreenSpaceCamera = 1;
constexpr int32_t kAllLayers = -1;

} // namespace

GraphicRaycaster::Statics& GraphicRaycaster::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GraphicRaycaster::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_SortedGraphics = TarnicNew<GraphicList>();
    s.s_DepthComparison =
        TarnicNewStaticDelegate<GraphicComparison, &Graphic::CompareDepthDescending>(Graphic::StaticClass());
}

GraphicRaycaster::GraphicRaycaster()
{
    m_IgnoreReversedGraphics = true;
    m_BlockingObjects = BlockerKind::None;
    m_BlockingMask = LayerMask::op_Implicit(kAllLayers);
    m_RaycastResults = TarnicNew<GraphicList>();
}

Ref<Canvas> GraphicRaycaster::get_canvas()
{
    if (Object::op_Implicit(m_Canvas))
        return m_Canvas;
    m_Canvas = GetComponent<Canvas>();
    return m_Canvas;
}

int32_t GraphicRaycaster::get_sortOrderPriority()
{
    Ref<Canvas> canvas = get_canvas();
    if (Object::op_Implicit(canvas) && canvas->get_renderMode() == kScreenSpaceOverlay)
        return canvas->get_sortingOrder();
    return RaycasterBase::get_sortOrderPriority();
}

int32_t GraphicRaycaster::get_renderOrderPriority()
{
    Ref<Canvas> canvas = get_canvas();
    if (Object::op_Implicit(canvas) && canvas->get_renderMode() == kScreenSpaceOverlay)
        return canvas->get_renderOrder();
    return RaycasterBase::get_renderOrderPriority();
}

Ref<Camera> GraphicRaycaster::get_eventCamera()
{
    Ref<Canvas> canvas = get_canvas();
    // Without its canvas (a component missing or destroyed) it has no camera either.
    if (!Object::op_Implicit(canvas) || canvas->get_renderMode() == kScreenSpaceOverlay ||
        (canvas->get_renderMode() == kScreenSpaceCamera && !Object::op_Implicit(canvas->get_worldCamera())))
        return nullptr;
    Ref<Camera> world = canvas->get_worldCamera();
    return Object::op_Implicit(world) ? world : Camera::get_main();
}

void GraphicRaycaster::Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList)
{
    Ref<Canvas> canvas = get_canvas();
    if (!Object::op_Implicit(canvas))
        return;
    Vector3 eventPosition = Display::RelativeMouseAt(Vector2::op_Implicit(eventData->get_position()));
    const int32_t displayIndex = canvas->get_targetDisplay();
    if (static_cast<int32_t>(eventPosition.z) != displayIndex)
        return;
    if (eventPosition.z == 0)
        eventPosition = Vector2::op_Implicit(eventData->get_position());

    Ref<Camera> currentEventCamera = get_eventCamera();
    Vector2 pos;
    if (!Object::op_Implicit(currentEventCamera)) {
        float w = static_cast<float>(Screen::get_width());
        float h = static_cast<float>(Screen::get_height());
        Ref<Array<Ref<Display>>> displays = Display::GetStatics().displays;
        if (displayIndex > 0 && displays && displayIndex < displays->get_Length()) {
            w = static_cast<float>((*displays)[displayIndex]->get_systemWidth());
            h = static_cast<float>((*displays)[displayIndex]->get_systemHeight());
        }
        pos = Vector2(eventPosition.x / w, eventPosition.y / h);
    } else {
        pos = Vector2::op_Implicit(currentEventCamera->ScreenToViewportPoint(eventPosition));
    }
    // Outside the camera's view (a NaN from an empty screen fails too).
    if (!(pos.x >= 0 && pos.x <= 1 && pos.y >= 0 && pos.y <= 1))
        return;

    float hitDistance = FLT_MAX;
    Ray ray;
    if (Object::op_Implicit(currentEventCamera))
        ray = currentEventCamera->ScreenPointToRay(eventPosition);
    if (canvas->get_renderMode() != kScreenSpaceOverlay && m_BlockingObjects != BlockerKind::None) {
        const float distanceToClipPlane =
            Object::op_Implicit(currentEventCamera)
                ? currentEventCamera->get_farClipPlane() - currentEventCamera->get_nearClipPlane()
                : 100.0f;
        if (m_BlockingObjects == BlockerKind::Objects3D || m_BlockingObjects == BlockerKind::All) {
            RaycastHit hit{};
            hitDistance =
                Physics::Raycast(ray, hit, distanceToClipPlane, m_BlockingMask.m_Mask) ? hit.get_distance() : FLT_MAX;
        }
        if (m_BlockingObjects == BlockerKind::Objects2D || m_BlockingObjects == BlockerKind::All) {
            RaycastHit2D hit = Physics2D::Raycast(Vector2::op_Implicit(ray.origin), Vector2::op_Implicit(ray.direction),
                                                  distanceToClipPlane, m_BlockingMask.m_Mask);
            if (Object::op_Implicit(hit.get_collider()))
                hitDistance = hit.get_fraction() * distanceToClipPlane;
        }
    }

    m_RaycastResults->Clear();
    RaycastGraphics(canvas, currentEventCamera, Vector2::op_Implicit(eventPosition), m_RaycastResults);
    for (int32_t index = 0; index < m_RaycastResults->get_Count(); ++index) {
        Ref<GameObject> go = m_RaycastResults->get_Item(index)->get_gameObject();
        Ref<Transform> goTransform = go->get_transform();
        const Vector3 forward = goTransform->get_rotation() * Vector3::get_forward();
        if (m_IgnoreReversedGraphics) {
            const Vector3 cameraForward =
                Object::op_Implicit(currentEventCamera)
                    ? currentEventCamera->get_transform()->get_rotation() * Vector3::get_forward()
                    : Vector3::get_forward();
            if (!(Vector3::Dot(cameraForward, forward) > 0))
                continue;
        }
        float distance = 0;
        if (Object::op_Implicit(currentEventCamera) && canvas->get_renderMode() != kScreenSpaceOverlay) {
            distance =
                Vector3::Dot(forward, goTransform->get_position() - ray.origin) / Vector3::Dot(forward, ray.direction);
            if (distance < 0)
                continue;
        }
        if (distance >= hitDistance)
            continue;
        RaycastResult result{};
        result.m_GameObject = go;
        result.module = this;
        result.distance = distance;
        result.screenPosition = Vector2::op_Implicit(eventPosition);
        result.index = static_cast<float>(resultAppendList->get_Count());
        result.depth = m_RaycastResults->get_Item(index)->get_depth();
        result.sortingLayer = canvas->get_sortingLayerID();
        result.sortingOrder = canvas->get_sortingOrder();
        resultAppendList->Add(result);
    }
}

void GraphicRaycaster::RaycastGraphics(Ref<Canvas> canvas, Ref<Camera> eventCamera, Vector2 pointerPosition,
                                       Ref<GraphicList> results)
{
    Statics& s = GetStatics();
    Ref<CanvasGraphicRegistry::GraphicList> foundGraphics = CanvasGraphicRegistry::GetGraphicsForCanvas(canvas);
    for (int32_t i = 0; i < foundGraphics->get_Count(); ++i) {
        Ref<Graphic> graphic = foundGraphics->get_Item(i);
        // The cheap tests first: culled, not drawn, not a target, outside its rectangle.
        if (graphic->get_canvasRenderer()->get_cull() || graphic->get_depth() == -1 || !graphic->get_raycastTarget())
            continue;
        if (!RectTransformUtility::RectangleContainsScreenPoint(graphic->get_rectTransform(), pointerPosition,
                                                                eventCamera))
            continue;
        if (graphic->Raycast(pointerPosition, eventCamera))
            s.s_SortedGraphics->Add(graphic);
    }
    s.s_SortedGraphics->Sort(s.s_DepthComparison);
    for (int32_t i = 0; i < s.s_SortedGraphics->get_Count(); ++i)
        results->Add(s.s_SortedGraphics->get_Item(i));
    s.s_SortedGraphics->Clear();
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::BlockerKind;
using VorlaEngine::UI::GraphicRaycaster;

TARNIC_DEFINE_ENUM(BlockerKind, "VorlaEngine.UI", "BlockerKind", TARNIC_ENUM_VALUE(BlockerKind, None),
                   TARNIC_ENUM_VALUE(BlockerKind, Objects2D), TARNIC_ENUM_VALUE(BlockerKind, Objects3D),
                   TARNIC_ENUM_VALUE(BlockerKind, All))
TARNIC_DEFINE_CLASS(GraphicRaycaster, "VorlaEngine.UI", "GraphicRaycaster", [](TarnicClassBuilder& b) {
    b.Field("m_IgnoreReversedGraphics", &GraphicRaycaster::m_IgnoreReversedGraphics, kTarnicFieldPrivate);
    b.FieldAttribute("m_IgnoreReversedGraphics", &VorlaEngine::SerializeField::StaticClass);
    b.FieldAttribute("m_IgnoreReversedGraphics",
                     &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, []() -> TarnicObject* {
                         return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(
                             tarnic_string_new("ignoreReversedGraphics"));
                     });
    b.Field("m_BlockingObjects", &GraphicRaycaster::m_BlockingObjects, kTarnicFieldPrivate);
    b.FieldAttribute("m_BlockingObjects", &VorlaEngine::SerializeField::StaticClass);
    b.FieldAttribute("m_BlockingObjects", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass,
                     []() -> TarnicObject* {
                         return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(
                             tarnic_string_new("blockingObjects"));
                     });
    b.Field("m_BlockingMask", &GraphicRaycaster::m_BlockingMask, kTarnicFieldPrivate);
    b.FieldAttribute("m_BlockingMask", &VorlaEngine::SerializeField::StaticClass);
    b.Field("m_Canvas", &GraphicRaycaster::m_Canvas, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_RaycastResults", &GraphicRaycaster::m_RaycastResults, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<GraphicRaycaster::Statics>();
    TARNIC_STATIC_FIELD(b, GraphicRaycaster::Statics, s_SortedGraphics, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, GraphicRaycaster::Statics, s_DepthComparison, kTarnicFieldPrivate);
    b.StaticConstructor(&GraphicRaycaster::StaticConstructor);
    TARNIC_METHOD(b, GraphicRaycaster, get_canvas);
    TARNIC_VIRTUAL_METHOD(b, GraphicRaycaster, get_sortOrderPriority);
    TARNIC_VIRTUAL_METHOD(b, GraphicRaycaster, get_renderOrderPriority);
    TARNIC_VIRTUAL_METHOD(b, GraphicRaycaster, get_eventCamera);
    TARNIC_METHOD(b, GraphicRaycaster, get_ignoreReversedGraphics);
    TARNIC_METHOD(b, GraphicRaycaster, set_ignoreReversedGraphics);
    TARNIC_METHOD(b, GraphicRaycaster, get_blockingObjects);
    TARNIC_METHOD(b, GraphicRaycaster, set_blockingObjects);
    TARNIC_VIRTUAL_METHOD(b, GraphicRaycaster, Raycast);
    TARNIC_METHOD(b, GraphicRaycaster, RaycastGraphics);
})
