#include "Runtime/meshes/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/foundation/containers/GenerationalIndexPool.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/messages/EngineMessage.h"
#include "Runtime/objects/messages/EngineMessages.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/transfer/TransferUtility.h"

VORLA_IMPLEMENT_OBJECT_CLASS(Mesh)
VORLA_REGISTER_ENGINE_CLASS(Mesh, nullptr, nullptr, nullptr);

namespace {

const char kTooManyVertices[] = "Mesh.vertices is too large. A mesh may not have more than 65000 vertices.";
const char kTooFewVertices[] = "Mesh.vertices is too small. The supplied vertex array has less vertices than are "
                               "referenced by the triangles array.";

// Mesh render ids: index 0 is never handed out, so 0 means none.
GenerationalIndexPool& GetMeshRenderIDPool()
{
    static GenerationalIndexPool* pool = new GenerationalIndexPool(kMemLabelResource);
    return *pool;
}

uint32_t ChannelElementSize(const ChannelInfo& info)
{
    return GetChannelFormatSize(info.format) * info.dimension;
}

void ReportSizeMismatch(const char* channelName)
{
    ErrorString(FormatString("Mesh.%s is out of bounds. The supplied array needs to be the same size as the "
                             "Mesh.vertices array.",
                             channelName)
                    .c_str());
}

// Converts the channel of source into a tightly packed array of the given format.
void ReadChannelAs(const VertexData& source, int channel, ChannelFormat format, void* out)
{
    const uint32_t count = source.GetVertexCount();
    if (count == 0 || !source.HasChannel(channel))
        return;
    VertexData view;
    view.InitSingleChannel(out, count, channel, format);
    VertexData::CopyChannels(count, 1u << channel, source, view);
}

// Appends the triangle list of a strip or quad submesh.
void AppendTriangulated(const uint16_t* indices, uint32_t count, int topology, dynamic_array<uint16_t>& out)
{
    if (topology == kMeshTopologyTriangleStrip) {
        for (uint32_t l = 0; l + 2 < count; ++l) {
            const uint16_t a = indices[l], b = indices[l + 1], c = indices[l + 2];
            if (a == b || a == c || b == c)
                continue;
            if (l & 1) {
                out.push_back(b);
                out.push_back(a);
            } else {
                out.push_back(a);
                out.push_back(b);
            }
            out.push_back(c);
        }
    } else {
        for (uint32_t q = 0; q + 3 < count; q += 4) {
            const uint16_t* i = indices + q;
            const uint16_t tri[6] = {i[0], i[1], i[2], i[0], i[2], i[3]};
            for (uint16_t v : tri)
                out.push_back(v);
        }
    }
}

Vector3f NormalizeOrZero(const Vector3f& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 0.0f ? Vector3f(v.x / length, v.y / length, v.z / length) : Vector3f();
}

AABB BoundsOf(const Vector3f& min, const Vector3f& max)
{
    return AABB((max + min) * 0.5f, (max - min) * 0.5f);
}

} // namespace

MeshIntermediateRendererLink::~MeshIntermediateRendererLink()
{
    Mesh::RemoveIntermediateRenderer(*this);
}

Mesh::Mesh(MemoryLabel label, CreationMode mode)
    : NamedObject(label, mode), m_SharedData(new SharedMeshData()), m_RenderingData(new SharedMeshRenderingData()),
      m_MeshCompression(0), m_IsReadable(true), m_KeepVertices(false), m_KeepIndices(false),
      m_StateFlags(kVerticesDirty | kIndicesDirty), m_RootBoneNameHash(0),
      m_MaxBoneIndex(-1), m_SkinBuffers{nullptr, nullptr, nullptr}, m_MeshUsageFlags(0), m_RenderID(0),
      m_ObjectUsers(nullptr), m_IntermediateRenderers(nullptr), m_InstanceOwner(0)
{
}

Mesh::~Mesh()
{
    while (m_ObjectUsers != nullptr)
        RemoveObjectUser(*m_ObjectUsers);
    while (m_IntermediateRenderers != nullptr)
        RemoveIntermediateRenderer(*m_IntermediateRenderers);
    if (m_SharedData != nullptr)
        m_SharedData->Release();
    if (m_RenderingData != nullptr)
        m_RenderingData->Release();
}

void Mesh::AwakeAfterLoad(int mode)
{
    m_CollisionData.AwakeAfterLoad();
    Super::AwakeAfterLoad(mode);
    UploadMeshData(!m_IsReadable);
    if (m_RenderID == 0)
        m_RenderID = GetMeshRenderIDPool().Allocate();
}

void Mesh::CleanupOnMainThread()
{
    m_CollisionData.Release();
    NotifyObjectUsers(kOnDidModifyMeshDelete);
    while (m_ObjectUsers != nullptr)
        RemoveObjectUser(*m_ObjectUsers);
    while (m_IntermediateRenderers != nullptr) {
        MeshIntermediateRendererLink& link = *m_IntermediateRenderers;
        RemoveIntermediateRenderer(link);
        link.OnMeshDeleted();
    }
    // The buffers go with the record's last reference: render nodes of the frame that still
    // hold it keep drawing with them.
    SharedMeshRenderingData::DeleteQueuedBuffers();
    if (m_RenderingData != nullptr) {
        m_RenderingData->Release();
        m_RenderingData = nullptr;
    }
    DeleteSkinBuffers();
    m_StateFlags |= kVerticesDirty | kIndicesDirty;
    if (m_SharedData != nullptr) {
        m_SharedData->Release();
        m_SharedData = nullptr;
    }
    if (m_RenderID != 0) {
        GetMeshRenderIDPool().Free(m_RenderID);
        m_RenderID = 0;
    }
}

