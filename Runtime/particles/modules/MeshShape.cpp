// The mesh emission shapes of ShapeModule: resolving the mesh, the triangle table, holding
// the mesh's data for an update, and placing new particles on the mesh.
#include "Runtime/particles/modules/MeshShape.h"

#include <algorithm>
#include <cmath>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/foundation/geometry/TriangleStrip.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/skinning/SkinMesh.h"
#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/particles/ParticleArrays.h"
#include "Runtime/particles/ParticleRuntimeState.h"
#include "Runtime/particles/modules/ShapeModule.h"
#include "Runtime/shaders/materials/Material.h"

namespace {

const ColorRGBA32 kWhite(255, 255, 255, 255);
const int32_t kMaxStackSubMeshes = (1999 - 15) / 4;

uint8_t ChannelByte(float value)
{
    const float clamped = !(value >= 0.0f) ? 0.0f : (value > 1.0f ? 1.0f : value);
    return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
}

ColorRGBA32 ColorBytes(const ColorRGBA& c)
{
    return ColorRGBA32(ChannelByte(c.r), ChannelByte(c.g), ChannelByte(c.b), ChannelByte(c.a));
}

template <class T> T* Resolve(int32_t id)
{
    return id != 0 ? dynamic_cast<T*>(Object::IDToPointer(id)) : nullptr;
}

// The colour of a renderer's material at index: "_Color", else "_TintColor", else white.
ColorRGBA32 MaterialColor(Renderer* renderer, uint32_t index)
{
    if (renderer == nullptr || index >= static_cast<uint32_t>(renderer->GetMaterialCount()))
        return kWhite;
    Material* material = Resolve<Material>(renderer->GetMaterial(static_cast<int32_t>(index)));
    if (material == nullptr)
        return kWhite;
    static const int32_t color = FastPropertyName("_Color").GetIndex();
    static const int32_t tint = FastPropertyName("_TintColor").GetIndex();
    if (material->HasProperty(color))
        return ColorBytes(material->GetColor(color));
    if (material->HasProperty(tint))
        return ColorBytes(material->GetColor(tint));
    return kWhite;
}

// A submesh's 16-bit indices inside the index buffer, or null.
const uint16_t* SubMeshIndices(const SharedMeshData& data, const SubMesh& subMesh)
{
    const uint64_t end = static_cast<uint64_t>(subMesh.firstByte) + 2ull * subMesh.indexCount;
    if (data.m_IndexBuffer.empty() || subMesh.indexCount == 0 || end > data.m_IndexBuffer.size() ||
        subMesh.firstByte % 2 != 0)
        return nullptr;
    return reinterpret_cast<const uint16_t*>(data.m_IndexBuffer.data() + subMesh.firstByte);
}

// Strided readers of the held data's positions, normals and 8-bit colours.
struct MeshVertexReader
{
    ChannelPointer positions, normals, colors;
    uint32_t vertexCount = 0;
    bool hasColors = false;
    const SkinMeshInfo* skin = nullptr;

    static ChannelPointer Channel(const VertexData& data, int channel, int format, int dimension)
    {
        const ChannelInfo& info = data.GetChannel(channel);
        if (!data.HasChannel(channel) || info.format != format || info.dimension < dimension)
            return ChannelPointer();
        return data.GetChannelIterator(channel);
    }

    MeshVertexReader(const SharedMeshData& data, bool useColors, const SkinMeshInfo* skinInfo)
    {
        const VertexData& vertices = data.m_VertexData;
        vertexCount = vertices.GetVertexCount();
        positions = Channel(vertices, kShaderChannelVertex, kChannelFormatFloat32, 3);
        normals = Channel(vertices, kShaderChannelNormal, kChannelFormatFloat32, 3);
        if (useColors)
            colors = Channel(vertices, kShaderChannelColor, kChannelFormatUNorm8, 4);
        hasColors = colors.pointer != nullptr;
        if (skinInfo != nullptr && skinInfo->influences != nullptr && skinInfo->vertexCount >= 0 &&
            static_cast<uint32_t>(skinInfo->vertexCount) >= vertexCount)
            skin = skinInfo;
    }

    static Vector3f Read3(const ChannelPointer& c, uint32_t v)
    {
        if (c.pointer == nullptr)
            return Vector3f(0.0f, 0.0f, 0.0f);
        const float* f = reinterpret_cast<const float*>(c.pointer + static_cast<size_t>(v) * c.stride);
        return Vector3f(f[0], f[1], f[2]);
    }

