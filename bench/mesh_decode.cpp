// Decoding a compressed 10,000-vertex mesh (level 1: positions, normals, one uv channel,
// triangles) from an empty mesh, as a load does, against a flat loop doing the same decode
// work over the same bit vectors: the indices, every float into the same interleaved layout
// (the engine's vertex stride and channel offsets), and each normal's z rebuilt from x, y
// and its sign bit. The two alternate inside one benchmark loop (bench/Interleaved.h); the
// ratio decode/flat is reported as its min, median and max (goal: at most 1.3).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/CompressedMesh.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/player/EngineInitialization.h"
#include "bench/Interleaved.h"

namespace {

const uint32_t kVertexCount = 10000;

Mesh* NewMesh()
{
    return static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}

// A deterministic grid-like mesh of kVertexCount vertices.
CompressedMesh MakeCompressedMesh()
{
    Mesh* mesh = NewMesh();
    std::vector<Vector3f> positions(kVertexCount), normals(kVertexCount);
    std::vector<float> uv(2 * kVertexCount);
    for (uint32_t v = 0; v < kVertexCount; ++v) {
        const float x = static_cast<float>(v % 100), z = static_cast<float>(v / 100);
        positions[v] = Vector3f(x, std::sin(x * 0.1f) * std::cos(z * 0.1f), z);
        const Vector3f n(std::sin(x * 0.05f), 1.0f, std::cos(z * 0.05f));
        normals[v] = n / Magnitude(n);
        uv[2 * v] = x / 99.0f;
        uv[2 * v + 1] = z / 99.0f;
    }
    mesh->SetVertices(positions.data(), kVertexCount);
    mesh->SetNormals(normals.data(), kVertexCount);
    mesh->SetUVs(0, uv.data(), 2, kVertexCount);
    std::vector<uint16_t> indices;
    for (uint32_t z = 0; z + 1 < 100; ++z) {
        for (uint32_t x = 0; x + 1 < 100; ++x) {
            const uint16_t a = static_cast<uint16_t>(z * 100 + x);
            for (uint16_t i :
                 {a, static_cast<uint16_t>(a + 100), static_cast<uint16_t>(a + 1), static_cast<uint16_t>(a + 1),
                  static_cast<uint16_t>(a + 100), static_cast<uint16_t>(a + 101)})
                indices.push_back(i);
        }
    }
    mesh->SetTriangles(indices.data(), static_cast<uint32_t>(indices.size()), 0, 0, Mesh::kIndices16Bit);
    CompressedMesh compressed;
    compressed.Compress(*mesh, GetMeshCompressionSettings(1));
    DestroySingleObject(mesh);
    return compressed;
}

// Where the engine's decode puts each channel: one interleaved stream.
struct FlatLayout
{
    uint32_t stride = 0;
    uint32_t positionOffset = 0, normalOffset = 0, uvOffset = 0;
};

FlatLayout LayoutOf(const Mesh& mesh)
{
    const VertexData& vertices = mesh.GetVertexData();
    const uint8_t* base = vertices.GetDataPtr();
    const ChannelPointer position = vertices.GetChannelIterator(kShaderChannelVertex);
    const ChannelPointer normal = vertices.GetChannelIterator(kShaderChannelNormal);
    const ChannelPointer uv = vertices.GetChannelIterator(kShaderChannelTexCoord0);
    FlatLayout layout;
    layout.stride = position.stride;
    layout.positionOffset = static_cast<uint32_t>(position.pointer - base);
    layout.normalOffset = static_cast<uint32_t>(normal.pointer - base);
    layout.uvOffset = static_cast<uint32_t>(uv.pointer - base);
    return layout;
}

// The flat loop's cursor through one vector: the values one after another.
struct FlatBits
{
    const uint8_t* data;
    size_t size;
    uint32_t bitSize;
    uint64_t bit = 0;