// ---------------------------------------------------------------------------------------
// Sharing

SharedMeshData* Mesh::AcquireSharedMeshData() const
{
    m_SharedData->AddRef();
    return m_SharedData;
}

SharedMeshRenderingData* Mesh::AcquireSharedRenderingData() const
{
    m_RenderingData->AddRef();
    return m_RenderingData;
}

void Mesh::UnshareMeshData()
{
    if (m_SharedData->GetRefCount() == 1)
        return;
    SharedMeshData* copy = new SharedMeshData(*m_SharedData);
    m_SharedData->Release();
    m_SharedData = copy;
}

void Mesh::UnshareRenderingData()
{
    if (m_RenderingData->GetRefCount() == 1)
        return;
    SharedMeshRenderingData* copy = SharedMeshRenderingData::CopyOnWrite(*m_RenderingData);
    m_RenderingData->Release();
    m_RenderingData = copy;
}

// ---------------------------------------------------------------------------------------
// Vertex channels

StreamAssignments Mesh::GetStreamLayout() const
{
    if (!m_SharedData->m_Skin.empty() || !m_Shapes.channels.empty())
        return kSkinnedStreamLayout;
    StreamAssignments streams = m_SharedData->m_VertexData.GetStreamChannelMasks();
    streams.masks[0] = 0xFFu & ~(streams.masks[1] | streams.masks[2] | streams.masks[3]);
    return streams;
}

void Mesh::ResizeVertices(uint32_t count, uint32_t channels, uint32_t reformat, const ChannelFormats& formats,
                          const StreamAssignments& streams)
{
    VertexData& vertices = m_SharedData->m_VertexData;
    const uint32_t present = vertices.GetChannelMask();
    if (count == vertices.GetVertexCount() && reformat == 0 && channels == present)
        return;
    UnshareMeshData();
    VertexData& data = m_SharedData->m_VertexData;
    if ((reformat >> kShaderChannelColor & 1u) && data.HasChannel(kShaderChannelColor) &&
        formats.channels[kShaderChannelColor].format != kChannelFormatUNorm8)
        SwizzleColorsFromDevice(true);
    data.Resize(count, reformat | (channels & ~present), present & ~channels, streams, formats);
    if (!m_SharedData->m_Skin.empty())
        m_SharedData->m_Skin.resize(count);
    m_StateFlags |= kVerticesDirty;
}

void Mesh::SetChannelFormat(int channel, int format, int dimension)
{
    ChannelFormats formats = kDefaultChannelFormats;
    formats.channels[channel].format = static_cast<uint8_t>(format);
    formats.channels[channel].dimension = static_cast<uint8_t>(dimension);
    ResizeVertices(GetVertexCount(), GetChannelMask() | 1u << channel, 1u << channel, formats);
}

void Mesh::RemoveChannel(int channel)
{
    ResizeVertices(GetVertexCount(), GetChannelMask() & ~(1u << channel));
}

void Mesh::SetVertices(const Vector3f* data, uint32_t count)
{
    if (count > kMaxVertexCount) {
        ErrorStringObject(kTooManyVertices, GetInstanceID());
        return;
    }
    const uint32_t previous = GetVertexCount();
    if (count < previous) {
        const dynamic_array<uint8_t>& bytes = m_SharedData->m_IndexBuffer;
        const uint16_t* indices = reinterpret_cast<const uint16_t*>(bytes.data());
        for (size_t i = 0; i < bytes.size() / 2; ++i) {
            if (indices[i] >= count) {
                ErrorStringObject(kTooFewVertices, GetInstanceID());
                return;
            }
        }
    }
    UnshareMeshData();
    if (count != previous) {
        ResizeVertices(count, GetChannelMask() | 1u << kShaderChannelVertex);
        const uint32_t others = GetChannelMask() & ~(1u << kShaderChannelVertex);
        if (count > previous && previous != 0 && others != 0)
            m_SharedData->m_VertexData.FillDefaultValues(previous, count - previous, others);
    }
    VertexData& vertices = m_SharedData->m_VertexData;
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    if (position.format != kChannelFormatFloat32 || position.dimension != 3)
        vertices.Resize(count, 1u << kShaderChannelVertex, 0, GetStreamLayout(), kDefaultChannelFormats);
    const ChannelPointer out = vertices.GetChannelPointer(kShaderChannelVertex, 0);
    if (out.pointer != nullptr && data != nullptr) {
        for (uint32_t v = 0; v < count; ++v)
            std::memcpy(out.pointer + static_cast<size_t>(v) * out.stride, &data[v], sizeof(Vector3f));
    }
    SetChannelsDirty(1u << kShaderChannelVertex, false);
    if (count != previous) {
        RecalculateMeshBounds();
        NotifyBoundsChanged();
    }
}

namespace {

// Copies count tightly packed elements of the channel's size into it.
void CopyIntoChannel(VertexData& vertices, int channel, const void* data, uint32_t count)
{
    const ChannelPointer out = vertices.GetChannelPointer(channel, 0);
    const uint32_t size = ChannelElementSize(vertices.GetChannel(channel));
    const uint8_t* in = static_cast<const uint8_t*>(data);
    if (out.pointer == nullptr)
        return;
    for (uint32_t v = 0; v < count; ++v)
        std::memcpy(out.pointer + static_cast<size_t>(v) * out.stride, in + static_cast<size_t>(v) * size, size);
}

} // namespace