    // Position, normal and colour of vertex v, skinned when a skin record is held.
    void Read(uint32_t v, Vector3f& p, Vector3f& n, ColorRGBA32& color) const
    {
        p = Read3(positions, v);
        n = Read3(normals, v);
        color = kWhite;
        if (hasColors) {
            const uint8_t* c = colors.pointer + static_cast<size_t>(v) * colors.stride;
            color = ColorRGBA32(c[0], c[1], c[2], c[3]);
        }
        if (skin == nullptr)
            return;
        Matrix4x4f m;
        if (!SkinMatrix(v, m))
            return;
        p = m.MultiplyPoint3(p);
        n = m.MultiplyVector3(n);
    }

    bool SkinMatrix(uint32_t v, Matrix4x4f& out) const
    {
        auto bone = [&](int32_t index, const Matrix4x4f*& matrix) {
            if (index < 0 || index >= skin->boneCount)
                return false;
            matrix = &skin->skinMatrices[index];
            return true;
        };
        const Matrix4x4f* matrix = nullptr;
        switch (skin->bonesPerVertex) {
        case 1:
            if (!bone(static_cast<const int32_t*>(skin->influences)[v], matrix))
                return false;
            out = *matrix;
            return true;
        case 2:
        case 4: {
            const int n = skin->bonesPerVertex;
            const float* weights;
            const int32_t* indices;
            if (n == 2) {
                const BoneInfluence2& influence = static_cast<const BoneInfluence2*>(skin->influences)[v];
                weights = influence.weight;
                indices = influence.boneIndex;
            } else {
                const BoneInfluence& influence = static_cast<const BoneInfluence*>(skin->influences)[v];
                weights = influence.weight;
                indices = influence.boneIndex;
            }
            for (int e = 0; e < 16; ++e)
                out.m_Data[e] = 0.0f;
            for (int k = 0; k < n; ++k) {
                if (!bone(indices[k], matrix))
                    return false;
                for (int e = 0; e < 16; ++e)
                    out.m_Data[e] += weights[k] * matrix->m_Data[e];
            }
            return true;
        }
        default:
            return false;
        }
    }
};

} // namespace

MeshShapeState::MeshShapeState() : boundsCentre(0.0f, 0.0f, 0.0f), boundsExtents(0.0f, 0.0f, 0.0f) {}

void ShapeModule::AwakeFromLoad(Object& owner, uint32_t seed)
{
    UnlinkMesh();
    m_MeshState->user.owner = &owner;
    ResolveMesh();
    random.SetSeed(seed);
}

