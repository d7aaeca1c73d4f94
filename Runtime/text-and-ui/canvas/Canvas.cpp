#include "Runtime/text-and-ui/canvas/Canvas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/references/LiveObject.h"
#include "Runtime/objects/transform/TransformHierarchy.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/mapper/ScriptMapper.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/CanvasManager.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"

namespace UI {

namespace {

const float kMinimumScaleFactor = 0.0001f;
const float kConsistentScaleFactor = 0.001f;
const int kDefaultMaterialHideFlags = 61;

void OnTransformChangedMessage(Object* receiver, int, MessagePayload* data)
{
    HandleCanvasTransformChanged(*static_cast<Canvas*>(receiver),
                                 data != nullptr ? static_cast<uint32_t>(data->intValue) : 0u);
}

void OnCanvasHierarchyChangedMessage(Object* receiver, int, MessagePayload*)
{
    HandleCanvasHierarchyChanged(*static_cast<Canvas*>(receiver));
}

// Every live canvas frees its shared device buffers once the cameras dropped theirs.
void ReleaseAllBatchBuffers()
{
    dynamic_array<Object*> canvases(kMemLabelTempAlloc);
    Object::FindObjectsOfType(Canvas::kClassID, canvases, false);
    for (Object* object : canvases)
        static_cast<Canvas*>(object)->ReleaseBatchBuffers();
}

// The kept material, made from the shader (the error shader while it is absent) when
// there is none yet or it was destroyed.
Material* GetOrMakeDefaultMaterial(PPtr<Material>& kept, const char* shaderName, const char* materialName)
{
    if (Material* material = kept.Get())
        return material;
    Shader* shader = FindShaderThroughScriptMapper(shaderName);
    if (shader == nullptr)
        shader = GetDefaultErrorShader();
    Material* material = Material::CreateMaterial(shader, kDefaultMaterialHideFlags);
    if (material != nullptr)
        material->SetName(materialName);
    kept = PPtr<Material>(material != nullptr ? material->GetInstanceID() : 0);
    return material;
}

// A camera's canvas batch applies each draw call's sheet (texture, clip rectangle) as the
// overlay drawing does.
void ApplyDrawCallProperties(const ShaderPropertySheet& sheet, const ShaderPassState& state)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().SetRendererProperties(state, sheet);
}

// The canvas-moved flag on every renderer below, not descending into other canvases.
void MarkRenderersMoved(Transform& transform, bool own)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    if (!own && gameObject->FindComponentOfType(Canvas::kClassID) != nullptr)
        return;
    if (Component* renderer = gameObject->FindComponentOfType(CanvasRenderer::kClassID))
        static_cast<CanvasRenderer*>(renderer)->SetCanvasMoved();
    for (Transform* child : transform.GetChildren())
        MarkRenderersMoved(*child, false);
}

bool SameRotation(const Quaternionf& a, const Quaternionf& b)
{
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

} // namespace

Canvas* FindCanvasInParents(Transform* transform)
{
    for (Transform* t = transform; t != nullptr; t = t->GetParent()) {
        GameObject* gameObject = t->GetGameObjectPtr();
        if (gameObject == nullptr)
            continue;
        if (Component* found = gameObject->FindComponentOfType(Canvas::kClassID))
            return static_cast<Canvas*>(found);
    }
    return nullptr;
}

CanvasBounds CanvasBounds::Empty()
{
    const float inf = std::numeric_limits<float>::infinity();
    return CanvasBounds{Vector3f(inf, inf, inf), Vector3f(-inf, -inf, -inf)};
}

void CanvasBounds::Encapsulate(const CanvasBounds& other)
{
    min = Vector3f(std::min(min.x, other.min.x), std::min(min.y, other.min.y), std::min(min.z, other.min.z));
    max = Vector3f(std::max(max.x, other.max.x), std::max(max.y, other.max.y), std::max(max.z, other.max.z));
}

VORLA_IMPLEMENT_OBJECT_CLASS(Canvas)
VORLA_REGISTER_ENGINE_CLASS(Canvas, &Canvas::InitializeClass, nullptr, &Canvas::CleanupClass);

Canvas::Canvas(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_RenderMode(kWorldSpace), m_PlaneDistance(100.0f), m_PixelPerfect(false),
      m_ReceivesEvents(true), m_OverrideSorting(false), m_OverridePixelPerfect(false),
      m_SortingBucketNormalizedSize(0.0f), m_SortingLayerID(0), m_SortingOrder(0), m_TargetDisplay(0),
      m_ScaleFactor(1.0f), m_ReferencePixelsPerUnit(100.0f), m_ParentCanvas(nullptr), m_NestedCanvases(label),
      m_NestedSortKey(0.0f), m_ElementList(*this), m_OrderDirty(true), m_BatchDirty(true), m_ColorDirty(false),
      m_BoundsDirty(true), m_Bounds(CanvasBounds::Empty()), m_CachedPlaneDistance(100.0f), m_CachedPixelPerfect(false),
      m_CachedOverrideSorting(false), m_CachedBucketSize(0.0f), m_SortingLayerValue(0)
{
    SetEnabled(true);
}

// Destructors may run on the batched-deletion thread: everything shared (the manager, the
// parent and child canvases, the device) was left in CleanupOnMainThread.
Canvas::~Canvas() = default;

void Canvas::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnTransformChangedMessage,
                           kOnTransformChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kOnCanvasHierarchyChanged, &OnCanvasHierarchyChangedMessage,
                           kOnCanvasHierarchyChanged.parameterClassID);
    CanvasManager::Create();
    GetGraphicsResetCallbacks().Register(&ReleaseAllBatchBuffers);
    GetCanvasDrawHooks().applyProperties = &ApplyDrawCallProperties;
}

