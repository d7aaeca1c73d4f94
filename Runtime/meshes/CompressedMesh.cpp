#include "Runtime/meshes/CompressedMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/ColorBytes.h"
#include "Runtime/meshes/Mesh.h"

namespace {

const MeshCompressionSettings kCompressionSettings[4] = {
    {-1, -1, -1, -1}, {20, 8, 16, 8}, {16, 8, 10, 6}, {10, 6, 8, 4}};

// Beyond these a stored vector describes more than a 16-bit-indexed mesh can hold; the
// bound keeps zero-bit vectors (no bytes at all) from asking for huge decode buffers.
const uint32_t kMaxDecodedVertices = Mesh::kMaxVertexCount;
const uint32_t kMaxDecodedItems = 1u << 26;

// A channel of the mesh as tightly packed floats of the given dimension, whatever its format.
dynamic_array<float> ReadFloats(const VertexData& vertices, int channel, uint8_t dimension)
{
    dynamic_array<float> out(kMemLabelTempAlloc);
    const uint32_t count = vertices.GetVertexCount();
    out.resize(static_cast<size_t>(count) * dimension);
    if (count != 0 && vertices.HasChannel(channel)) {
        VertexData view;
        view.InitSingleChannel(out.data(), count, channel, {kChannelFormatFloat32, dimension});
        VertexData::CopyChannels(count, 1u << channel, vertices, view);
    }
    return out;
}

// Rebuilds x, y, z from the packed x, y and the sign of z.
inline void ReconstructDirection(float x, float y, bool positiveZ, float* out)
{
    const float zz = 1.0f - x * x - y * y;
    float z;
    if (zz >= 0.0f) {
        z = std::sqrt(zz);
    } else {
        z = 0.0f;
        const float length = std::sqrt(x * x + y * y + 0.0f);
        x /= length;
        y /= length;
        z /= length;
    }
    if (!positiveZ)
        z = -z;
    out[0] = x;
    out[1] = y;
    out[2] = z;
}

void WriteFloats(uint8_t* destination, const float* values, size_t count)
{
    std::memcpy(destination, values, count * sizeof(float));
}

} // namespace

MeshCompressionSettings GetMeshCompressionSettings(int level)
{
    return kCompressionSettings[std::clamp(level, 0, 3)];
}