// The common body of the channel setters: removes the channel for empty input, refuses a
// size mismatch (nothing changes), else stores the data; marks and notifies what changed.
// True when the data was stored.
static bool SetMeshChannel(Mesh& mesh, int channel, ChannelFormat format, const void* data, uint32_t count,
                           const char* name)
{
    mesh.UnshareMeshData();
    if (data == nullptr || count == 0) {
        mesh.RemoveChannel(channel);
        if (channel == kShaderChannelColor)
            mesh.SetStateFlags(mesh.GetStateFlags() & ~Mesh::kColorsInDeviceOrder);
        mesh.SetStateFlags(mesh.GetStateFlags() | Mesh::kVerticesDirty);
        mesh.NotifyObjectUsers(kOnDidModifyMesh);
        return false;
    }
    if (count != mesh.GetVertexCount()) {
        ReportSizeMismatch(name);
        return false;
    }
    ChannelFormats formats = kDefaultChannelFormats;
    formats.channels[channel] = format;
    VertexData& vertices = mesh.GetSharedDataForWrite().m_VertexData;
    const ChannelInfo& current = vertices.GetChannel(channel);
    if (!vertices.HasChannel(channel) || current.format != format.format || current.dimension != format.dimension)
        vertices.Resize(count, 1u << channel, 0, mesh.GetStreamLayout(), formats);
    CopyIntoChannel(vertices, channel, data, count);
    mesh.SetChannelsDirty(1u << channel, false);
    return true;
}

void Mesh::SetNormals(const Vector3f* data, uint32_t count)
{
    SetMeshChannel(*this, kShaderChannelNormal, {kChannelFormatFloat32, 3}, data, count, "normals");
}

void Mesh::SetTangents(const float* data, uint32_t count)
{
    SetMeshChannel(*this, kShaderChannelTangent, {kChannelFormatFloat32, 4}, data, count, "tangents");
}

void Mesh::SetUVs(int uvIndex, const float* data, int dimension, uint32_t count)
{
    static const char* const kNames[4] = {"uv", "uv2", "uv3", "uv4"};
    if (uvIndex < 0 || uvIndex > 3 || dimension < 1 || dimension > 4)
        return;
    const int channel = kShaderChannelTexCoord0 + uvIndex;
    const ChannelFormat format = {kChannelFormatFloat32, static_cast<uint8_t>(dimension)};
    SetMeshChannel(*this, channel, format, data, count, kNames[uvIndex]);
}

void Mesh::SetChannelChecked(const ColorRGBA32* data, uint32_t count)
{
    if (SetMeshChannel(*this, kShaderChannelColor, {kChannelFormatUNorm8, 4}, data, count, "colors")) {
        if (GetGraphicsCapabilities().hasColorsInDeviceOrder)
            m_StateFlags |= kColorsInDeviceOrder;
        else
            m_StateFlags &= ~kColorsInDeviceOrder;
    }
}

void Mesh::SetColors(const ColorRGBA* data, uint32_t count)
{
    if (SetMeshChannel(*this, kShaderChannelColor, {kChannelFormatFloat32, 4}, data, count, "colors"))
        m_StateFlags &= ~kColorsInDeviceOrder;
}

void Mesh::GetVertices(Vector3f* out) const
{
    ReadChannelAs(GetVertexData(), kShaderChannelVertex, {kChannelFormatFloat32, 3}, out);
}

void Mesh::GetColors32(ColorRGBA32* out) const
{
    const VertexData& vertices = GetVertexData();
    const ChannelInfo& info = vertices.GetChannel(kShaderChannelColor);
    if (vertices.HasChannel(kShaderChannelColor) && info.format == kChannelFormatUNorm8 && info.dimension == 4) {
        const ChannelPointer in = vertices.GetChannelPointer(kShaderChannelColor, 0);
        for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v)
            std::memcpy(&out[v], in.pointer + static_cast<size_t>(v) * in.stride, 4);
        return;
    }
    ReadChannelAs(vertices, kShaderChannelColor, {kChannelFormatUNorm8, 4}, out);
}

void Mesh::GetColors(ColorRGBA* out) const
{
    const VertexData& vertices = GetVertexData();
    const ChannelInfo& info = vertices.GetChannel(kShaderChannelColor);
    if (vertices.HasChannel(kShaderChannelColor) && info.format == kChannelFormatUNorm8 && info.dimension == 4) {
        const ChannelPointer in = vertices.GetChannelPointer(kShaderChannelColor, 0);
        for (uint32_t v = 0; v < vertices.GetVertexCount(); ++v) {
            const uint8_t* c = in.pointer + static_cast<size_t>(v) * in.stride;
            out[v] = ColorRGBA(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f);
        }
        return;
    }
    ReadChannelAs(vertices, kShaderChannelColor, {kChannelFormatFloat32, 4}, out);
}

void Mesh::GetUVs(int uvIndex, float* out, int dimension) const
{
    if (uvIndex < 0 || uvIndex > 3 || dimension < 1 || dimension > 4)
        return;
    ReadChannelAs(GetVertexData(), kShaderChannelTexCoord0 + uvIndex,
                  {kChannelFormatFloat32, static_cast<uint8_t>(dimension)}, out);
}

ChannelPointer Mesh::GetChannelBegin(int channel, int format, int minimumDimension) const
{
    const VertexData& vertices = GetVertexData();
    const ChannelInfo& info = vertices.GetChannel(channel);
    if (!vertices.HasChannel(channel) || info.format != format || info.dimension < minimumDimension)
        return ChannelPointer();
    return vertices.GetChannelIterator(channel);
}