void Canvas::CleanupClass()
{
    GetGraphicsResetCallbacks().Unregister(&ReleaseAllBatchBuffers);
    GetCanvasDrawHooks().applyProperties = nullptr;
    CanvasManager::Destroy();
}

void Canvas::Reset()
{
    Behaviour::Reset();
    m_RenderMode = kWorldSpace;
    m_Camera = PPtr<Camera>();
    m_PlaneDistance = 100.0f;
    m_PixelPerfect = false;
    m_ReceivesEvents = true;
    m_OverrideSorting = false;
    m_OverridePixelPerfect = false;
    m_SortingBucketNormalizedSize = 0.0f;
    m_SortingLayerID = 0;
    m_SortingOrder = 0;
    m_TargetDisplay = 0;
}

void Canvas::CleanupOnMainThread()
{
    Behaviour::CleanupOnMainThread();
    ReleaseBatchBuffers();
    m_ElementList.Clear();
    DetachFromRelatives();
}

void Canvas::DetachFromRelatives()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager != nullptr) {
        manager->RemoveRootCanvas(*this);
        manager->RemoveCanvasEntry(this);
        // Override-sorting children listed as roots forget this canvas.
        for (Canvas* root : manager->GetRootCanvases())
            if (root->m_ParentCanvas == this)
                root->m_ParentCanvas = nullptr;
    }
    if (m_ParentCanvas != nullptr) {
        m_ParentCanvas->RemoveNestedCanvas(*this);
        m_ParentCanvas = nullptr;
    }
    // Children become roots until their next hierarchy change finds them a parent.
    dynamic_array<Canvas*> children(kMemLabelTempAlloc);
    children.swap(m_NestedCanvases);
    for (Canvas* child : children) {
        child->m_ParentCanvas = nullptr;
        if (manager != nullptr && child->IsAddedToManager())
            manager->AddRootCanvas(*child);
    }
}

template <class TransferFunction> void Canvas::TransferFields(TransferFunction& transfer)
{
    Behaviour::TransferFields(transfer);
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapping()) {
        transfer.Transfer(m_Camera, "m_Camera");
    } else {
        transfer.Transfer(m_RenderMode, "m_RenderMode");
        transfer.Transfer(m_Camera, "m_Camera");
        transfer.Transfer(m_PlaneDistance, "m_PlaneDistance");
        transfer.Transfer(m_PixelPerfect, "m_PixelPerfect");
        transfer.Transfer(m_ReceivesEvents, "m_ReceivesEvents");
        transfer.Transfer(m_OverrideSorting, "m_OverrideSorting");
        transfer.Transfer(m_OverridePixelPerfect, "m_OverridePixelPerfect");
        transfer.Transfer(m_SortingBucketNormalizedSize, "m_SortingBucketNormalizedSize");
        transfer.Align();
        transfer.Transfer(m_SortingLayerID, "m_SortingLayerID");
        transfer.Transfer(m_SortingOrder, "m_SortingOrder");
        transfer.Transfer(m_TargetDisplay, "m_TargetDisplay");
        if constexpr (TransferFunction::IsReading())
            SanitizeStoredValues();
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Canvas)

void Canvas::SanitizeStoredValues()
{
    // Stored data is not trusted: a NaN bucket size becomes 0 before the clamp, and a
    // render mode outside the three modes is world space (the default).
    if (std::isnan(m_SortingBucketNormalizedSize))
        m_SortingBucketNormalizedSize = 0.0f;
    if (m_RenderMode < kScreenSpaceOverlay || m_RenderMode > kWorldSpace)
        m_RenderMode = kWorldSpace;
}

// --- Derived values

Canvas& Canvas::GetRootCanvas()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetRootCanvas() const
{
    return const_cast<Canvas*>(this)->GetRootCanvas();
}

Canvas& Canvas::GetSortingRoot()
{
    Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverrideSorting)
        canvas = canvas->m_ParentCanvas;
    return *canvas;
}

const Canvas& Canvas::GetSortingRoot() const
{
    return const_cast<Canvas*>(this)->GetSortingRoot();
}

int Canvas::GetRenderMode() const
{
    const Canvas& root = GetRootCanvas();
    if (root.m_RenderMode == kScreenSpaceCamera && root.m_Camera.Get() == nullptr)
        return kScreenSpaceOverlay;
    return root.m_RenderMode;
}

Camera* Canvas::GetCamera() const
{
    return GetRootCanvas().m_Camera.Get();
}

bool Canvas::GetPixelPerfect() const
{
    const Canvas* canvas = this;
    while (canvas->m_ParentCanvas != nullptr && !canvas->m_OverridePixelPerfect)
        canvas = canvas->m_ParentCanvas;
    return canvas->m_PixelPerfect;
}

int Canvas::GetRenderOrder() const
{
    CanvasManager* manager = GetCanvasManagerPtr();
    return manager != nullptr ? manager->GetRenderOrder(*this) : 0;
}

float Canvas::GetCanvasAlpha() const
{
    Transform* stop = m_ParentCanvas != nullptr ? m_ParentCanvas->GetTransformPtr() : nullptr;
    const float base = m_ParentCanvas != nullptr ? m_ParentCanvas->GetCanvasAlpha() : 1.0f;
    return ComputeGroupAlpha(GetTransformPtr(), stop, base);
}