void CompressedMesh::Compress(const Mesh& mesh, const MeshCompressionSettings& settings)
{
    *this = CompressedMesh();
    const VertexData& vertices = mesh.GetVertexData();
    const uint32_t n = vertices.GetVertexCount();

    const ChannelPointer positions = mesh.GetChannelBegin(kShaderChannelVertex, kChannelFormatFloat32, 3);
    if (positions.pointer != nullptr) {
        m_Vertices.PackFloats(reinterpret_cast<const float*>(positions.pointer), 3, positions.stride, n,
                              settings.vertexBits, false);
    } else {
        const dynamic_array<float> packed = ReadFloats(vertices, kShaderChannelVertex, 3);
        m_Vertices.PackFloats(packed.data(), 3, 12, vertices.HasChannel(kShaderChannelVertex) ? n : 0,
                              settings.vertexBits, false);
    }

    const dynamic_array<uint8_t>& indexBytes = mesh.GetSharedData().m_IndexBuffer;
    if (!indexBytes.empty())
        m_Triangles.PackInts(reinterpret_cast<const uint16_t*>(indexBytes.data()),
                             static_cast<uint32_t>(indexBytes.size() / 2));

    dynamic_array<float> uvs(kMemLabelTempAlloc);
    for (int i = 0; i < 4; ++i) {
        const uint8_t d = vertices.GetChannel(kShaderChannelTexCoord0 + i).dimension;
        if (d == 0 || !vertices.HasChannel(kShaderChannelTexCoord0 + i))
            continue;
        m_UVInfo |= (4u + (d - 1u)) << (4 * i);
        const size_t first = uvs.size();
        uvs.resize(first + static_cast<size_t>(n) * d);
        mesh.GetUVs(i, uvs.data() + first, d);
    }
    if (!uvs.empty())
        m_UV.PackFloats(uvs.data(), static_cast<uint32_t>(uvs.size()), 1, 1, settings.uvBits, true);

    // Normals and tangents of any format are read through a converting view.
    auto packDirections = [&](int channel, uint8_t dimension, PackedFloatVector& xy, PackedIntVector& signs) {
        const dynamic_array<float> values = ReadFloats(vertices, channel, dimension);
        dynamic_array<float> pairs(kMemLabelTempAlloc);
        dynamic_array<uint32_t> bits(kMemLabelTempAlloc);
        pairs.resize_uninitialized(static_cast<size_t>(n) * 2);
        for (uint32_t v = 0; v < n; ++v) {
            const float* element = values.data() + static_cast<size_t>(v) * dimension;
            pairs[2 * v] = element[0];
            pairs[2 * v + 1] = element[1];
            bits.push_back(element[2] > 0.0f ? 1 : 0);
            if (dimension == 4)
                bits.push_back(element[3] > 0.0f ? 1 : 0);
        }
        xy.PackFloats(pairs.data(), 2, 8, n, settings.normalBits, false);
        signs.PackInts(bits.data(), static_cast<uint32_t>(bits.size()));
    };
    if (vertices.HasChannel(kShaderChannelNormal))
        packDirections(kShaderChannelNormal, 3, m_Normals, m_NormalSigns);
    if (vertices.HasChannel(kShaderChannelTangent))
        packDirections(kShaderChannelTangent, 4, m_Tangents, m_TangentSigns);

    if (vertices.HasChannel(kShaderChannelColor)) {
        dynamic_array<ColorRGBA> colors(kMemLabelTempAlloc);
        colors.resize(n);
        mesh.GetColors(colors.data());
        m_FloatColors.PackFloats(reinterpret_cast<const float*>(colors.data()), 4, 16, n, settings.colorBits, false);
    }

    const dynamic_array<BoneInfluence>& skin = mesh.GetSharedData().m_Skin;
    if (!skin.empty()) {
        dynamic_array<uint32_t> weights(kMemLabelTempAlloc);
        dynamic_array<uint32_t> bones(kMemLabelTempAlloc);
        for (const BoneInfluence& influence : skin) {
            int last = 0;
            for (int j = 3; j >= 1; --j) {
                if (influence.weight[j] != 0.0f) {
                    last = j;
                    break;
                }
            }
            uint32_t sum = 0;
            for (int j = 0; j < 3 && j <= last && sum <= 30; ++j) {
                const uint32_t q = static_cast<uint32_t>(influence.weight[j] * 31.0f);
                weights.push_back(q);
                bones.push_back(static_cast<uint32_t>(influence.boneIndex[j]));
                sum += q;
            }
            if (last == 3) {
                if (sum <= 30)
                    bones.push_back(static_cast<uint32_t>(influence.boneIndex[3]));
            } else if (sum <= 30) {
                weights.back() += 31 - sum;
            }
        }
        m_Weights.PackInts(weights.data(), static_cast<uint32_t>(weights.size()));
        m_BoneIndices.PackInts(bones.data(), static_cast<uint32_t>(bones.size()));
    }
}

bool CompressedMesh::IsValid() const
{
    const int32_t vertexItems = static_cast<int32_t>(m_Vertices.m_NumItems);
    if (vertexItems % 3 != 0)
        return false;
    const int32_t n = vertexItems / 3;
    auto counts = [](uint32_t items) { return static_cast<int32_t>(items); };
    if (counts(m_Normals.m_NumItems) != 0 &&
        (counts(m_Normals.m_NumItems) != 2 * n || counts(m_NormalSigns.m_NumItems) != n))
        return false;
    if (counts(m_Tangents.m_NumItems) != 0 &&
        (counts(m_Tangents.m_NumItems) != 2 * n || counts(m_TangentSigns.m_NumItems) != 2 * n))
        return false;
    return counts(m_FloatColors.m_NumItems) == 0 || counts(m_FloatColors.m_NumItems) == 4 * n;
}

