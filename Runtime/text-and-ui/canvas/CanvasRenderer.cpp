#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/objects/transform/TransformHierarchy.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasManager.h"
#include "Runtime/textures/Texture.h"
#include "Runtime/textures/Texture2D.h"

namespace UI {

namespace {

const char kMaterialIndexError[] = "Failed setting material. Index is out of bounds.";
// Steps whose rebatch request depends on kDirtyRebatch; every other step always rebatches.
const uint16_t kConditionalRebatchSteps =
    CanvasRenderer::kDirtyTransform | CanvasRenderer::kDirtyBounds | CanvasRenderer::kDirtyClip;
const uint32_t kTransformChangedCanvasOwnMove = 0x10;

Vector3f EmptyLocalMin()
{
    const float inf = std::numeric_limits<float>::infinity();
    return Vector3f(inf, inf, inf);
}

Vector3f EmptyLocalMax()
{
    return -EmptyLocalMin();
}

void OnRendererTransformChangedMessage(Object* receiver, int, MessagePayload* data)
{
    static_cast<CanvasRenderer*>(receiver)->OnTransformChanged(data != nullptr ? static_cast<uint32_t>(data->intValue)
                                                                               : 0u);
}

void OnCanvasGroupChangedMessage(Object* receiver, int, MessagePayload*)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasGroupChanged();
}

void OnRendererCanvasHierarchyChangedMessage(Object* receiver, int, MessagePayload*)
{
    static_cast<CanvasRenderer*>(receiver)->OnCanvasHierarchyChanged();
}

// Resizes a material list; false (logged) for a negative count, which would index it.
bool ResizeMaterials(dynamic_array<int32_t>& materials, int count)
{
    if (count < 0) {
        ErrorString(kMaterialIndexError);
        return false;
    }
    if (static_cast<size_t>(count) == materials.size())
        return false;
    materials.resize(static_cast<size_t>(count));
    return true;
}

} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS(CanvasRenderer)
VORLA_REGISTER_ENGINE_CLASS(CanvasRenderer, &CanvasRenderer::InitializeClass, nullptr, nullptr);

CanvasRenderer::CanvasRenderer(MemoryLabel label, CreationMode mode)
    : Component(label, mode), m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_MeshData(nullptr), m_LocalMin(EmptyLocalMin()),
      m_LocalMax(EmptyLocalMax()), m_Submeshes(label), m_Materials(label), m_PopMaterials(label), m_Texture(0),
      m_TextureSize(0.0f, 0.0f, 0.0f, 0.0f), m_TextureIsAlphaOnly(false), m_AlphaTexture(0), m_Cull(false),
      m_RectClipping(false), m_ClipRect(0.0f, 0.0f, 0.0f, 0.0f), m_HasPopInstruction(false), m_Canvas(nullptr),
      m_VertexTotal(0), m_IndexTotal(0), m_CanvasMoved(false), m_DirtyFlags(0)
{
}

// Destructors may run on the batched-deletion thread: the slots, the canvas and the
// manager were left in CleanupOnMainThread; only the own (atomically counted) mesh data is
// released here.
CanvasRenderer::~CanvasRenderer()
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
}

template <class TransferFunction> void CanvasRenderer::TransferFields(TransferFunction& transfer)
{
    Component::TransferFields(transfer);
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(CanvasRenderer)

void CanvasRenderer::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnTransformChanged, &OnRendererTransformChangedMessage,
                           kOnTransformChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kOnCanvasGroupChanged, &OnCanvasGroupChangedMessage,
                           kOnCanvasGroupChanged.parameterClassID);
    RegisterMessageHandler(kClassID, kOnCanvasHierarchyChanged, &OnRendererCanvasHierarchyChangedMessage,
                           kOnCanvasHierarchyChanged.parameterClassID);
}

void CanvasRenderer::Raise(uint16_t flags)
{
    m_DirtyFlags = static_cast<uint16_t>(m_DirtyFlags | flags);
}

void CanvasRenderer::Notify()
{
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->AddDirtyRenderer(m_Canvas, this);
}

// --- Setters