RectTransform* Canvas::GetRectTransform() const
{
    Transform* transform = GetTransformPtr();
    if (transform == nullptr || !IsDerivedFrom(transform, RectTransform::kClassID))
        return nullptr;
    return static_cast<RectTransform*>(transform);
}

// --- Setters

void Canvas::SetScaleFactor(float value)
{
    Canvas& root = GetRootCanvas();
    if (value < kMinimumScaleFactor)
        value = kMinimumScaleFactor;
    if (std::isnan(value) || value == root.m_ScaleFactor)
        return;
    root.m_ScaleFactor = value;
    if (root.UpdateCanvasRectTransform(true))
        root.SendDimensionsChangedUnder();
}

void Canvas::SetReferencePixelsPerUnit(float value)
{
    Canvas& root = GetRootCanvas();
    if (value < kMinimumScaleFactor)
        value = kMinimumScaleFactor;
    if (std::isnan(value) || value == root.m_ReferencePixelsPerUnit)
        return;
    root.m_ReferencePixelsPerUnit = value;
    root.SendDimensionsChangedUnder();
}

void Canvas::SetWorldCamera(Camera* camera)
{
    Canvas& root = GetRootCanvas();
    const int32_t id = camera != nullptr ? camera->GetInstanceID() : 0;
    if (id == root.m_Camera.GetInstanceID())
        return;
    root.m_Camera = PPtr<Camera>(id);
    if (root.m_RenderMode == kScreenSpaceCamera && root.UpdateCanvasRectTransform(true))
        root.SendDimensionsChangedUnder();
}

void Canvas::SetOverrideSorting(bool on)
{
    if (m_ParentCanvas == nullptr || on == m_OverrideSorting)
        return;
    OnOverrideSortingChanged(on);
}

void Canvas::SetSortingLayerID(int32_t id)
{
    if (GetRenderMode() == kScreenSpaceOverlay || (m_ParentCanvas != nullptr && !m_OverrideSorting))
        return;
    TagManager* tags = GetTagManagerPtr();
    if (tags == nullptr || !tags->IsSortingLayerIDValid(static_cast<uint32_t>(id)))
        id = 0;
    if (id == m_SortingLayerID)
        return;
    m_SortingLayerID = id;
    RefreshSortingLayerValue();
}

void Canvas::SetSortingOrder(int order)
{
    if (m_ParentCanvas != nullptr && !m_OverrideSorting)
        return;
    m_SortingOrder = static_cast<int16_t>(order);
    if (GetRenderMode() == kScreenSpaceOverlay)
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortRootCanvases();
}

void Canvas::SetRenderMode(int mode)
{
    if (mode < kScreenSpaceOverlay || mode > kWorldSpace || mode == m_RenderMode)
        return;
    m_RenderMode = mode;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->SortRootCanvases();
    if (!UpdateCanvasRectTransform(true))
        return;
    const LiveObject<Canvas> self(*this);
    SendDimensionsChangedUnder();
    if (!self.Alive())
        return;
    SetOrderDirty();
    SetBatchDirty();
}

void Canvas::SetPlaneDistance(float distance)
{
    if (distance == m_PlaneDistance)
        return;
    m_PlaneDistance = distance;
    if (IsRootCanvas() && IsAddedToManager())
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->SortRootCanvases();
    UpdateCanvasRectTransform(true);
}

void Canvas::SetTargetDisplay(int display)
{
    m_TargetDisplay = static_cast<int8_t>(std::clamp(display, -128, 127));
    UpdateCanvasRectTransform(true);
}

void Canvas::SetPixelPerfect(bool on)
{
    if (on == m_PixelPerfect)
        return;
    m_PixelPerfect = on;
    SendDimensionsChangedUnder();
}

void Canvas::SetOverridePixelPerfect(bool on)
{
    if (on == m_OverridePixelPerfect)
        return;
    m_OverridePixelPerfect = on;
    SendDimensionsChangedUnder();
}

void Canvas::SetSortingBucketNormalizedSize(float size)
{
    size = std::isnan(size) ? 0.0f : std::clamp(size, 0.0f, 1.0f);
    if (size == m_SortingBucketNormalizedSize)
        return;
    m_SortingBucketNormalizedSize = size;
    SetOrderDirty();
    SetBatchDirty();
}

void Canvas::SendDimensionsChangedUnder()
{
    if (Transform* transform = GetTransformPtr())
        transform->BroadcastMessage(kOnRectTransformDimensionsChange, nullptr);
}

void Canvas::RefreshSortingLayerValue()
{
    TagManager* tags = GetTagManagerPtr();
    m_SortingLayerValue =
        tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(m_SortingLayerID)) : 0;
}

void Canvas::RefreshElementMatrix()
{
    Transform* rootTransform = GetRootCanvas().GetTransformPtr();
    m_ElementList.matrix = rootTransform != nullptr ? rootTransform->GetWorldToLocalMatrix() : Matrix4x4f();
}

void Canvas::SetOrderDirtyRecursive()
{
    m_OrderDirty = true;
    for (Canvas* child : m_NestedCanvases)
        child->SetOrderDirtyRecursive();
}

// --- Joining, leaving and the parent