void ShapeModule::ResolveMesh()
{
    MeshShapeState& s = *m_MeshState;
    s.mesh = nullptr;
    AABB bounds(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    if (type == kShapeMeshRenderer) {
        if (MeshRenderer* renderer = Resolve<MeshRenderer>(m_MeshRenderer)) {
            renderer->RefreshCachedMeshes();
            s.mesh = renderer->GetCachedMesh();
            if (s.mesh != nullptr)
                bounds = renderer->GetWorldAABB();
        }
    } else if (type == kShapeSkinnedMeshRenderer) {
        if (SkinnedMeshRenderer* renderer = Resolve<SkinnedMeshRenderer>(m_SkinnedMeshRenderer)) {
            s.mesh = renderer->GetMesh();
            if (s.mesh != nullptr)
                bounds = renderer->GetWorldAABB();
        }
    } else {
        s.mesh = Resolve<Mesh>(m_Mesh);
        if (s.mesh != nullptr)
            bounds = s.mesh->GetLocalAABB();
    }
    s.boundsCentre = bounds.m_Center;
    s.boundsExtents = bounds.m_Extent;
    if (s.mesh != nullptr) {
        if (s.user.owner != nullptr)
            s.mesh->AddObjectUser(s.user);
        const int32_t last = static_cast<int32_t>(s.mesh->GetSubMeshCount()) - 1;
        m_MeshMaterialIndex = std::max(0, std::min(m_MeshMaterialIndex, last));
    }
    BuildTriangleTable();
}

void ShapeModule::BuildTriangleTable()
{
    MeshShapeState& s = *m_MeshState;
    s.triangles.clear();
    s.totalArea = 0.0f;
    if (s.mesh == nullptr)
        return;
    const SharedMeshData& data = s.mesh->GetSharedData();
    const uint32_t subMeshCount = s.mesh->GetSubMeshCount();
    uint32_t first = 0, end = subMeshCount;
    if (m_UseMeshMaterialIndex) {
        first = static_cast<uint32_t>(std::max(0, m_MeshMaterialIndex));
        end = std::min(subMeshCount, first + 1);
    }
    // Per-submesh counts on the stack while few.
    uint32_t stackCounts[kMaxStackSubMeshes];
    dynamic_array<uint32_t> heapCounts(kMemLabelTempAlloc);
    uint32_t* counts = stackCounts;
    if (end > first && end - first > static_cast<uint32_t>(kMaxStackSubMeshes)) {
        heapCounts.resize_uninitialized(end - first);
        counts = heapCounts.data();
    }
    size_t total = 0;
    for (uint32_t i = first; i < end; ++i) {
        const SubMesh& subMesh = data.m_SubMeshes[i];
        const uint16_t* indices = SubMeshIndices(data, subMesh);
        uint32_t n = 0;
        if (indices != nullptr && subMesh.topology == kMeshTopologyTriangles)
            n = subMesh.indexCount / 3;
        else if (indices != nullptr && subMesh.topology == kMeshTopologyTriangleStrip)
            n = CountTrianglesInStrip(indices, subMesh.indexCount);
        else {
            s.mesh = nullptr; // no usable triangles: the mesh is dropped as a whole
            return;
        }
        counts[i - first] = n;
        total += n;
    }
    s.triangles.Reserve(total);
    Renderer* renderer = nullptr;
    if (m_UseMeshColors && type == kShapeMeshRenderer)
        renderer = Resolve<MeshRenderer>(m_MeshRenderer);
    else if (m_UseMeshColors && type == kShapeSkinnedMeshRenderer)
        renderer = Resolve<SkinnedMeshRenderer>(m_SkinnedMeshRenderer);
    const MeshVertexReader reader(data, false, nullptr);
    dynamic_array<uint16_t> list(kMemLabelTempAlloc);
    for (uint32_t i = first; i < end; ++i) {
        const SubMesh& subMesh = data.m_SubMeshes[i];
        const uint16_t* indices = SubMeshIndices(data, subMesh);
        const ColorRGBA32 color = MaterialColor(renderer, i);
        if (subMesh.topology == kMeshTopologyTriangleStrip) {
            list.resize_uninitialized(static_cast<size_t>(counts[i - first]) * 3);
            StripToTriangleList(indices, subMesh.indexCount, list.data());
            indices = list.data();
        }
        for (uint32_t t = 0; t < counts[i - first]; ++t) {
            const uint16_t* corner = indices + 3 * static_cast<size_t>(t);
            // A corner beyond the vertices would read outside the mesh: that triangle is left out.
            if (corner[0] >= reader.vertexCount || corner[1] >= reader.vertexCount || corner[2] >= reader.vertexCount)
                continue;
            const Vector3f p0 = MeshVertexReader::Read3(reader.positions, corner[0]);
            const Vector3f p1 = MeshVertexReader::Read3(reader.positions, corner[1]);
            const Vector3f p2 = MeshVertexReader::Read3(reader.positions, corner[2]);
            const float area = 0.5f * Magnitude(Cross(p1 - p0, p2 - p0));
            s.triangles.push_back(MeshEmissionTriangle{color, area, corner[0], corner[1], corner[2]});
            s.totalArea += area;
        }
    }
    std::stable_sort(s.triangles.begin(), s.triangles.end(),
                     [](const MeshEmissionTriangle& a, const MeshEmissionTriangle& b) { return a.area > b.area; });
}

void ShapeModule::OnMeshDeleted()
{
    m_MeshState->mesh = nullptr;
}

void ShapeModule::UnlinkMesh()
{
    Mesh::RemoveObjectUser(m_MeshState->user);
}

bool ShapeModule::AcquireMeshData(const Matrix4x4f& worldToLocal)
{
    MeshShapeState& s = *m_MeshState;
    if (!IsMeshType() || s.shared != nullptr)
        return false;
    SkinnedMeshRenderer* skinned =
        type == kShapeSkinnedMeshRenderer ? Resolve<SkinnedMeshRenderer>(m_SkinnedMeshRenderer) : nullptr;
    if ((type == kShapeMeshRenderer && Resolve<MeshRenderer>(m_MeshRenderer) == nullptr) ||
        (type == kShapeSkinnedMeshRenderer && skinned == nullptr)) {
        s.mesh = nullptr;
        s.boundsCentre = s.boundsExtents = Vector3f(0.0f, 0.0f, 0.0f);
    }
    if (s.mesh == nullptr)
        ResolveMesh();
    if (s.mesh == nullptr)
        return false;
    s.shared = s.mesh->AcquireSharedMeshData();
    if (skinned != nullptr)
        s.skin = SkinnedMeshRenderer::PrepareSkinForSampling(*skinned, worldToLocal);
    return true;
}

void ShapeModule::ReleaseMeshData()
{
    MeshShapeState& s = *m_MeshState;
    if (s.shared != nullptr)
        s.shared->Release();
    s.shared = nullptr;
    if (s.skin != nullptr)
        SkinMeshInfo::Free(s.skin);
    s.skin = nullptr;
}

void ShapeModule::StartOnMesh(const ParticleRuntimeState& state, ParticleArrays& p, const Matrix4x4f& emitter,
                              uint64_t first, bool setAxis)
{
    const MeshShapeState& s = *m_MeshState;
    if (s.mesh == nullptr || s.shared == nullptr || s.triangles.empty())
        return;
    const MeshVertexReader reader(*s.shared, m_UseMeshColors, s.skin);
    const dynamic_array<MeshEmissionTriangle>& table = s.triangles;
    const uint64_t count = p.GetParticleCount();
    for (uint64_t i = first; i < count; ++i) {
        Vector3f position, normal;
        ColorRGBA32 color;
        if (placementMode == kPlacementVertex) {
            const uint32_t k = random.Get() % static_cast<uint32_t>(3 * table.size());
            const MeshEmissionTriangle& t = table[k / 3];
            const uint16_t corners[3] = {t.i0, t.i1, t.i2};
            reader.Read(corners[k % 3], position, normal, color);
            if (!reader.hasColors)
                color = t.color;
        } else {
            const float target = (1.0f - random.GetFloat()) * s.totalArea;
            size_t chosen = 0;
            float sum = 0.0f;
            for (size_t e = 0; e < table.size(); ++e) {
                sum += table[e].area;
                if (sum >= target) {
                    chosen = e;
                    break;
                }
            }
            const MeshEmissionTriangle& t = table[chosen];
            Vector3f p0, p1, p2, n0, n1, n2;
            ColorRGBA32 c0, c1, c2;
            reader.Read(t.i0, p0, n0, c0);
            reader.Read(t.i1, p1, n1, c1);
            reader.Read(t.i2, p2, n2, c2);
            float a = random.GetFloat(), b = random.GetFloat();
            if (a + b > 1.0f) {
                a = 1.0f - a;
                b = 1.0f - b;
            }
            float c = 1.0f - a - b;
            if (placementMode == kPlacementEdge) {
                // Edge: the weight of the corner opposite the chosen edge goes to its ends.
                switch (random.Get() % 3) {
                case 0: // corners 0 and 2
                    a += b * 0.5f;
                    c += b * 0.5f;
                    b = 0.0f;
                    break;
                case 1: // corners 1 and 2
                    b += a * 0.5f;
                    c += a * 0.5f;
                    a = 0.0f;
                    break;
                default: // corners 0 and 1
                    a += c * 0.5f;
                    b += c * 0.5f;
                    c = 0.0f;
                    break;
                }
            }
            position = p0 * a + p1 * b + p2 * c;
            normal = n0 * a + n1 * b + n2 * c;
            color = t.color;
            if (reader.hasColors) {
                auto blend = [&](uint8_t x, uint8_t y, uint8_t z) {
                    return (x / 255.0f) * a + (y / 255.0f) * b + (z / 255.0f) * c;
                };
                color = ColorBytes(ColorRGBA{blend(c0.r, c1.r, c2.r), blend(c0.g, c1.g, c2.g),
                                             blend(c0.b, c1.b, c2.b), blend(c0.a, c1.a, c2.a)});
            }
        }
        position += normal * m_MeshNormalOffset;
        ApplyToParticle(emitter, state.shapeScale, p, i, position, normal, random, randomDirection, setAxis);
        ColorRGBA32& own = p.color[i];
        own.r = static_cast<uint8_t>((own.r * (color.r + 1)) >> 8);
        own.g = static_cast<uint8_t>((own.g * (color.g + 1)) >> 8);
        own.b = static_cast<uint8_t>((own.b * (color.b + 1)) >> 8);
        own.a = static_cast<uint8_t>((own.a * (color.a + 1)) >> 8);
    }
}