void Mesh::ConvertUnsupportedChannelFormats()
{
    const GraphicsCaps& caps = GetGraphicsCapabilities();
    const VertexData& vertices = GetVertexData();
    ChannelFormats formats = vertices.GetChannelFormats();
    uint32_t reformat = 0;
    for (int c = 0; c < kShaderChannelCount; ++c) {
        if (!vertices.HasChannel(c))
            continue;
        const uint8_t format = vertices.GetChannel(c).format;
        if ((format == kChannelFormatFloat16 && !caps.hasHalfFloatVertices) ||
            (format == kChannelFormatSNorm8 && !caps.hasSNorm8Vertices)) {
            reformat |= 1u << c;
            formats.channels[c].format = kChannelFormatFloat32;
            if (c == kShaderChannelNormal)
                formats.channels[c].dimension = 3;
        }
    }
    if (reformat != 0)
        ResizeVertices(GetVertexCount(), GetChannelMask(), reformat, formats);
    SwizzleColorsToDevice(true);
}

void Mesh::SwizzleColorsToDevice(bool)
{
    const VertexData& vertices = GetVertexData();
    if (!vertices.HasChannel(kShaderChannelColor) ||
        vertices.GetChannel(kShaderChannelColor).format != kChannelFormatUNorm8) {
        m_StateFlags &= ~kColorsInDeviceOrder;
        return;
    }
    // The device order of this platform is the canonical one: nothing to rewrite.
    if (GetGraphicsCapabilities().hasColorsInDeviceOrder)
        m_StateFlags |= kColorsInDeviceOrder;
    else
        m_StateFlags &= ~kColorsInDeviceOrder;
}

void Mesh::SwizzleColorsFromDevice(bool)
{
    // Identity rewrite on this platform.
    m_StateFlags &= ~kColorsInDeviceOrder;
}

// ---------------------------------------------------------------------------------------
// Indices and submeshes

const uint16_t* Mesh::GetSubMeshIndices(uint32_t subMesh) const
{
    const dynamic_array<uint8_t>& bytes = m_SharedData->m_IndexBuffer;
    const uint32_t first = m_SharedData->m_SubMeshes[subMesh].firstByte;
    if (bytes.empty() || first >= bytes.size())
        return nullptr;
    return reinterpret_cast<const uint16_t*>(bytes.data() + first);
}

void Mesh::GetIndices(dynamic_array<uint32_t>& out, uint32_t subMesh) const
{
    out.clear();
    if (subMesh >= GetSubMeshCount()) {
        ErrorStringObject("Failed getting indices. Submesh index is out of bounds.", GetInstanceID());
        return;
    }
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    if (indices == nullptr)
        return;
    const uint32_t count = GetSubMesh(subMesh).indexCount;
    out.resize_uninitialized(count);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = indices[i];
}

bool Mesh::SetIndexData(uint32_t subMesh, const void* indices, uint32_t count, bool sixteenBit, int topology)
{
    SharedMeshData& data = *m_SharedData;
    SubMesh& sub = data.m_SubMeshes[subMesh];
    const size_t size = data.m_IndexBuffer.size();
    const size_t start = std::min<size_t>(sub.firstByte, size);
    const size_t oldEnd = std::min<size_t>(start + 2ull * sub.indexCount, size);
    dynamic_array<uint8_t> rebuilt(kMemLabelVertexData);
    rebuilt.resize_uninitialized(start + 2ull * count + (size - oldEnd));
    if (start > 0)
        std::memcpy(rebuilt.data(), data.m_IndexBuffer.data(), start);
    uint16_t* out = reinterpret_cast<uint16_t*>(rebuilt.data() + start);
    for (uint32_t i = 0; i < count; ++i)
        out[i] = sixteenBit ? static_cast<const uint16_t*>(indices)[i]
                            : static_cast<uint16_t>(static_cast<const uint32_t*>(indices)[i]);
    if (size > oldEnd)
        std::memcpy(rebuilt.data() + start + 2ull * count, data.m_IndexBuffer.data() + oldEnd, size - oldEnd);
    data.m_IndexBuffer.swap(rebuilt);
    sub.indexCount = count;
    sub.topology = topology;
    for (size_t s = subMesh + 1; s < data.m_SubMeshes.size(); ++s)
        data.m_SubMeshes[s].firstByte = data.m_SubMeshes[s - 1].firstByte + 2 * data.m_SubMeshes[s - 1].indexCount;
    return true;
}

bool Mesh::SetTriangles(const void* indices, uint32_t count, uint32_t subMesh, int topology, uint32_t flags)
{
    UnshareMeshData();
    const bool sixteenBit = (flags & kIndices16Bit) != 0;
    if (indices == nullptr && count > 0) {
        ErrorStringObject("failed setting triangles. triangles is NULL", GetInstanceID());
        return false;
    }
    if (subMesh >= GetSubMeshCount()) {
        ErrorStringObject("Failed setting triangles. Submesh index is out of bounds.", GetInstanceID());
        return false;
    }
    if (topology == kMeshTopologyTriangles && count % 3 != 0) {
        ErrorStringObject("Failed setting triangles. The number of supplied triangle indices must be a multiple of 3.",
                          GetInstanceID());
        return false;
    }
    const uint32_t vertexCount = GetVertexCount();
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t index =
            sixteenBit ? static_cast<const uint16_t*>(indices)[i] : static_cast<const uint32_t*>(indices)[i];
        if (index >= vertexCount) {
            ErrorStringObject(FormatString("Failed setting triangles. Some indices are referencing out of bounds "
                                           "vertices. IndexCount: %d, VertexCount: %d",
                                           static_cast<int>(count), static_cast<int>(vertexCount))
                                  .c_str(),
                              GetInstanceID());
            return false;
        }
    }
    SetIndexData(subMesh, indices, count, sixteenBit, topology);
    RecalculateSubMeshVertexRange(subMesh);
    if ((flags & kSkipBounds) == 0) {
        RecalculateSubMeshBounds(subMesh);
        NotifyBoundsChanged();
    }
    if (flags & kMarkCollisionDirty)
        m_CollisionData.MarkDirty();
    SetChannelsDirty(0, true);
    return true;
}