void Canvas::JoinUpdateManager()
{
    CanvasManager* manager = GetCanvasManagerPtr();
    if (manager != nullptr)
        manager->AddRootCanvas(*this);
    if (Transform* transform = GetTransformPtr())
        transform->BroadcastMessage(kOnCanvasHierarchyChanged, nullptr);
    // The canvas looks for its parent itself rather than through the message above, which
    // reaches it only once the message table is built: a canvas added under another one
    // must know its parent at once, or a setter of the same frame (override sorting) is lost.
    UpdateParentCanvas();
    RefreshElementMatrix();
    SetOrderDirty();
    SetBatchDirty();
    if (m_ParentCanvas != nullptr) {
        m_ParentCanvas->SetOrderDirty();
        m_ParentCanvas->SetBatchDirty();
    }
}

void Canvas::LeaveUpdateManager()
{
    LeavePlace(m_ParentCanvas, m_OverrideSorting);
    if (Transform* transform = GetTransformPtr())
        transform->BroadcastMessage(kOnCanvasHierarchyChanged, nullptr);
    m_ParentCanvas = nullptr;
    m_BatchSet.Sync();
    m_ElementList.Clear();
    ReleaseBatchBuffers();
}

void Canvas::LeavePlace(Canvas* parent, bool overrideSorting)
{
    if (parent == nullptr || overrideSorting) {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->RemoveRootCanvas(*this);
    } else {
        parent->RemoveNestedCanvas(*this);
    }
}

void Canvas::TakePlace(Canvas* parent, bool overrideSorting)
{
    if (parent == nullptr || overrideSorting) {
        if (CanvasManager* manager = GetCanvasManagerPtr())
            manager->AddRootCanvas(*this);
    } else {
        parent->AddNestedCanvas(*this);
    }
}

bool Canvas::RemoveNestedCanvas(Canvas& child)
{
    auto it = std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &child);
    if (it == m_NestedCanvases.end())
        return false;
    m_NestedCanvases.erase(it);
    SetOrderDirty();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveCanvasEntry(&child);
    return true;
}

void Canvas::AddNestedCanvas(Canvas& child)
{
    SetOrderDirty();
    if (std::find(m_NestedCanvases.begin(), m_NestedCanvases.end(), &child) == m_NestedCanvases.end())
        m_NestedCanvases.push_back(&child);
}

void Canvas::UpdateParentCanvas()
{
    Canvas* found = nullptr;
    Transform* transform = GetTransformPtr();
    Transform* from = transform != nullptr ? transform->GetParent() : nullptr;
    while (from != nullptr) {
        Canvas* candidate = FindCanvasInParents(from);
        if (candidate == nullptr)
            break;
        GameObject* gameObject = candidate->GetGameObjectPtr();
        if ((gameObject != nullptr && gameObject->IsActive()) || candidate->IsAddedToManager()) {
            found = candidate;
            break;
        }
        Transform* candidateTransform = candidate->GetTransformPtr();
        from = candidateTransform != nullptr ? candidateTransform->GetParent() : nullptr;
    }
    if (found == m_ParentCanvas)
        return;

    SetBoundsDirty();
    for (Canvas* c = m_ParentCanvas; c != nullptr; c = c->m_ParentCanvas)
        c->SetBoundsDirty();
    for (Canvas* c = found; c != nullptr; c = c->m_ParentCanvas)
        c->SetBoundsDirty();

    LeavePlace(m_ParentCanvas, m_OverrideSorting);
    TakePlace(found, m_OverrideSorting);
    m_ParentCanvas = found;
    RefreshElementMatrix();
    SetOrderDirty();
    SetBatchDirty();
}

void Canvas::OnOverrideSortingChanged(bool on)
{
    m_OverrideSorting = on;
    if (m_ParentCanvas == nullptr)
        return;
    CanvasManager* manager = GetCanvasManagerPtr();
    if (on) {
        m_ParentCanvas->RemoveNestedCanvas(*this);
        if (manager != nullptr)
            manager->AddRootCanvas(*this);
    } else {
        m_ParentCanvas->AddNestedCanvas(*this);
        if (manager != nullptr)
            manager->RemoveRootCanvas(*this);
    }
    if (Transform* transform = GetTransformPtr())
        transform->BroadcastMessage(kOnCanvasHierarchyChanged, nullptr);
    RefreshElementMatrix();
    SetOrderDirty();
    SetBatchDirty();
}

void HandleCanvasHierarchyChanged(Canvas& canvas)
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->SetAllCanvasesOrderDirty();
    if (canvas.IsAddedToManager())
        canvas.UpdateParentCanvas();
}

void HandleCanvasTransformChanged(Canvas& canvas, uint32_t flags)
{
    canvas.OnTransformChanged(flags);
}

void Canvas::OnTransformChanged(uint32_t flags)
{
    if (!IsAddedToManager())
        return;
    if (flags & kTransformChangedParent)
        UpdateParentCanvas();
    if ((flags & kTransformChangedSiblingOrder) && m_ParentCanvas != nullptr)
        m_ParentCanvas->SetOrderDirty();
    if (Transform* transform = GetTransformPtr())
        MarkRenderersMoved(*transform, true);
    RefreshElementMatrix();
    SetOrderDirty();
    SetBatchDirty();
}

// --- Load and consistency