void CanvasRenderer::SetColor(const ColorRGBA& color)
{
    m_Color = color;
    Raise(kDirtyColor | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetMesh(Mesh* mesh)
{
    if (m_MeshData != nullptr)
        m_MeshData->Release();
    m_MeshData = nullptr;
    m_Submeshes.clear();
    m_LocalMin = EmptyLocalMin();
    m_LocalMax = EmptyLocalMax();
    if (mesh != nullptr) {
        m_MeshData = mesh->AcquireSharedMeshData();
        const AABB& bounds = mesh->GetLocalAABB();
        m_LocalMin = bounds.m_Center - bounds.m_Extent;
        m_LocalMax = bounds.m_Center + bounds.m_Extent;
        const uint32_t count = mesh->GetSubMeshCount();
        if (count > kMaxCanvasSubmeshes)
            ReportLogMessageFormat(kLogModeWarning, mesh->GetInstanceID(), __LINE__,
                                   "Mesh '%s' has more than the %d submeshes. Extra submeshes will be ignored.",
                                   mesh->GetName(), static_cast<int>(kMaxCanvasSubmeshes));
        for (uint32_t i = 0; i < count; ++i)
            m_Submeshes.push_back(mesh->GetSubMesh(i));
    }
    Raise(kDirtyMesh | kDirtyLocalBounds | kDirtyBounds | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetMaterialCount(int count)
{
    if (!ResizeMaterials(m_Materials, count))
        return;
    Raise(kDirtyMaterials | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetPopMaterialCount(int count)
{
    if (!ResizeMaterials(m_PopMaterials, count))
        return;
    Raise(kDirtyMaterials | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetMaterial(Material* material, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Materials.size()) {
        ErrorString(kMaterialIndexError);
        return;
    }
    const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
    if (m_Materials[static_cast<size_t>(index)] == id)
        return;
    m_Materials[static_cast<size_t>(index)] = id;
    Raise(kDirtyMaterials | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetPopMaterial(Material* material, int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_PopMaterials.size()) {
        ErrorString(kMaterialIndexError);
        return;
    }
    const int32_t id = material != nullptr ? material->GetInstanceID() : 0;
    if (m_PopMaterials[static_cast<size_t>(index)] == id)
        return;
    m_PopMaterials[static_cast<size_t>(index)] = id;
    Raise(kDirtyMaterials | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetTexture(Texture* texture)
{
    TextureID id = 0;
    bool alphaOnly = false;
    m_TextureSize = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    if (texture != nullptr) {
        id = texture->GetTextureID();
        const float width = static_cast<float>(texture->GetDataWidth());
        const float height = static_cast<float>(texture->GetDataHeight());
        m_TextureSize =
            Vector4f(width != 0.0f ? 1.0f / width : 0.0f, height != 0.0f ? 1.0f / height : 0.0f, width, height);
        alphaOnly = IsDerivedFrom(texture, Texture2D::kClassID) &&
                    static_cast<Texture2D*>(texture)->GetTextureFormat() == kTexFormatAlpha8;
    }
    if (id == m_Texture && alphaOnly == m_TextureIsAlphaOnly)
        return;
    m_Texture = id;
    m_TextureIsAlphaOnly = alphaOnly;
    Raise(kDirtyMaterials | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetAlphaTexture(Texture* texture)
{
    const TextureID id = texture != nullptr ? texture->GetTextureID() : 0;
    if (id == m_AlphaTexture)
        return;
    m_AlphaTexture = id;
    Raise(kDirtyMaterials | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetCull(bool on)
{
    if (on == m_Cull)
        return;
    m_Cull = on;
    Raise(kDirtyCull | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::EnableRectClipping(const Rectf& rect)
{
    if (m_RectClipping && m_ClipRect == rect)
        return;
    m_ClipRect = rect;
    m_RectClipping = true;
    Raise(kDirtyClip | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::DisableRectClipping()
{
    if (!m_RectClipping)
        return;
    m_RectClipping = false;
    Raise(kDirtyClip | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::SetHasPopInstruction(bool on)
{
    if (on == m_HasPopInstruction)
        return;
    m_HasPopInstruction = on;
    if (m_Canvas != nullptr)
        m_Canvas->SetOrderDirty();
}

void CanvasRenderer::Clear()
{
    SetMesh(nullptr);
    m_Color = ColorRGBA(1.0f, 1.0f, 1.0f, 1.0f);
    SetMaterialCount(0);
    SetTexture(nullptr);
    SetAlphaTexture(nullptr);
    Raise(0xc6d);
    Notify();
}

// --- Canvas, registration and synchronisation

void CanvasRenderer::SetParentCanvas(Canvas* canvas)
{
    if (canvas == m_Canvas)
        return;
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_Canvas, this);
    m_Canvas = canvas;
}

void CanvasRenderer::RegisterWithCanvas(Canvas& canvas, bool pop)
{
    SetParentCanvas(&canvas);
    CanvasElementList& list = canvas.GetElementList();
    list.Register(pop ? m_PopSlot : m_MainSlot);
    list.SetOrderDirty();
    list.SetBatchDirty();
    m_VertexTotal = 0;
    m_IndexTotal = 0;
    Raise(kDirtyAll);
    Notify();
}

void CanvasRenderer::ResetSlot(bool pop)
{
    (pop ? m_PopSlot : m_MainSlot) = CanvasElementSlot();
}

void CanvasRenderer::UnregisterSlots()
{
    for (CanvasElementSlot* slot : {&m_MainSlot, &m_PopSlot})
        if (slot->list != nullptr)
            slot->list->Unregister(*slot);
}

void CanvasRenderer::UpdateTotals()
{
    int32_t vertices = 0, indices = 0;
    if (!m_Cull) {
        const size_t count = std::min<size_t>(m_Submeshes.size(), kMaxCanvasSubmeshes);
        for (size_t i = 0; i < count; ++i) {
            vertices += static_cast<int32_t>(m_Submeshes[i].vertexCount);
            indices += static_cast<int32_t>(m_Submeshes[i].indexCount);
        }
        if (m_HasPopInstruction) {
            vertices *= 2;
            indices *= 2;
        }
    }
    if (m_MainSlot.list != nullptr) {
        m_MainSlot.list->vertexTotal += vertices - m_VertexTotal;
        m_MainSlot.list->indexTotal += indices - m_IndexTotal;
    }
    m_VertexTotal = vertices;
    m_IndexTotal = indices;
}

float CanvasRenderer::ComputeInheritedAlpha() const
{
    Transform* stop = m_Canvas != nullptr ? m_Canvas->GetTransformPtr() : nullptr;
    return ComputeGroupAlpha(GetTransformPtr(), stop, 1.0f);
}

void CanvasRenderer::ApplyTo(CanvasElementRecord& record, bool pop, uint16_t flags)
{
    CanvasElementSlot& slot = pop ? m_PopSlot : m_MainSlot;
    const dynamic_array<int32_t>& materials = pop ? m_PopMaterials : m_Materials;
    const int32_t used =
        static_cast<int32_t>(std::min<size_t>({m_Submeshes.size(), materials.size(), size_t(kMaxCanvasSubmeshes)}));
    if (flags & kDirtyOrder)
        record.orderIndex = slot.recordIndex;
    if (flags & kDirtyTransform) {
        Transform* transform = GetTransformPtr();
        record.matrix = slot.list->matrix;
        if (transform != nullptr)
            record.matrix = slot.list->matrix * transform->GetLocalToWorldMatrix();
    }
    if (flags & kDirtyCull)
        record.cull = m_Cull;
    if (flags & kDirtyMesh) {
        if (m_MeshData != nullptr)
            m_MeshData->AddRef();
        record.ReleaseMeshData();
        record.meshData = m_MeshData;
        const size_t count = std::min<size_t>(m_Submeshes.size(), kMaxCanvasSubmeshes);
        for (size_t i = 0; i < kMaxCanvasSubmeshes; ++i)
            record.submeshes[i] = i < count ? m_Submeshes[i] : SubMesh();
        record.usedSubmeshes = used;
    }
    if (flags & kDirtyLocalBounds) {
        record.localMin = m_LocalMin;
        record.localMax = m_LocalMax;
    }
    if (flags & kDirtyBounds)
        record.UpdateCanvasBounds();
    if (flags & kDirtyClip) {
        record.clipping = m_RectClipping;
        record.clipRect = Vector4f(m_ClipRect.x, m_ClipRect.y, m_ClipRect.width, m_ClipRect.height);
    }
    if (flags & kDirtyColor)
        record.color = m_Color;
    if (flags & kDirtyGroupAlpha)
        record.inheritedAlpha = ComputeInheritedAlpha();
    if (flags & kDirtyMaterials) {
        for (size_t i = 0; i < kMaxCanvasSubmeshes; ++i)
            record.materialIDs[i] = i < materials.size() ? materials[i] : 0;
        record.usedSubmeshes = used;
        record.texture = m_Texture;
        record.alphaTexture = m_AlphaTexture;
        record.textureSize = m_TextureSize;
        record.alphaOnly = m_TextureIsAlphaOnly;
    }
}

void CanvasRenderer::SyncDirtyState()
{
    if (!m_MainSlot.IsRegistered() || m_DirtyFlags == 0)
        return;
    GameObject* gameObject = GetGameObjectPtr();
    if ((gameObject == nullptr || !gameObject->IsActive()) && (m_DirtyFlags & kDirtyEvenIfInactive) == 0)
        return;
    const uint16_t flags = m_DirtyFlags;
    if (flags & (kDirtyCull | kDirtyMesh))
        UpdateTotals();
    const bool onlyColor =
        (flags & kDirtyColor) != 0 && (flags & ~(kDirtyColor | kDirtyRebatch | kDirtyEvenIfInactive)) == 0;
    for (bool pop : {false, true}) {
        CanvasElementSlot& slot = pop ? m_PopSlot : m_MainSlot;
        if (!slot.IsRegistered())
            continue;
        CanvasElementRecord& record = slot.list->GetRecord(slot);
        const bool wasVisible = record.color.a > 0.0f;
        ApplyTo(record, pop, flags);
        const bool onlyConditional = (flags & ~(kConditionalRebatchSteps | kDirtyRebatch | kDirtyEvenIfInactive)) == 0;
        if (onlyColor && (record.color.a > 0.0f) == wasVisible)
            slot.list->SetColorDirty();
        else if (!onlyConditional || (flags & kDirtyRebatch) != 0)
            slot.list->SetBatchDirty();
    }
    m_DirtyFlags = 0;
}

// --- Messages and lifecycle

void CanvasRenderer::SetOrderDirtyUpward(Canvas* canvas)
{
    for (Canvas* c = canvas; c != nullptr; c = c->GetParentCanvas()) {
        c->SetOrderDirty();
        if (!c->GetElementList().records.empty())
            break;
    }
}

void CanvasRenderer::OnTransformChanged(uint32_t flags)
{
    GameObject* gameObject = GetGameObjectPtr();
    if ((flags & kTransformChangedParent) == 0 && (gameObject == nullptr || !gameObject->IsActive()))
        return;
    if (m_CanvasMoved) {
        m_CanvasMoved = false;
        if ((flags & kTransformChangedCanvasOwnMove) != 0 && m_Canvas != nullptr &&
            (m_Canvas->GetRenderMode() == Canvas::kWorldSpace || !m_Canvas->GetPixelPerfect())) {
            Raise(kDirtyTransform | kDirtyBounds | kDirtyClip);
            Notify();
            return;
        }
    }
    bool raise = true;
    if (flags & kTransformChangedParent) {
        Canvas* canvas = FindCanvasInParents(GetTransformPtr());
        SetParentCanvas(canvas);
        if (canvas != nullptr) {
            SetOrderDirtyUpward(canvas);
            if (m_MainSlot.list != nullptr && m_MainSlot.list->owner != canvas)
                m_MainSlot.list->SetOrderDirty();
            raise = false;
        } else if (m_MainSlot.list != nullptr) {
            m_MainSlot.list->SetOrderDirty();
            raise = false;
        }
    }
    if ((flags & kTransformChangedSiblingOrder) && m_MainSlot.list != nullptr) {
        m_MainSlot.list->SetOrderDirty();
        raise = false;
    }
    if ((flags & kTransformChangedTRS) && m_Canvas != nullptr && m_Canvas->GetRenderMode() != Canvas::kWorldSpace &&
        m_Canvas->GetPixelPerfect() && gameObject != nullptr)
        gameObject->SendMessage(kOnRectTransformDimensionsChange, nullptr);
    if (raise) {
        Raise(kDirtyTransform | kDirtyBounds | kDirtyClip | kDirtyRebatch);
        Notify();
    }
}

void CanvasRenderer::OnCanvasGroupChanged()
{
    Raise(kDirtyGroupAlpha | kDirtyRebatch);
    Notify();
}

void CanvasRenderer::OnCanvasHierarchyChanged()
{
    SetOrderDirtyUpward(m_Canvas);
    SetParentCanvas(nullptr);
}

void CanvasRenderer::AwakeAfterLoad(int mode)
{
    Component::AwakeAfterLoad(mode);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || !gameObject->IsActive())
        return;
    if ((mode & 0x1) == 0 && !m_MainSlot.IsRegistered()) {
        Canvas* canvas = FindCanvasInParents(GetTransformPtr());
        SetParentCanvas(canvas);
        SetOrderDirtyUpward(canvas);
    }
    if ((mode & 0x8) != 0 && m_MainSlot.list != nullptr)
        m_MainSlot.list->SetOrderDirty();
}

void CanvasRenderer::CheckConsistency()
{
    Component::CheckConsistency();
    if (m_MainSlot.list != nullptr)
        m_MainSlot.list->SetOrderDirty();
}

void CanvasRenderer::CleanupOnMainThread()
{
    Component::CleanupOnMainThread();
    if (m_MainSlot.list != nullptr)
        m_MainSlot.list->owner->WaitForBatchJobs();
    UnregisterSlots();
    Clear();
    if (CanvasManager* manager = GetCanvasManagerPtr())
        manager->RemoveDirtyRenderer(m_Canvas, this);
}

// --- Element list

void CanvasElementRecord::UpdateCanvasBounds()
{
    const float inf = std::numeric_limits<float>::infinity();
    Vector3f lo(inf, inf, inf), hi(-inf, -inf, -inf);
    if (localMin.x <= localMax.x && localMin.y <= localMax.y && localMin.z <= localMax.z) {
        for (int corner = 0; corner < 8; ++corner) {
            const Vector3f local((corner & 1) ? localMax.x : localMin.x, (corner & 2) ? localMax.y : localMin.y,
                                 (corner & 4) ? localMax.z : localMin.z);
            const Vector3f p = matrix.MultiplyPoint3(local);
            lo = Vector3f(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
            hi = Vector3f(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
        }
    }
    canvasMin = lo;
    canvasMax = hi;
    overlapA = Vector4f(lo.x, lo.y, -hi.x, -hi.y);
    overlapB = Vector4f(hi.x, hi.y, -lo.x, -lo.y);
    flat = std::fabs(lo.z) <= 0.001f && std::fabs(hi.z) <= 0.001f;
}

void CanvasElementRecord::ReleaseMeshData()
{
    if (meshData != nullptr)
        meshData->Release();
    meshData = nullptr;
}

CanvasElementList::CanvasElementList(Canvas& canvas)
    : owner(&canvas), slots(kMemLabelRenderer), records(kMemLabelRenderer)
{
}

// Cleared by the canvas on the main thread before; the slots belong to renderers and are
// not touched here, only mesh data still held by records is released.
CanvasElementList::~CanvasElementList()
{
    for (CanvasElementRecord& record : records)
        record.ReleaseMeshData();
}

void CanvasElementList::Clear()
{
    for (CanvasElementSlot* slot : slots)
        if (slot != nullptr)
            *slot = CanvasElementSlot();
    slots.clear();
    for (CanvasElementRecord& record : records)
        record.ReleaseMeshData();
    records.clear();
    vertexTotal = 0;
    indexTotal = 0;
}

void CanvasElementList::Register(CanvasElementSlot& slot)
{
    slot.list = this;
    slot.recordIndex = static_cast<int32_t>(records.size());
    records.push_back(CanvasElementRecord());
    slot.slotIndex = static_cast<int32_t>(slots.size());
    slots.push_back(&slot);
}

void CanvasElementList::Unregister(CanvasElementSlot& slot)
{
    if (slot.list != this)
        return;
    if (slot.recordIndex >= 0 && static_cast<size_t>(slot.recordIndex) < records.size())
        records[static_cast<size_t>(slot.recordIndex)].ReleaseMeshData();
    if (slot.slotIndex >= 0 && static_cast<size_t>(slot.slotIndex) < slots.size())
        slots[static_cast<size_t>(slot.slotIndex)] = nullptr;
    slot = CanvasElementSlot();
    SetOrderDirty();
    SetBatchDirty();
}

void CanvasElementList::SetOrderDirty()
{
    owner->SetOrderDirty();
}

void CanvasElementList::SetColorDirty()
{
    owner->SetColorDirty();
}

void CanvasElementList::SetBatchDirty()
{
    owner->SetBatchDirty();
}

} // namespace UI