bool Mesh::SetIndices(const uint32_t* indices, uint32_t count, uint32_t subMesh, int topology, bool calculateBounds)
{
    return SetTriangles(indices, count, subMesh, topology,
                        calculateBounds ? kMarkCollisionDirty : kMarkCollisionDirty | kSkipBounds);
}

void Mesh::SetSubMeshCount(uint32_t count, bool recalculateBounds)
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    if (count == 0) {
        data.m_IndexBuffer.clear();
        data.m_SubMeshes.clear();
    } else if (count < data.m_SubMeshes.size()) {
        data.m_IndexBuffer.resize(std::min<size_t>(data.m_SubMeshes[count].firstByte, data.m_IndexBuffer.size()));
        data.m_SubMeshes.resize(count);
    } else if (count > data.m_SubMeshes.size()) {
        SubMesh added;
        added.firstByte = static_cast<uint32_t>(data.m_IndexBuffer.size());
        while (data.m_SubMeshes.size() < count)
            data.m_SubMeshes.push_back(added);
        if (recalculateBounds)
            RecalculateBounds();
    }
}

void Mesh::RecalculateSubMeshVertexRange(uint32_t subMesh)
{
    SubMesh& sub = m_SharedData->m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    if (sub.indexCount == 0 || indices == nullptr) {
        sub.firstVertex = sub.vertexCount = 0;
        return;
    }
    const auto range = std::minmax_element(indices, indices + sub.indexCount);
    sub.firstVertex = *range.first;
    sub.vertexCount = static_cast<uint32_t>(*range.second - *range.first + 1);
}

SubMeshDrawRange Mesh::GetSubMeshDrawRange(uint32_t subMesh, bool tessellationActive) const
{
    return ::GetSubMeshDrawRange(GetSubMesh(subMesh), tessellationActive);
}

void Mesh::SwapIndexByteOrder()
{
    dynamic_array<uint8_t>& bytes = m_SharedData->m_IndexBuffer;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}

// ---------------------------------------------------------------------------------------
// Bounds

void Mesh::RecalculateMeshBounds()
{
    UnshareMeshData();
    const VertexData& vertices = GetVertexData();
    const uint32_t count = vertices.GetVertexCount();
    const ChannelPointer positions = GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat32, 3);
    if (count == 0 || positions.pointer == nullptr) {
        m_LocalAABB = AABB();
    } else {
        auto position = [&](uint32_t v) {
            Vector3f p;
            std::memcpy(&p, positions.pointer + static_cast<size_t>(v) * positions.stride, sizeof(p));
            return p;
        };
        Vector3f min(INFINITY, INFINITY, INFINITY), max(-INFINITY, -INFINITY, -INFINITY);
        auto add = [&](const Vector3f& p) {
            for (int k = 0; k < 3; ++k) {
                min[k] = std::min(min[k], p[k]);
                max[k] = std::max(max[k], p[k]);
            }
        };
        for (uint32_t v = 0; v < count; ++v)
            add(position(v));
        for (const BlendShapeVertex& shape : m_Shapes.vertices) {
            if (shape.index < count)
                add(position(shape.index) + shape.vertex);
        }
        m_LocalAABB = BoundsOf(min, max);
    }
    for (uint32_t s = 0; s < GetSubMeshCount(); ++s)
        RecalculateSubMeshBounds(s);
}

void Mesh::RecalculateSubMeshBounds(uint32_t subMesh)
{
    SubMesh& sub = m_SharedData->m_SubMeshes[subMesh];
    const uint16_t* indices = GetSubMeshIndices(subMesh);
    const ChannelPointer positions = GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat32, 3);
    if (sub.indexCount == 0 || indices == nullptr || positions.pointer == nullptr) {
        sub.localAABB = AABB();
        return;
    }
    Vector3f min(INFINITY, INFINITY, INFINITY), max(-INFINITY, -INFINITY, -INFINITY);
    const uint32_t count = GetVertexCount();
    for (uint32_t i = 0; i < sub.indexCount; ++i) {
        if (indices[i] >= count)
            continue;
        Vector3f p;
        std::memcpy(&p, positions.pointer + static_cast<size_t>(indices[i]) * positions.stride, sizeof(p));
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], p[k]);
            max[k] = std::max(max[k], p[k]);
        }
    }
    sub.localAABB = min.x <= max.x ? BoundsOf(min, max) : AABB();
}

void Mesh::RecalculateBounds()
{
    RecalculateMeshBounds();
    NotifyBoundsChanged();
}

void Mesh::NotifyBoundsChanged()
{
    NotifyObjectUsers(kOnDidModifyMeshBounds);
    for (MeshIntermediateRendererLink* link = m_IntermediateRenderers; link != nullptr;) {
        MeshIntermediateRendererLink* next = link->m_NextLink;
        link->OnMeshBoundsChanged();
        link = next;
    }
}

// ---------------------------------------------------------------------------------------
// Whole-mesh operations

void Mesh::Clear(bool keepVertexLayout)
{
    UnshareMeshData();
    SharedMeshData& data = *m_SharedData;
    const uint32_t oldChannels = GetChannelMask();
    data.m_SubMeshes.clear();
    data.m_SubMeshes.push_back(SubMesh());
    m_Shapes.Clear();
    data.m_IndexBuffer.clear();
    if (GetVertexCount() != 0) {
        if (keepVertexLayout) {
            ResizeVertices(0, oldChannels);
        } else {
            VertexData empty;
            data.m_VertexData.Swap(empty);
            m_StateFlags |= kVerticesDirty;
        }
    }
    data.m_Skin.clear();
    m_StateFlags &= ~kColorsInDeviceOrder;
    ClearSkinCache();
    SetChannelsDirty(oldChannels, true);
}