void Canvas::AwakeAfterLoad(int mode)
{
    Behaviour::AwakeAfterLoad(mode);
    SetOrderDirty();
    SetBatchDirty();
    if ((mode & 0x5) != 0 && IsAddedToManager()) {
        if (!UpdateCanvasRectTransform(true))
            return;
        const LiveObject<Canvas> self(*this);
        SendDimensionsChangedUnder();
        if (!self.Alive())
            return;
    }
    if ((mode & 0xd) != 0)
        RefreshSortingLayerValue();
    if ((mode & 0x10) != 0) {
        if (m_PlaneDistance != m_CachedPlaneDistance) {
            m_CachedPlaneDistance = m_PlaneDistance;
            if (IsRootCanvas()) {
                if (CanvasManager* manager = GetCanvasManagerPtr())
                    manager->SortRootCanvases();
                SetOrderDirty();
                SetBatchDirty();
            }
        }
        if (m_PixelPerfect != m_CachedPixelPerfect) {
            m_CachedPixelPerfect = m_PixelPerfect;
            SendDimensionsChangedUnder();
        }
        if (m_OverrideSorting != m_CachedOverrideSorting) {
            m_CachedOverrideSorting = m_OverrideSorting;
            OnOverrideSortingChanged(m_OverrideSorting);
        }
        if (m_SortingBucketNormalizedSize != m_CachedBucketSize) {
            m_SortingBucketNormalizedSize = std::clamp(m_SortingBucketNormalizedSize, 0.0f, 1.0f);
            if (m_SortingBucketNormalizedSize != m_CachedBucketSize) {
                m_CachedBucketSize = m_SortingBucketNormalizedSize;
                SetOrderDirty();
                SetBatchDirty();
            }
        }
    }
}

void Canvas::CheckConsistency()
{
    Behaviour::CheckConsistency();
    if (m_ScaleFactor < kConsistentScaleFactor)
        m_ScaleFactor = kConsistentScaleFactor;
    m_SortingBucketNormalizedSize =
        std::isnan(m_SortingBucketNormalizedSize) ? 0.0f : std::clamp(m_SortingBucketNormalizedSize, 0.0f, 1.0f);
    CanvasManager* manager = GetCanvasManagerPtr();
    if (m_ParentCanvas != nullptr) {
        const dynamic_array<Canvas*>& siblings = m_ParentCanvas->m_NestedCanvases;
        const bool listed = std::find(siblings.begin(), siblings.end(), this) != siblings.end();
        if (listed && m_OverrideSorting) {
            m_ParentCanvas->RemoveNestedCanvas(*this);
            if (manager != nullptr)
                manager->AddRootCanvas(*this);
        } else if (!listed && !m_OverrideSorting) {
            if (manager != nullptr)
                manager->RemoveRootCanvas(*this);
            m_ParentCanvas->AddNestedCanvas(*this);
        }
    }
    if (GetRenderMode() == kScreenSpaceOverlay && manager != nullptr)
        manager->SortRootCanvases();
    // A canvas sits on a rect transform: a GameObject with a plain one gets it replaced.
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->FindComponentOfType(RectTransform::kClassID) == nullptr) {
        EngineString error;
        if (AddComponent(*gameObject, RectTransform::kClassID, nullptr, &error) == nullptr)
            ErrorStringObject(error.c_str(), GetInstanceID());
    }
    SetOrderDirty();
    SetBatchDirty();
}

// --- Fitting to the screen

bool Canvas::UpdateCanvasRectTransform(bool force)
{
    // The refit sends dimension messages whose handlers may destroy this canvas (or its game
    // object): after each one the canvas is resolved again by its instance id.
    const LiveObject<Canvas> self(*this);
    if (m_RenderMode == kWorldSpace || m_ParentCanvas != nullptr)
        return RefitNestedCanvases();
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr)
        return true;
    uint32_t changed = 0;
    if (m_RenderMode == kScreenSpaceOverlay) {
        Vector3f position = rect->GetLocalPosition();
        if (position.z != 0.0f) {
            position.z = 0.0f;
            rect->SetLocalPositionNoNotify(position);
            changed |= kTransformChangedPosition;
        }
    }
    rect->SetAnchorMin(Vector2f(0.0f, 0.0f));
    if (!self.Alive())
        return false;
    rect->SetAnchorMax(Vector2f(0.0f, 0.0f));
    if (!self.Alive())
        return false;
    rect->SetPivot(Vector2f(0.5f, 0.5f));
    if (!self.Alive())
        return false;

    const float s = m_ScaleFactor;
    const int mode = GetRenderMode();
    float width = 0.0f, height = 0.0f;
    Vector3f scale(s, s, 1.0f);
    if (mode == kScreenSpaceOverlay) {
        GetDisplaySize(m_TargetDisplay, width, height);
    } else {
        Camera* camera = GetCamera();
        const Rectf viewport = camera->GetScreenViewportRect();
        width = viewport.width;
        height = viewport.height;
        float unitsPerPixel = 1.0f;
        if (height != 0.0f && !std::isnan(height)) {
            const float worldHeight =
                camera->GetOrthographic()
                    ? 2.0f * camera->GetOrthographicSize()
                    : 2.0f * m_PlaneDistance * std::tan(camera->GetFieldOfView() * 0.5f / 360.0f * 2.0f * 3.1415927f);
            unitsPerPixel = worldHeight / height;
        }
        scale = Vector3f(unitsPerPixel * s, unitsPerPixel * s, unitsPerPixel * s);
    }
    const Vector2f sizeDelta(width / s, height / s);
    if (!(rect->GetSizeDelta() == sizeDelta)) {
        rect->SetSizeDelta(sizeDelta);
        if (!self.Alive())
            return false;
    }
    if (!(rect->GetLocalScale() == scale)) {
        rect->SetLocalScaleNoNotify(scale);
        changed |= kTransformChangedScale;
    }
    if (mode == kScreenSpaceOverlay) {
        rect->SetAnchoredPosition(Vector2f(width * 0.5f, height * 0.5f));
        if (!self.Alive())
            return false;
        const Quaternionf identity = Quaternionf::identity();
        if (!SameRotation(rect->GetRotation(), identity)) {
            rect->SetRotationNoNotify(identity);
            changed |= kTransformChangedRotation;
        }
    } else if (force) {
        changed |= AlignToCamera();
    }
    if (changed != 0) {
        rect->NotifyTransformChanged(changed);
        if (!self.Alive())
            return false;
    }
    return RefitNestedCanvases();
}