bool CompressedMesh::IsWithinLimits(uint32_t n) const
{
    if (n > kMaxDecodedVertices)
        return false;
    const PackedFloatVector* floats[] = {&m_Vertices, &m_UV, &m_Normals, &m_Tangents, &m_FloatColors};
    for (const PackedFloatVector* vector : floats) {
        if (!vector->IsWithinLimits() || vector->m_NumItems > kMaxDecodedItems)
            return false;
    }
    const PackedIntVector* ints[] = {&m_NormalSigns, &m_TangentSigns, &m_Weights, &m_BoneIndices, &m_Triangles};
    for (const PackedIntVector* vector : ints) {
        if (!vector->IsWithinLimits() || vector->m_NumItems > kMaxDecodedItems)
            return false;
    }
    uint64_t uvItems = 0;
    if (m_UVInfo != 0) {
        for (int i = 0; i < 4; ++i) {
            const uint32_t info = m_UVInfo >> (4 * i) & 0xF;
            if (info & 4)
                uvItems += static_cast<uint64_t>(n) * ((info & 3) + 1);
        }
    } else if (!m_UV.IsEmpty()) {
        uvItems = static_cast<uint64_t>(n) * 2;
    }
    if (m_UV.m_NumItems < uvItems)
        return false;
    if (m_Weights.IsEmpty())
        return true;
    // Walk the weights as the decoder does: at most n vertices, a bone index for every
    // stored and implied weight.
    dynamic_array<uint32_t> weights(kMemLabelTempAlloc);
    weights.resize_uninitialized(m_Weights.m_NumItems);
    m_Weights.UnpackInts(weights.data());
    uint64_t vertex = 0, bones = 0;
    uint32_t slot = 0, sum = 0;
    for (uint32_t q : weights) {
        if (vertex >= n)
            return false;
        ++bones;
        sum += q;
        if (sum >= 31) {
            ++vertex;
            slot = sum = 0;
        } else if (slot == 2) {
            ++bones;
            ++vertex;
            slot = sum = 0;
        } else {
            ++slot;
        }
    }
    return bones <= m_BoneIndices.m_NumItems;
}