void Mesh::CopyTransformed(const Mesh& source, const Matrix4x4f& matrix)
{
    UnshareMeshData();
    const VertexData& from = source.GetVertexData();
    const uint32_t count = from.GetVertexCount();
    SharedMeshData& data = *m_SharedData;
    data.m_VertexData.CopyWithChannels(from, from.GetChannelMask());
    VertexData& to = data.m_VertexData;
    Matrix3x3f normalMatrix(matrix);
    normalMatrix.InvertAndTranspose();
    const Matrix3x3f directionMatrix(matrix);
    auto transformChannel = [&](int channel, int dimension, auto transform) {
        const ChannelInfo& info = to.GetChannel(channel);
        if (!to.HasChannel(channel) || info.format != kChannelFormatFloat32 || info.dimension < dimension)
            return;
        const ChannelPointer p = to.GetChannelIterator(channel);
        for (uint32_t v = 0; v < count; ++v) {
            float* element = reinterpret_cast<float*>(p.pointer + static_cast<size_t>(v) * p.stride);
            Vector3f value(element[0], element[1], element[2]);
            value = transform(value);
            element[0] = value.x;
            element[1] = value.y;
            element[2] = value.z;
        }
    };
    transformChannel(kShaderChannelVertex, 3, [&](const Vector3f& v) { return matrix.MultiplyPoint3(v); });
    transformChannel(kShaderChannelNormal, 3,
                     [&](const Vector3f& v) { return NormalizeOrZero(normalMatrix.MultiplyVector3(v)); });
    transformChannel(kShaderChannelTangent, 4,
                     [&](const Vector3f& v) { return NormalizeOrZero(directionMatrix.MultiplyVector3(v)); });
    data.m_IndexBuffer = source.GetSharedData().m_IndexBuffer;
    data.m_SubMeshes = source.GetSharedData().m_SubMeshes;
    data.m_Skin = source.GetSharedData().m_Skin;
    m_StateFlags =
        static_cast<uint8_t>((m_StateFlags & ~kColorsInDeviceOrder) | (source.m_StateFlags & kColorsInDeviceOrder));
    m_LocalAABB = source.m_LocalAABB;
    m_CollisionData.MarkDirty();
    SetChannelsDirty(GetChannelMask(), true);
    ClearSkinCache();
}