bool Canvas::RefitNestedCanvases()
{
    const LiveObject<Canvas> self(*this);
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i) {
        m_NestedCanvases[i]->UpdateCanvasRectTransform(true);
        if (!self.Alive())
            return false;
    }
    return true;
}

uint32_t Canvas::AlignToCamera()
{
    if (m_ParentCanvas != nullptr || GetRenderMode() != kScreenSpaceCamera)
        return 0;
    Camera* camera = GetCamera();
    Transform* cameraTransform = camera != nullptr ? camera->GetTransformPtr() : nullptr;
    Transform* transform = GetTransformPtr();
    if (cameraTransform == nullptr || transform == nullptr || cameraTransform->IsChildOf(*transform))
        return 0;
    const Quaternionf rotation = cameraTransform->GetRotation();
    const Vector3f position =
        cameraTransform->GetPosition() + RotateVectorByQuat(rotation, Vector3f(0.0f, 0.0f, m_PlaneDistance));
    uint32_t changed = 0;
    if (!(transform->GetPosition() == position)) {
        transform->SetPositionNoNotify(position);
        changed |= kTransformChangedPosition;
    }
    if (!SameRotation(transform->GetRotation(), rotation)) {
        transform->SetRotationNoNotify(rotation);
        changed |= kTransformChangedRotation;
    }
    return changed;
}

CanvasBounds Canvas::GetBounds()
{
    if (!m_BoundsDirty)
        return m_Bounds;
    m_BatchSet.Sync();
    CanvasBounds bounds{m_BatchSet.boundsMin, m_BatchSet.boundsMax};
    for (Canvas* child : m_NestedCanvases)
        bounds.Encapsulate(child->GetBounds());
    m_Bounds = bounds;
    m_BoundsDirty = false;
    return m_Bounds;
}

Matrix4x4f Canvas::GetOverlayProjection() const
{
    float width = 0.0f, height = 0.0f;
    GetDisplaySize(GetTargetDisplay(), width, height);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, width, 0.0f, height, -1000.0f, 1000.0f);
    Transform* rootTransform = GetRootCanvas().GetTransformPtr();
    if (rootTransform != nullptr)
        projection = projection * rootTransform->GetLocalToWorldMatrix();
    return projection;
}

// --- Batching and drawing

bool Canvas::IsBatchDirty() const
{
    return m_BatchDirty || m_BatchSet.geometryFailed.load(std::memory_order_acquire);
}

void Canvas::UpdateBatches(bool forceRectRefit)
{
    m_BatchSet.Sync();
    // Buffers that could not be written last frame: build again.
    if (m_BatchSet.TakeGeometryFailure())
        m_BatchDirty = true;
    if (forceRectRefit && !UpdateCanvasRectTransform(true))
        return;
    const float alpha = GetCanvasAlpha();
    if (m_OrderDirty)
        RebuildElementOrder();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->SyncDirtyRenderers(*this);
    if (m_BatchDirty || m_ColorDirty) {
        CanvasBatchSettings settings;
        settings.screenSpace = GetRenderMode() != kWorldSpace;
        const float bucket = GetRootCanvas().m_SortingBucketNormalizedSize;
        settings.bucketSize = bucket == 0.0f ? 0.1f : bucket;
        settings.cellSize = GetDepthCellSize();
        const int32_t count = alpha > 0.0f ? static_cast<int32_t>(m_ElementList.records.size()) : 0;
        // New colours alone keep the order, batches and bounds of the last build.
        const bool recoloured = !m_BatchDirty && ScheduleCanvasRecolour(m_BatchSet, count, m_ElementList.records.data(),
                                                                        m_ElementList.vertexTotal,
                                                                        m_ElementList.indexTotal, settings, alpha);
        if (!recoloured) {
            ScheduleCanvasBatchJobs(m_BatchSet, count, m_ElementList.records.data(), m_ElementList.vertexTotal,
                                    m_ElementList.indexTotal, settings, alpha);
            for (Canvas* c = this; c != nullptr; c = c->m_ParentCanvas)
                c->SetBoundsDirty();
        }
        m_BatchDirty = false;
        m_ColorDirty = false;
    }
    for (size_t i = 0; i < m_NestedCanvases.size(); ++i)
        m_NestedCanvases[i]->UpdateBatches(forceRectRefit);
}

int32_t Canvas::GetDepthCellSize() const
{
    RectTransform* rect = GetRectTransform();
    if (rect == nullptr)
        return 120;
    const float bucket = GetRootCanvas().m_SortingBucketNormalizedSize;
    const float s = bucket == 0.0f ? 0.1f : bucket;
    const Vector2f size = rect->GetSizeDelta();
    const float c = std::max(size.x, size.y) * s;
    const int32_t cell = std::isnan(c) ? 0 : static_cast<int32_t>(std::clamp(c, -2147483520.0f, 2147483520.0f));
    return cell < 2 ? 1 : cell;
}