    explicit FlatBits(const PackedFloatVector& v) : data(v.m_Data.data()), size(v.m_Data.size()), bitSize(v.m_BitSize)
    {
    }
    explicit FlatBits(const PackedIntVector& v) : data(v.m_Data.data()), size(v.m_Data.size()), bitSize(v.m_BitSize) {}
    uint32_t Next()
    {
        const uint32_t value = ReadPackedBits(data, size, bit, bitSize);
        bit += bitSize;
        return value;
    }
};

struct FlatScale
{
    double scale, start;
    explicit FlatScale(const PackedFloatVector& v)
        : scale(v.m_BitSize == 0 ? v.m_Range : v.m_Range / static_cast<double>((1ull << v.m_BitSize) - 1)),
          start(v.m_Start)
    {
    }
    float operator()(uint32_t q) const { return static_cast<float>(static_cast<double>(q) * scale + start); }
};

[[gnu::noipa]] void FlatDecode(const CompressedMesh& compressed, const FlatLayout& layout, uint8_t* vertices,
                               uint16_t* indices)
{
    FlatBits triangles(compressed.m_Triangles);
    for (uint32_t i = 0; i < compressed.m_Triangles.m_NumItems; ++i)
        indices[i] = static_cast<uint16_t>(triangles.Next());

    const uint32_t n = compressed.m_Vertices.m_NumItems / 3;
    FlatBits positions(compressed.m_Vertices), uvs(compressed.m_UV), normals(compressed.m_Normals),
        signs(compressed.m_NormalSigns);
    const FlatScale position(compressed.m_Vertices), uv(compressed.m_UV), normal(compressed.m_Normals);
    uint8_t* vertex = vertices;
    for (uint32_t v = 0; v < n; ++v, vertex += layout.stride) {
        float p[3], t[2], d[3];
        for (float& value : p)
            value = position(positions.Next());
        for (float& value : t)
            value = uv(uvs.Next());
        float x = normal(normals.Next());
        float y = normal(normals.Next());
        const float zz = 1.0f - x * x - y * y;
        float z = 0.0f;
        if (zz >= 0.0f) {
            z = std::sqrt(zz);
        } else {
            const float length = std::sqrt(x * x + y * y + 0.0f);
            x /= length;
            y /= length;
            z /= length;
        }
        d[0] = x;
        d[1] = y;
        d[2] = signs.Next() != 0 ? z : -z;
        std::memcpy(vertex + layout.positionOffset, p, sizeof(p));
        std::memcpy(vertex + layout.normalOffset, d, sizeof(d));
        std::memcpy(vertex + layout.uvOffset, t, sizeof(t));
    }
}

void BM_DecodeCompressedMeshAgainstFlatLoop(benchmark::State& state)
{
    static const bool initialised = [] {
        ExecuteInitCallbacks();
        InitializeEngine();
        return true;
    }();
    (void)initialised;
    const CompressedMesh compressed = MakeCompressedMesh();
    Mesh* mesh = NewMesh();
    compressed.Decompress(*mesh);
    const FlatLayout layout = LayoutOf(*mesh);
    std::vector<uint8_t> vertices(static_cast<size_t>(layout.stride) * kVertexCount);
    std::vector<uint16_t> indices(compressed.m_Triangles.m_NumItems);
    // The flat loop's output is the engine's, byte for byte.
    FlatDecode(compressed, layout, vertices.data(), indices.data());
    const VertexData& decoded = mesh->GetVertexData();
    if (decoded.GetDataSize() != vertices.size() ||
        std::memcmp(decoded.GetDataPtr(), vertices.data(), vertices.size()) != 0 ||
        std::memcmp(mesh->GetSharedData().m_IndexBuffer.data(), indices.data(), indices.size() * 2) != 0) {
        state.SkipWithError("the flat loop decodes differently from the engine");
        DestroySingleObject(mesh);
        return;
    }
    BenchInterleaved::Run(
        state, "compressed mesh decode vs a flat loop of the same decode",
        [&] {
            // From an empty mesh each time, as a load does.
            mesh->Clear(false);
            compressed.Decompress(*mesh);
            benchmark::DoNotOptimize(mesh->GetVertexData().GetDataPtr());
        },
        [&] {
            FlatDecode(compressed, layout, vertices.data(), indices.data());
            benchmark::ClobberMemory();
        });
    DestroySingleObject(mesh);
}
BENCHMARK(BM_DecodeCompressedMeshAgainstFlatLoop)->Unit(benchmark::kMicrosecond);

} // namespace