bool CompressedMesh::Decompress(Mesh& mesh) const
{
    const uint32_t n = m_Vertices.m_NumItems / 3;
    if (!IsValid() || !IsWithinLimits(n)) {
        ErrorStringObject("Corrupt compressed mesh", mesh.GetInstanceID());
        return false;
    }
    mesh.UnshareMeshData();
    SharedMeshData& data = mesh.GetSharedDataForWrite();
    data.m_IndexBuffer.resize_uninitialized(static_cast<size_t>(m_Triangles.m_NumItems) * 2);
    m_Triangles.UnpackInts(reinterpret_cast<uint16_t*>(data.m_IndexBuffer.data()));

    uint32_t mask = 0;
    ChannelFormats formats = kDefaultChannelFormats;
    if (!m_Vertices.IsEmpty())
        mask |= 1u << kShaderChannelVertex;
    if (!m_Normals.IsEmpty())
        mask |= 1u << kShaderChannelNormal;
    if (m_UVInfo != 0) {
        for (int i = 0; i < 4; ++i) {
            const uint32_t info = m_UVInfo >> (4 * i) & 0xF;
            if (info & 4) {
                mask |= 1u << (kShaderChannelTexCoord0 + i);
                formats.channels[kShaderChannelTexCoord0 + i] = {kChannelFormatFloat32,
                                                                 static_cast<uint8_t>((info & 3) + 1)};
            }
        }
    } else if (!m_UV.IsEmpty()) {
        mask |= 1u << kShaderChannelTexCoord0;
        if (m_UV.m_NumItems == 4ull * n)
            mask |= 1u << kShaderChannelTexCoord1;
    }
    if (!m_Tangents.IsEmpty())
        mask |= 1u << kShaderChannelTangent;
    const bool floatColors = m_FloatColors.m_Start < 0.0f || m_FloatColors.m_Start + m_FloatColors.m_Range > 1.0f;
    if (!m_FloatColors.IsEmpty()) {
        mask |= 1u << kShaderChannelColor;
        if (floatColors)
            formats.channels[kShaderChannelColor] = {kChannelFormatFloat32, 4};
    }
    mesh.ResizeVertices(n, mask, mask, formats);
    mesh.SwizzleColorsFromDevice(false);
    VertexData& vertices = data.m_VertexData;
    if (n == 0)
        return true;

    const ChannelPointer positions = vertices.GetChannelIterator(kShaderChannelVertex);
    if (positions.pointer != nullptr)
        m_Vertices.UnpackFloats(reinterpret_cast<float*>(positions.pointer), 3, positions.stride, 0, -1);

    uint32_t item = 0;
    for (int i = 0; i < 4; ++i) {
        const int channel = kShaderChannelTexCoord0 + i;
        if (!vertices.HasChannel(channel))
            continue;
        const uint8_t d = vertices.GetChannel(channel).dimension;
        const ChannelPointer p = vertices.GetChannelIterator(channel);
        m_UV.UnpackFloats(reinterpret_cast<float*>(p.pointer), d, p.stride, item, n);
        item += n * d;
    }

    // x, y go straight into the channel; z is rebuilt there from them and the sign.
    auto unpackDirections = [&](const PackedFloatVector& xy, const PackedIntVector& signs, int channel,
                                int signsPerVertex) {
        dynamic_array<uint32_t> bits(kMemLabelTempAlloc);
        bits.resize_uninitialized(signs.m_NumItems);
        signs.UnpackInts(bits.data());
        const ChannelPointer p = vertices.GetChannelIterator(channel);
        xy.UnpackFloats(reinterpret_cast<float*>(p.pointer), 2, p.stride, 0, n);
        uint8_t* element = p.pointer;
        for (uint32_t v = 0; v < n; ++v, element += p.stride) {
            float values[4];
            std::memcpy(values, element, 2 * sizeof(float));
            ReconstructDirection(values[0], values[1], bits[signsPerVertex * v] != 0, values);
            if (signsPerVertex == 2)
                values[3] = bits[2 * v + 1] != 0 ? 1.0f : -1.0f;
            WriteFloats(element, values, signsPerVertex == 2 ? 4 : 3);
        }
    };
    if (!m_Normals.IsEmpty())
        unpackDirections(m_Normals, m_NormalSigns, kShaderChannelNormal, 1);
    if (!m_Tangents.IsEmpty())
        unpackDirections(m_Tangents, m_TangentSigns, kShaderChannelTangent, 2);

    if (!m_FloatColors.IsEmpty()) {
        dynamic_array<ColorRGBA> colors(kMemLabelTempAlloc);
        colors.resize_uninitialized(n);
        m_FloatColors.UnpackFloats(reinterpret_cast<float*>(colors.data()), 4, 16, 0, n);
        const ChannelPointer p = vertices.GetChannelIterator(kShaderChannelColor);
        for (uint32_t v = 0; v < n; ++v) {
            uint8_t* element = p.pointer + static_cast<size_t>(v) * p.stride;
            if (floatColors) {
                std::memcpy(element, &colors[v], sizeof(ColorRGBA));
            } else {
                const ColorRGBA32 bytes = ColorBytes::FromColorRGBA(colors[v]);
                std::memcpy(element, &bytes, 4);
            }
        }
        if (!floatColors)
            mesh.SwizzleColorsToDevice(true);
    }

    if (!m_Weights.IsEmpty()) {
        dynamic_array<uint32_t> weights(kMemLabelTempAlloc);
        dynamic_array<uint32_t> bones(kMemLabelTempAlloc);
        weights.resize_uninitialized(m_Weights.m_NumItems);
        bones.resize_uninitialized(m_BoneIndices.m_NumItems);
        m_Weights.UnpackInts(weights.data());
        m_BoneIndices.UnpackInts(bones.data());
        data.m_Skin.clear();
        data.m_Skin.resize(n);
        size_t v = 0, p = 0;
        uint32_t s = 0, sum = 0;
        for (uint32_t q : weights) {
            BoneInfluence& influence = data.m_Skin[v];
            influence.weight[s] = static_cast<float>(static_cast<double>(q) / 31.0);
            influence.boneIndex[s] = static_cast<int32_t>(bones[p++]);
            sum += q;
            if (sum >= 31) {
                for (uint32_t k = s + 1; k < 4; ++k) {
                    influence.weight[k] = 0.0f;
                    influence.boneIndex[k] = 0;
                }
                ++v;
                s = sum = 0;
            } else if (s == 2) {
                influence.weight[3] = static_cast<float>(static_cast<double>(31 - sum) / 31.0);
                influence.boneIndex[3] = static_cast<int32_t>(bones[p++]);
                ++v;
                s = sum = 0;
            } else {
                ++s;
            }
        }
    }
    return true;
}