void Canvas::RegisterRenderersBelow(Transform& transform, int& counter)
{
    GameObject* gameObject = transform.GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    Component* found = gameObject->FindComponentOfType(CanvasRenderer::kClassID);
    if (found == nullptr) {
        for (Transform* child : transform.GetChildren())
            RegisterRenderersBelow(*child, counter);
        return;
    }
    CanvasRenderer& renderer = *static_cast<CanvasRenderer*>(found);
    Canvas* owner = FindCanvasInParents(&transform);
    if (owner == this) {
        renderer.RegisterWithCanvas(*this, false);
        for (Transform* child : transform.GetChildren())
            RegisterRenderersBelow(*child, counter);
        if (renderer.GetHasPopInstruction())
            renderer.RegisterWithCanvas(*this, true);
        return;
    }
    // A renderer of a canvas further down: that child canvas takes one placeholder.
    Canvas* child = owner;
    while (child != nullptr && child->m_ParentCanvas != this)
        child = child->m_ParentCanvas;
    if (child == nullptr || child->m_NestedSortKey != -1.0f)
        return;
    CanvasElementRecord record;
    record.placeholder = true;
    record.orderIndex = static_cast<int32_t>(m_ElementList.records.size());
    record.matrix = m_ElementList.matrix;
    if (Transform* childTransform = child->GetTransformPtr())
        record.matrix = m_ElementList.matrix * childTransform->GetLocalToWorldMatrix();
    if (RectTransform* rect = child->GetRectTransform()) {
        const Rectf r = rect->GetRect();
        record.localMin = Vector3f(r.x, r.y, 0.0f);
        record.localMax = Vector3f(r.x + r.width, r.y + r.height, 0.0f);
    }
    record.UpdateCanvasBounds();
    m_ElementList.records.push_back(record);
    child->m_NestedSortKey = static_cast<float>(counter);
    ++counter;
}

int Canvas::NumberDepths(Canvas& canvas, int counter)
{
    size_t nextChild = 0;
    size_t accounted = 0;
    const dynamic_array<CanvasElementRecord>& records = canvas.m_ElementList.records;
    for (CanvasElementSlot* slot : canvas.m_ElementList.slots) {
        if (slot == nullptr)
            continue;
        // Records before this slot's that are placeholders stand for the next children.
        while (static_cast<size_t>(slot->recordIndex) > accounted) {
            if (records[accounted].placeholder && nextChild < canvas.m_NestedCanvases.size())
                counter = NumberDepths(*canvas.m_NestedCanvases[nextChild++], counter);
            ++accounted;
        }
        slot->absoluteDepth = counter++;
        accounted = static_cast<size_t>(slot->recordIndex) + 1;
    }
    while (nextChild < canvas.m_NestedCanvases.size())
        counter = NumberDepths(*canvas.m_NestedCanvases[nextChild++], counter);
    return counter;
}

void Canvas::RebuildElementOrder()
{
    m_BatchSet.Sync();
    m_ElementList.Clear();
    for (Canvas* child : m_NestedCanvases)
        child->m_NestedSortKey = -1.0f;
    int counter = 0;
    if (Transform* transform = GetTransformPtr())
        RegisterRenderersBelow(*transform, counter);
    std::stable_sort(m_NestedCanvases.begin(), m_NestedCanvases.end(), [](const Canvas* a, const Canvas* b) {
        if (a->GetRenderMode() != kScreenSpaceOverlay) {
            if (a->GetSortingLayerValue() != b->GetSortingLayerValue())
                return a->GetSortingLayerValue() < b->GetSortingLayerValue();
        }
        if (a->GetSortingOrder() != b->GetSortingOrder())
            return a->GetSortingOrder() < b->GetSortingOrder();
        const float keyA = a->m_NestedSortKey < 0.0f ? std::numeric_limits<float>::infinity() : a->m_NestedSortKey;
        const float keyB = b->m_NestedSortKey < 0.0f ? std::numeric_limits<float>::infinity() : b->m_NestedSortKey;
        return keyA < keyB;
    });
    NumberDepths(GetSortingRoot(), 0);
    m_OrderDirty = false;
    m_BatchDirty = true;
}

void Canvas::ReleaseBatchBuffers()
{
    NotifyGeometryUsers(m_GeometryUsers, kGeometryReleased);
    m_BatchSet.Release();
    SetOrderDirty();
    SetBatchDirty();
}

void Canvas::WaitForBatches()
{
    m_BatchSet.Sync();
}

