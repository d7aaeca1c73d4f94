#include "Runtime/particles/rendering/ParticleMeshGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/VertexData.h"
#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshVertexFormatManager.h"
#include "Runtime/meshes/SharedMeshData.h"
#include "Runtime/particles/ParticleArrays.h"

namespace {

const int32_t kChunkVertexLimit = 65535;
const uint32_t kMeshSheetChannelShift = 28;
const uint32_t kMeshTileMask = 0x3FFF;
const char kTooManyVertices[] =
    "Mesh particle system has too many vertices - some particles will be ignored (%d exceeds limit of %d)";

int MeshOf(const MeshParticleLayout& layout, const ParticleArrays& particles, uint64_t i)
{
    return layout.meshCount > 1 ? ChooseParticleMesh(particles.randomSeed[i], layout.meshCount) : 0;
}

// A Float32 channel of the mesh, or null when it lacks it or stores it otherwise.
const uint8_t* FloatChannel(const VertexData& data, int channel, uint32_t& stride, int& dimension)
{
    dimension = 0;
    if (!data.HasChannel(channel) || data.GetChannel(channel).format != kChannelFormatFloat32)
        return nullptr;
    const ChannelPointer pointer = data.GetChannelIterator(channel);
    stride = pointer.stride;
    dimension = data.GetChannel(channel).dimension;
    return pointer.pointer;
}

struct ParticleFrame
{
    Vector3f origin;
    Vector3f axis[3];  // rotation columns
    Vector3f scale[3]; // rotation columns scaled by the sizes (and the render scale)
    Vector3f pivot;
};

ParticleFrame MakeFrame(const ParticleGeometryJobData& job, uint64_t i)
{
    const ParticleArrays& p = *job.particles;
    const ParticleRenderArrays& a = job.arrays;
    const float sx = a.sizeX[i];
    const float sy = a.sizeY != nullptr ? a.sizeY[i] : sx;
    const float sz = a.sizeZ != nullptr ? a.sizeZ[i] : sx;
    ParticleFrame f;
    f.origin = Vector3f(p.position[0][i], p.position[1][i], p.position[2][i]);
    const Vector3f& pivot = job.renderer.m_Pivot;
    f.pivot = Vector3f(pivot.x * sx, -pivot.z * sy, pivot.y * sz);
    Quaternionf q;
    if (p.rotation3D) {
        q = EulerToQuaternion(Vector3f(p.rotation[0][i], p.rotation[1][i], p.rotation[2][i]), kEulerOrderZXY);
    } else {
        Vector3f axis(0.0f, 1.0f, 0.0f);
        if (p.axisOfRotationPresent) {
            const Vector3f stored(p.axisOfRotation[0][i], p.axisOfRotation[1][i], p.axisOfRotation[2][i]);
            const float length = Magnitude(stored);
            if (length > 1e-5f)
                axis = stored / length;
        }
        const float half = 0.5f * p.rotation[2][i];
        const float s = std::sin(half);
        q = Quaternionf(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
    }
    Matrix4x4f t;
    t.SetTranslationRotation(f.origin, q);
    f.axis[0] = t.GetAxisX();
    f.axis[1] = t.GetAxisY();
    f.axis[2] = t.GetAxisZ();
    Vector3f scale(sx, sy, sz);
    if (!job.settings.localSpace)
        scale = Vector3f(scale.x * job.settings.renderScale.x, scale.y * job.settings.renderScale.y,
                         scale.z * job.settings.renderScale.z);
    f.scale[0] = f.axis[0] * scale.x;
    f.scale[1] = f.axis[1] * scale.y;
    f.scale[2] = f.axis[2] * scale.z;
    return f;
}

Vector3f Rotate(const Vector3f* axes, const float* v)
{
    return axes[0] * v[0] + axes[1] * v[1] + axes[2] * v[2];
}

// The vertices of one particle's mesh at out (layout stride apart).
void WriteMeshVertices(uint8_t* out, const ParticleGeometryJobData& job, uint64_t i, const SharedMeshData& mesh)
{
    const MeshParticleLayout& layout = job.meshLayout;
    const ParticleRenderSettings& s = job.settings;
    const VertexData& data = mesh.m_VertexData;
    const uint32_t count = data.GetVertexCount();
    const ParticleFrame f = MakeFrame(job, i);
    const ColorRGBA32 particleColor = job.arrays.colors[i];

    uint32_t positionStride = 0, normalStride = 0, tangentStride = 0, uvStride[4] = {};
    int positionDim = 0, normalDim = 0, tangentDim = 0, uvDim[4] = {};
    const uint8_t* positions = FloatChannel(data, kShaderChannelVertex, positionStride, positionDim);
    const uint8_t* normals = FloatChannel(data, kShaderChannelNormal, normalStride, normalDim);
    const uint8_t* tangents = FloatChannel(data, kShaderChannelTangent, tangentStride, tangentDim);
    const uint8_t* uvs[4] = {};
    for (int c = 0; c < layout.uvChannelCount; ++c)
        uvs[c] = FloatChannel(data, kShaderChannelTexCoord0 + c, uvStride[c], uvDim[c]);
    const uint8_t* colors = nullptr;
    uint32_t colorStride = 0;
    if (data.HasChannel(kShaderChannelColor) && data.GetChannel(kShaderChannelColor).format == kChannelFormatUNorm8 &&
        data.GetChannel(kShaderChannelColor).dimension == 4) {
        const ChannelPointer pointer = data.GetChannelIterator(kShaderChannelColor);
        colors = pointer.pointer;
        colorStride = pointer.stride;
    }

    const bool sheet = (s.sheetAndFlags >> kMeshSheetChannelShift) != 0 && job.arrays.frames != nullptr;
    float frame = 0.0f, frameFraction = 0.0f, sheetU = 0.0f, sheetV = 0.0f;
    if (sheet) {
        const uint32_t tilesX = std::max<uint32_t>(1, s.sheetAndFlags & kMeshTileMask);
        frame = job.arrays.frames[i] * s.sheetFrameCount;
        const uint32_t n = frame > 0.0f ? static_cast<uint32_t>(frame) : 0u;
        frameFraction = frame - static_cast<float>(n);
        sheetU = s.sheetTileWidth * static_cast<float>(n % tilesX);
        sheetV = 1.0f - s.sheetTileHeight - s.sheetTileHeight * static_cast<float>(n / tilesX);
    }

    const ChannelInfo* ch = layout.channels;
    const bool withNormals = layout.normalTangentMask == 2 || layout.normalTangentMask == 130;
    const bool withTangents = layout.normalTangentMask == 130;
    for (uint32_t v = 0; v < count; ++v) {
        uint8_t* vertex = out + static_cast<size_t>(v) * layout.vertexStride;
        float m[3] = {0.0f, 0.0f, 0.0f};
        if (positions != nullptr)
            std::memcpy(m, positions + static_cast<size_t>(v) * positionStride,
                        sizeof(float) * std::min(positionDim, 3));
        const Vector3f local(m[0] + f.pivot.x, m[1] + f.pivot.y, m[2] + f.pivot.z);
        const Vector3f position = f.origin + f.scale[0] * local.x + f.scale[1] * local.y + f.scale[2] * local.z;
        std::memcpy(vertex + ch[kShaderChannelVertex].offset, &position, sizeof(Vector3f));
        if (withNormals) {
            float n[3] = {0.0f, 0.0f, 0.0f};
            if (normals != nullptr)
                std::memcpy(n, normals + static_cast<size_t>(v) * normalStride, sizeof(float) * std::min(normalDim, 3));
            const Vector3f normal = Rotate(f.axis, n);
            std::memcpy(vertex + ch[kShaderChannelNormal].offset, &normal, sizeof(Vector3f));
        }
        uint8_t meshColor[4] = {255, 255, 255, 255};
        if (colors != nullptr)
            std::memcpy(meshColor, colors + static_cast<size_t>(v) * colorStride, 4);
        const uint8_t particle[4] = {particleColor.r, particleColor.g, particleColor.b, particleColor.a};
        uint8_t* color = vertex + ch[kShaderChannelColor].offset;
        for (int b = 0; b < 4; ++b)
            color[b] = static_cast<uint8_t>((particle[b] * (meshColor[b] + 1u)) >> 8);
        for (int c = 0; c < layout.uvChannelCount; ++c) {
            const int width = ch[kShaderChannelTexCoord0 + c].dimension;
            float uv[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (uvs[c] != nullptr)
                std::memcpy(uv, uvs[c] + static_cast<size_t>(v) * uvStride[c], sizeof(float) * std::min(uvDim[c], 4));
            if (sheet && ((s.sheetAndFlags >> (kMeshSheetChannelShift + c)) & 1u) != 0) {
                uv[0] = s.sheetTileWidth * uv[0] + sheetU;
                uv[1] = s.sheetTileHeight * uv[1] + sheetV;
                if (uvDim[c] >= 3)
                    uv[2] = frameFraction;
            }
            std::memcpy(vertex + ch[kShaderChannelTexCoord0 + c].offset, uv, sizeof(float) * std::min(width, 4));
        }
        if (withTangents) {
            float t[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (tangents != nullptr)
                std::memcpy(t, tangents + static_cast<size_t>(v) * tangentStride,
                            sizeof(float) * std::min(tangentDim, 4));
            const Vector3f xyz = Rotate(f.axis, t);
            const float tangent[4] = {xyz.x, xyz.y, xyz.z, t[3]};
            std::memcpy(vertex + ch[kShaderChannelTangent].offset, tangent, sizeof(tangent));
        }
    }
}

} // namespace

int ChooseParticleMesh(uint32_t seed, int meshCount)
{
    const uint32_t h = seed - 1135456673u;
    const uint32_t l = h * 1790253981u + 1900727103u;
    const uint32_t t = h ^ (h << 11);
    const uint32_t x = ((l ^ t ^ (t >> 8)) & 0x7FFFFFu) ^ (l >> 19);
    const float f = static_cast<float>(x) * (1.0f / 8388608.0f);
    const float step = 1.0f / static_cast<float>(meshCount);
    for (int k = 0; k < meshCount; ++k)
        if (step * static_cast<float>(k) <= f && f <= step * static_cast<float>(k + 1))
            return k;
    return 0;
}

void BuildMeshParticleLayout(MeshParticleLayout& layout, const ParticleRendererSettings& renderer,
                             const dynamic_array<uint16_t>* triangles, const ParticleArrays& particles)
{
    layout = MeshParticleLayout();
    while (layout.meshCount < kParticleMaxMeshes) {
        const Mesh* mesh = renderer.cachedMeshes[layout.meshCount];
        if (mesh == nullptr || mesh->GetVertexCount() == 0)
            break;
        ++layout.meshCount;
    }
    uint8_t uvWidth[4] = {};
    for (int j = 0; j < layout.meshCount; ++j) {
        MeshParticleSource& source = layout.meshes[j];
        source.sharedMeshData = renderer.cachedMeshes[j]->AcquireSharedMeshData();
        const SharedMeshData& shared = *source.sharedMeshData;
        if (!triangles[j].empty()) {
            source.indices = triangles[j].data();
            source.indexCount = static_cast<int32_t>(triangles[j].size());
        } else {
            source.indices = reinterpret_cast<const uint16_t*>(shared.m_IndexBuffer.data());
            source.indexCount = static_cast<int32_t>(shared.GetIndexCount());
        }
        source.indexCount -= source.indexCount % 3; // whole triangles only
        const VertexData& data = shared.m_VertexData;
        for (int k = 0; k < 4; ++k) {
            const int channel = kShaderChannelTexCoord0 + k;
            source.uvDimensions[k] = data.HasChannel(channel) ? data.GetChannel(channel).dimension : 0;
            uvWidth[k] = std::max(uvWidth[k], source.uvDimensions[k]);
            if (uvWidth[k] != 0)
                layout.uvChannelCount = static_cast<uint16_t>(k + 1);
        }
        layout.maxMeshVertices = std::max(layout.maxMeshVertices, shared.GetVertexCount());
    }

    // Chunks: a chunk ends before the particle that would bring it to 65535 vertices.
    const uint64_t count = particles.GetParticleCount();
    int32_t vertices = 0, indices = 0, chunkStart = 0;
    bool overflow = false;
    for (uint64_t p = 0; p < count && layout.meshCount > 0; ++p) {
        const MeshParticleSource& source = layout.meshes[MeshOf(layout, particles, p)];
        const int32_t vc = static_cast<int32_t>(source.sharedMeshData->GetVertexCount());
        if (vertices + vc >= chunkStart + kChunkVertexLimit) {
            const int k = layout.chunkCount++;
            layout.chunkEndParticle[k] = static_cast<int32_t>(p);
            layout.chunkEndVertex[k] = vertices;
            layout.chunkEndIndex[k] = indices;
            chunkStart = vertices;
            if (layout.chunkCount == kParticleMaxMeshChunks) {
                overflow = true;
                break;
            }
        }
        indices += source.indexCount;
        vertices += vc;
    }
    if (!overflow) {
        const int k = layout.chunkCount++;
        layout.chunkEndParticle[k] = static_cast<int32_t>(count);
        layout.chunkEndVertex[k] = vertices;
        layout.chunkEndIndex[k] = indices;
    } else {
        const uint64_t wanted = count * layout.meshes[0].sharedMeshData->GetVertexCount();
        const int32_t limit = kParticleMaxMeshChunks * kChunkVertexLimit;
        const int32_t shown =
            static_cast<int32_t>(std::min<uint64_t>(std::max<uint64_t>(wanted, limit + 1), INT32_MAX));
        ReportLogMessageFormat(kLogModeWarning, 0, __LINE__, kTooManyVertices, shown, limit);
    }

    if (layout.meshCount > 0) {
        const uint32_t mask = layout.meshes[0].sharedMeshData->m_VertexData.GetChannelMask();
        layout.normalTangentMask = (mask & (1u << kShaderChannelTangent)) != 0  ? 130
                                   : (mask & (1u << kShaderChannelNormal)) != 0 ? 2
                                                                                : 0;
    }
    layout.channelMask = layout.normalTangentMask | ((8u << layout.uvChannelCount) - 8u) | 5u;
    ChannelFormats formats = kDefaultChannelFormats;
    // A channel is as wide as its widest mesh, at least two components.
    for (int k = 0; k < layout.uvChannelCount; ++k)
        formats.channels[kShaderChannelTexCoord0 + k].dimension = std::max<uint8_t>(2, uvWidth[k]);
    layout.vertexStride =
        static_cast<uint16_t>(BuildChannelLayoutFromMask(layout.channelMask, formats, layout.channels));
    VertexChannelsInfo info;
    std::memcpy(info.channels, layout.channels, sizeof(info.channels));
    if (VertexFormat* format = GetMeshVertexFormatManager().GetVertexFormat(info))
        layout.vertexDeclaration = format->GetVertexDeclaration(layout.channelMask);
}

void ReleaseMeshParticleLayout(MeshParticleLayout& layout)
{
    for (MeshParticleSource& source : layout.meshes) {
        if (source.sharedMeshData != nullptr)
            source.sharedMeshData->Release();
        source.sharedMeshData = nullptr;
        source.indices = nullptr;
    }
}

void WriteMeshParticles(uint8_t* vertices, uint16_t* indices, const ParticleGeometryJobData& job)
{
    const MeshParticleLayout& layout = job.meshLayout;
    if (layout.meshCount == 0 || job.particles == nullptr)
        return;
    const ParticleArrays& particles = *job.particles;
    const uint64_t held = std::min<uint64_t>(job.particleCount, particles.GetParticleCount());
    int32_t chunkVertex = 0, chunkIndex = 0, firstParticle = 0;
    for (int k = 0; k < layout.chunkCount; ++k) {
        const int32_t vertexEnd = layout.chunkEndVertex[k];
        const int32_t indexEnd = layout.chunkEndIndex[k];
        int32_t written = 0; // vertices of this chunk so far
        int32_t index = chunkIndex;
        const uint64_t last = std::min<uint64_t>(held, static_cast<uint64_t>(std::max(0, layout.chunkEndParticle[k])));
        for (uint64_t i = static_cast<uint64_t>(firstParticle); i < last; ++i) {
            if (layout.normalTangentMask != 0 && layout.normalTangentMask != 2 && layout.normalTangentMask != 130) {
                ErrorString("Invalid normalTangentMask");
                continue;
            }
            const MeshParticleSource& source = layout.meshes[MeshOf(layout, particles, i)];
            const int32_t vc = static_cast<int32_t>(source.sharedMeshData->GetVertexCount());
            // The chunk's share of the buffers is fixed: a particle that no longer fits is left out.
            if (chunkVertex + written + vc > vertexEnd || index + source.indexCount > indexEnd)
                continue;
            WriteMeshVertices(vertices + static_cast<size_t>(chunkVertex + written) * layout.vertexStride, job, i,
                              *source.sharedMeshData);
            for (int32_t t = 0; t < source.indexCount; ++t) {
                const uint32_t value = source.indices[t] < static_cast<uint32_t>(vc) ? source.indices[t] : 0u;
                indices[index + t] = static_cast<uint16_t>(value + static_cast<uint32_t>(written));
            }
            index += source.indexCount;
            written += vc;
        }
        // Degenerate triangles for what is left of the chunk's indices.
        for (; index < indexEnd; ++index)
            indices[index] = 0;
        chunkVertex = vertexEnd;
        chunkIndex = indexEnd;
        firstParticle = layout.chunkEndParticle[k];
    }
}