Mesh* Mesh::CopyForOwner(Mesh* shared, Object& owner)
{
    if (shared != nullptr && shared->m_InstanceOwner == owner.GetInstanceID())
        return shared;
    // The player is always playing: the edit-mode warning of an editor has no place here.
    if (shared != nullptr && shared->m_SharedData != nullptr) {
        Mesh* copy = static_cast<Mesh*>(CreateObjectByClassID(kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        if (copy == nullptr)
            return nullptr;
        CopySerialized(*shared, *copy);
        copy->SetName((EngineString(shared->GetName()) + " Instance").c_str());
        copy->m_InstanceOwner = owner.GetInstanceID();
        return copy;
    }
    Mesh* mesh = shared;
    if (mesh == nullptr)
        mesh = static_cast<Mesh*>(CreateObjectByClassID(kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->SetName(owner.GetName());
    mesh->m_InstanceOwner = owner.GetInstanceID();
    mesh->AwakeAfterLoad(4);
    return mesh;
}

// ---------------------------------------------------------------------------------------
// Upload

void Mesh::UploadMeshData(bool markNoLongerReadable)
{
    if (markNoLongerReadable)
        m_IsReadable = false;
    ClearSkinCache();
    ConvertUnsupportedChannelFormats();
    if (m_StateFlags & (kVerticesDirty | kIndicesDirty))
        UpdateGpuBuffers();
    // Without a device (a "batchmode" run, a tool loading files) nothing was uploaded: the
    // data stays, dirty, for the upload the renderers make once a device exists.
    if (m_IsReadable || !m_SharedData->m_Skin.empty() || (m_StateFlags & (kVerticesDirty | kIndicesDirty)) != 0)
        return;
    UnshareMeshData();
    if (!m_KeepVertices) {
        VertexData empty;
        m_SharedData->m_VertexData.Swap(empty);
    }
    if (!m_KeepIndices)
        m_SharedData->m_IndexBuffer.clear();
}

void Mesh::UpdateGpuBuffers()
{
    // Nothing to upload to: the dirty flags stay until a device exists.
    if (!IsGfxDevicePresent())
        return;
    SharedMeshData* data = AcquireSharedMeshData();
    SharedMeshRenderingData::DeleteQueuedBuffers();
    UnshareRenderingData();
    GfxDevice& device = GetGfxDevice();
    SharedMeshRenderingData& rendering = *m_RenderingData;
    const int mode = (m_StateFlags & kDynamic) ? 1 : 0;
    const int label = (m_StateFlags & kStreamUsage) ? 1 : 0;
    const VertexData& vertices = data->m_VertexData;
    if (m_StateFlags & kVerticesDirty) {
        DeleteSkinBuffers();
        for (int k = 0; k < kMaxVertexStreams; ++k) {
            const VertexStreamInfo& stream = vertices.GetStream(k);
            if (stream.channelMask != 0 && vertices.GetVertexCount() > 0 && vertices.GetDataPtr() != nullptr) {
                rendering.CreateVertexBuffer(k);
                device.UpdateBuffer(rendering.m_Streams[k].buffer, mode, label,
                                    static_cast<size_t>(stream.stride) * vertices.GetVertexCount(),
                                    vertices.GetDataPtr() + stream.offset, 1);
                device.SetBufferName(rendering.m_Streams[k].buffer, GetName());
                rendering.m_Streams[k].stride = stream.stride;
            } else {
                rendering.DeleteVertexBuffer(k);
            }
        }
        rendering.m_VertexFormat = GetMeshVertexFormatManager().GetVertexFormat(vertices.GetChannels());
        rendering.m_VertexCount = vertices.GetVertexCount();
        rendering.m_ChannelMask = vertices.GetChannelMask();
    }
    if (m_StateFlags & kIndicesDirty) {
        const dynamic_array<uint8_t>& bytes = data->m_IndexBuffer;
        if (bytes.size() < 2) {
            rendering.DeleteIndexBuffer();
        } else {
            rendering.CreateIndexBuffer();
            bool triangulate = false;
            for (const SubMesh& sub : data->m_SubMeshes)
                triangulate |= sub.topology == kMeshTopologyTriangleStrip || sub.topology == kMeshTopologyQuads;
            if (triangulate) {
                dynamic_array<uint16_t> all(kMemLabelTempAlloc);
                const uint16_t* indices = reinterpret_cast<const uint16_t*>(bytes.data());
                all.AssignRange(indices, indices + bytes.size() / 2);
                for (SubMesh& sub : data->m_SubMeshes) {
                    if (sub.topology != kMeshTopologyTriangleStrip && sub.topology != kMeshTopologyQuads)
                        continue;
                    const size_t first = all.size();
                    AppendTriangulated(indices + sub.firstByte / 2, sub.indexCount, sub.topology, all);
                    sub.triangulatedFirstByte = static_cast<uint32_t>(first * 2);
                    sub.triangulatedIndexCount = static_cast<uint32_t>(all.size() - first);
                }
                device.UpdateBuffer(rendering.m_IndexBuffer, mode, label, all.size() * 2, all.data(), 0);
            } else {
                device.UpdateBuffer(rendering.m_IndexBuffer, mode, label, bytes.size(), bytes.data(), 1);
            }
            device.SetBufferName(rendering.m_IndexBuffer, GetName());
        }
    }
    device.ReleaseSharedMeshData(data);
    m_StateFlags &= ~(kVerticesDirty | kIndicesDirty);
    DeleteSkinBuffers();
}

bool Mesh::GetMeshBuffers(MeshDrawBuffers& out, uint32_t neededChannels, const Mesh* additional, uint32_t flags)
{
    if ((m_IsReadable || m_KeepVertices) && (m_StateFlags & (kVerticesDirty | kIndicesDirty)))
        UpdateGpuBuffers();
    const SharedMeshRenderingData& rendering = *m_RenderingData;
    if (rendering.m_VertexFormat == nullptr || rendering.m_VertexCount == 0) {
        out = MeshDrawBuffers();
        return false;
    }
    if (flags == 0) {
        out = MeshDrawBuffers();
        out.indexBuffer = rendering.m_IndexBuffer;
    }
    auto appendStreams = [&out](const SharedMeshRenderingData& from) {
        for (int k = 0; k < kMaxVertexStreams && from.m_Streams[k].buffer != nullptr; ++k) {
            if (out.streamCount >= MeshDrawBuffers::kMaxStreams)
                return;
            out.streams[out.streamCount].buffer = from.m_Streams[k].buffer;
            out.streams[out.streamCount].stride = from.m_Streams[k].stride;
            ++out.streamCount;
        }
    };
    appendStreams(rendering);
    uint32_t available = rendering.m_ChannelMask;
    const VertexFormat* second = nullptr;
    if (additional != nullptr && additional->m_RenderingData != nullptr &&
        additional->m_RenderingData->m_VertexFormat != nullptr) {
        appendStreams(*additional->m_RenderingData);
        available |= additional->m_RenderingData->m_ChannelMask;
        second = additional->m_RenderingData->m_VertexFormat;
    }
    if ((flags & 1) == 0) {
        VertexFormat::AddDefaultStreams(GetGfxDevice(), out, rendering.m_VertexCount, neededChannels, available);
        out.vertexDeclaration = rendering.m_VertexFormat->GetVertexDeclaration(neededChannels, second);
    }
    return out.indexBuffer != nullptr || out.streamCount > 0;
}

void Mesh::SetChannelsDirty(uint32_t channels, bool indices)
{
    if (channels != 0)
        m_StateFlags |= kVerticesDirty;
    if (indices)
        m_StateFlags |= kIndicesDirty;
    if ((channels & 1u << kShaderChannelVertex) || indices) {
        m_CollisionData.MarkDirty();
        m_DerivedData.clear();
    }
    NotifyObjectUsers(kOnDidModifyMesh);
}

void Mesh::NotifyObjectUsers(const EngineMessage& message)
{
    MessagePayload payload;
    payload.type = kClassID;
    payload.pointerValue = this;
    for (MeshUserNode* node = m_ObjectUsers; node != nullptr;) {
        MeshUserNode* next = node->next;
        if (node->owner != nullptr)
            SendMessageToObject(*node->owner, message, &payload);
        node = next;
    }
}

// ---------------------------------------------------------------------------------------
// Skinning data

void Mesh::SetBindPoses(const Matrix4x4f* poses, uint32_t count)
{
    UnshareMeshData();
    m_SharedData->m_BindPose.AssignRange(poses, poses + count);
}

void Mesh::SetBoneWeights(const BoneInfluence* influences, uint32_t count)
{
    UnshareMeshData();
    if (count != 0 && count != GetVertexCount()) {
        ErrorStringObject("Mesh.boneWeights is out of bounds. The supplied array needs to be the same size as the "
                          "Mesh.vertices array.",
                          GetInstanceID());
        return;
    }
    m_SharedData->m_Skin.AssignRange(influences, influences + count);
    ClearSkinCache();
    m_StateFlags |= kVerticesDirty;
}

const void* Mesh::GetBoneInfluences(int bonesPerVertex)
{
    SharedMeshData& data = *m_SharedData;
    if (data.m_Skin.empty())
        return nullptr;
    if (bonesPerVertex == 4)
        return data.m_Skin.data();
    if (bonesPerVertex == 2) {
        if (data.m_TwoBoneCache.empty()) {
            data.m_TwoBoneCache.resize_uninitialized(data.m_Skin.size());
            for (size_t v = 0; v < data.m_Skin.size(); ++v) {
                const BoneInfluence& in = data.m_Skin[v];
                const float sum = in.weight[0] + in.weight[1];
                BoneInfluence2& out = data.m_TwoBoneCache[v];
                out.weight[0] = in.weight[0] / sum;
                out.weight[1] = in.weight[1] / sum;
                out.boneIndex[0] = in.boneIndex[0];
                out.boneIndex[1] = in.boneIndex[1];
            }
        }
        return data.m_TwoBoneCache.data();
    }
    if (bonesPerVertex == 1) {
        if (data.m_OneBoneCache.empty()) {
            data.m_OneBoneCache.resize_uninitialized(data.m_Skin.size());
            for (size_t v = 0; v < data.m_Skin.size(); ++v)
                data.m_OneBoneCache[v] = data.m_Skin[v].boneIndex[0];
        }
        return data.m_OneBoneCache.data();
    }
    return nullptr;
}

VertexBuffer* Mesh::GetSkinBuffer(int bonesPerVertex)
{
    const int slot = bonesPerVertex == 4 ? 0 : bonesPerVertex == 2 ? 1 : bonesPerVertex == 1 ? 2 : -1;
    if (slot < 0 || m_RenderingData->m_Streams[0].buffer == nullptr)
        return nullptr;
    const void* influences = GetBoneInfluences(bonesPerVertex);
    if (influences == nullptr)
        return nullptr;
    if (m_SkinBuffers[slot] == nullptr) {
        static const size_t kElementSizes[3] = {32, 16, 4};
        GfxDevice& device = GetGfxDevice();
        m_SkinBuffers[slot] = device.CreateVertexBuffer();
        device.UpdateBuffer(m_SkinBuffers[slot], 0, 0, kElementSizes[slot] * m_SharedData->m_Skin.size(), influences,
                            0);
    }
    return m_SkinBuffers[slot];
}

bool Mesh::CheckBoneIndices(int boneCount)
{
    if (m_MaxBoneIndex == -1) {
        int32_t highest = -1;
        for (const BoneInfluence& influence : m_SharedData->m_Skin) {
            for (int32_t bone : influence.boneIndex) {
                if (bone < 0) {
                    highest = -2;
                    break;
                }
                highest = std::max(highest, bone);
            }
            if (highest == -2)
                break;
        }
        m_MaxBoneIndex = highest == -1 ? 0 : highest;
        if (m_SharedData->m_Skin.empty())
            m_MaxBoneIndex = -1;
    }
    if (m_MaxBoneIndex == -2)
        return false;
    return m_MaxBoneIndex < boneCount;
}

void Mesh::ClearSkinCache()
{
    m_DerivedData.clear();
    m_SharedData->m_TwoBoneCache.clear();
    m_SharedData->m_OneBoneCache.clear();
    m_MaxBoneIndex = -1;
    DeleteSkinBuffers();
}

void Mesh::DeleteSkinBuffers()
{
    for (VertexBuffer*& buffer : m_SkinBuffers) {
        if (buffer != nullptr)
            GetGfxDevice().DeleteBuffer(buffer);
        buffer = nullptr;
    }
}

// ---------------------------------------------------------------------------------------
// Users

void Mesh::AddObjectUser(MeshUserNode& node)
{
    RemoveObjectUser(node);
    node.mesh = this;
    node.previous = nullptr;
    node.next = m_ObjectUsers;
    if (m_ObjectUsers != nullptr)
        m_ObjectUsers->previous = &node;
    m_ObjectUsers = &node;
}

void Mesh::RemoveObjectUser(MeshUserNode& node)
{
    if (node.mesh == nullptr)
        return;
    if (node.previous != nullptr)
        node.previous->next = node.next;
    else
        node.mesh->m_ObjectUsers = node.next;
    if (node.next != nullptr)
        node.next->previous = node.previous;
    node.mesh = nullptr;
    node.previous = node.next = nullptr;
}

void Mesh::AddIntermediateRenderer(MeshIntermediateRendererLink& link)
{
    RemoveIntermediateRenderer(link);
    link.m_LinkedMesh = this;
    link.m_PreviousLink = nullptr;
    link.m_NextLink = m_IntermediateRenderers;
    if (m_IntermediateRenderers != nullptr)
        m_IntermediateRenderers->m_PreviousLink = &link;
    m_IntermediateRenderers = &link;
}

void Mesh::RemoveIntermediateRenderer(MeshIntermediateRendererLink& link)
{
    if (link.m_LinkedMesh == nullptr)
        return;
    if (link.m_PreviousLink != nullptr)
        link.m_PreviousLink->m_NextLink = link.m_NextLink;
    else
        link.m_LinkedMesh->m_IntermediateRenderers = link.m_NextLink;
    if (link.m_NextLink != nullptr)
        link.m_NextLink->m_PreviousLink = link.m_PreviousLink;
    link.m_LinkedMesh = nullptr;
    link.m_PreviousLink = link.m_NextLink = nullptr;
}