void Canvas::DrawBatch(const CanvasBatch& batch)
{
    Material* material = PPtr<Material>(batch.materialID).Get();
    if (material == nullptr || !IsGfxDevicePresent())
        return;
    Shader* shader = material->GetShader();
    if (shader == nullptr)
        return;
    ShaderDesc::RuntimeShader* runtime = shader->GetRuntimeShader();
    const int32_t subShaderIndex = shader->GetActiveSubShaderIndex();
    if (runtime == nullptr || subShaderIndex < 0 || static_cast<size_t>(subShaderIndex) >= runtime->subShaders.size())
        return;
    const int32_t passCount =
        static_cast<int32_t>(runtime->subShaders[static_cast<size_t>(subShaderIndex)]->passes.size());
    GfxDevice& device = GetGfxDevice();
    ShaderPassState& state = GetGlobalShaderPassState();
    VertexStreamSource stream;
    stream.buffer = m_BatchSet.vertexBuffer->GetBuffer();
    stream.stride = kCanvasVertexStride;
    GfxBuffer* indexBuffer = m_BatchSet.indexBuffer->GetBuffer();
    // Every draw call of the batch is drawn for one pass before the next pass begins.
    for (int32_t pass = 0; pass < passCount; ++pass) {
        const ChannelAssigns* channels = material->SetPass(pass, state, subShaderIndex);
        if (channels == nullptr)
            continue;
        for (int32_t i = 0; i < batch.drawCallCount; ++i) {
            const CanvasDrawCall& call = m_BatchSet.drawCalls[static_cast<size_t>(batch.firstDrawCall + i)];
            if (call.properties != nullptr)
                device.SetRendererProperties(state, *call.properties);
            device.DrawBuffers(indexBuffer, &stream, 1, &call.range, 1, m_BatchSet.declaration, *channels);
        }
    }
}

void Canvas::RenderOverlay()
{
    WaitForBatches();
    if (m_BatchSet.batches.empty()) {
        for (Canvas* child : m_NestedCanvases)
            child->RenderOverlay();
        return;
    }
    size_t cursor = 0;
    for (const CanvasBatch& batch : m_BatchSet.batches) {
        if (batch.nestedCanvas != 0 && cursor < m_NestedCanvases.size()) {
            m_NestedCanvases[cursor++]->RenderOverlay();
            continue;
        }
        if (!IsGfxDevicePresent())
            continue;
        GfxDevice& device = GetGfxDevice();
        device.SetProjectionMatrix(GetOverlayProjection());
        device.SetViewMatrix(Matrix4x4f());
        device.SetWorldMatrix(Matrix4x4f());
        if (m_BatchSet.vertexBuffer != nullptr && m_BatchSet.indexBuffer != nullptr)
            DrawBatch(batch);
    }
}

uint32_t CanvasSortingKey(int32_t sortingLayerValue, int32_t sortingOrder)
{
    return ((static_cast<uint32_t>(sortingLayerValue) << 16) ^ 0x80000000u) |
           static_cast<uint32_t>(sortingOrder + 32768);
}

void Canvas::AddBatchToCamera(const CanvasBatch& batch, Camera* camera, const Matrix4x4f& rootMatrix, int32_t layer,
                              int counter)
{
    Canvas& sortingRoot = GetSortingRoot();
    const CanvasBounds bounds = sortingRoot.GetBounds();
    const float inf = std::numeric_limits<float>::infinity();
    if ((bounds.min.x == inf && bounds.min.y == inf && bounds.min.z == inf) ||
        (bounds.max.x == -inf && bounds.max.y == -inf && bounds.max.z == -inf))
        return;
    const AABB localBounds((bounds.min + bounds.max) * 0.5f, (bounds.max - bounds.min) * 0.5f);
    CanvasBatchIntermediateRenderer* renderer = CreateCanvasBatchIntermediateRenderer(
        m_GeometryUsers, m_BatchSet.vertexBuffer, m_BatchSet.declaration, static_cast<int32_t>(kCanvasVertexStride),
        m_BatchSet.indexBuffer, rootMatrix, static_cast<uint16_t>(counter), localBounds, batch.materialID, layer, 0, 0,
        camera);
    renderer->SetSortingKey(CanvasSortingKey(sortingRoot.m_SortingLayerValue, sortingRoot.m_SortingOrder));
    for (int32_t i = 0; i < batch.drawCallCount; ++i) {
        const CanvasDrawCall& call = m_BatchSet.drawCalls[static_cast<size_t>(batch.firstDrawCall + i)];
        renderer->AddSubBatch(call.range, call.properties);
    }
}

void Canvas::RenderForCamera(Camera* camera, int& batchCounter, bool standalone)
{
    WaitForBatches();
    if (camera == nullptr)
        return;
    if (!standalone && !camera->IsAddedToManager())
        return;
    const int32_t layer = static_cast<int32_t>(GetGameObject().GetLayer());
    Transform* rootTransform = GetRootCanvas().GetTransformPtr();
    const Matrix4x4f rootMatrix = rootTransform != nullptr ? rootTransform->GetLocalToWorldMatrix() : Matrix4x4f();
    if (m_BatchSet.batches.empty()) {
        for (Canvas* child : m_NestedCanvases)
            child->RenderForCamera(camera, batchCounter, standalone);
        return;
    }
    size_t cursor = 0;
    for (const CanvasBatch& batch : m_BatchSet.batches) {
        if (batch.nestedCanvas != 0 && cursor < m_NestedCanvases.size()) {
            m_NestedCanvases[cursor++]->RenderForCamera(camera, batchCounter, standalone);
            continue;
        }
        ++batchCounter;
        AddBatchToCamera(batch, camera, rootMatrix, layer, batchCounter);
    }
}

// --- Default materials

Material* Canvas::GetDefaultCanvasMaterial()
{
    static PPtr<Material> s_Material;
    return GetOrMakeDefaultMaterial(s_Material, "UI/Default", "Default UI Material");
}

Material* Canvas::GetETC1SupportedCanvasMaterial()
{
    static PPtr<Material> s_Material;
    return GetOrMakeDefaultMaterial(s_Material, "UI/DefaultETC1", "ETC1 Supported UI Material");
}

} // namespace UI
