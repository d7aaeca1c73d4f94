// The compressed stored form of a mesh: every vertex attribute quantised to a bit budget of
// its compression level and bit-packed, written instead of the raw geometry.
#pragma once

#include <cstdint>

#include "Runtime/meshes/PackedBitVector.h"

class Mesh;

struct MeshCompressionSettings
{
    int32_t vertexBits;
    int32_t normalBits;
    int32_t uvBits;
    int32_t colorBits;
};
// The row of level 0..3 (others clamp to 3).
MeshCompressionSettings GetMeshCompressionSettings(int level);

class CompressedMesh
{
public:
    PackedFloatVector m_Vertices;
    PackedFloatVector m_UV;
    PackedFloatVector m_Normals;
    PackedIntVector m_NormalSigns;
    PackedFloatVector m_Tangents;
    PackedIntVector m_TangentSigns;
    PackedFloatVector m_FloatColors;
    PackedIntVector m_Weights;
    PackedIntVector m_BoneIndices;
    PackedIntVector m_Triangles;
    uint32_t m_UVInfo = 0;

    void Compress(const Mesh& mesh, const MeshCompressionSettings& settings);
    // The consistency of the counts.
    bool IsValid() const;
    // Checks the counts and every limit the decoder relies on, then replaces the mesh's
    // index buffer, vertex layout and data and (with weights) its skin. A failure logs
    // "Corrupt compressed mesh", leaves the mesh as it was and returns false.
    bool Decompress(Mesh& mesh) const;

    static const char* GetTypeString() { return "CompressedMesh"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Vertices, "m_Vertices");
        transfer.Transfer(m_UV, "m_UV");
        transfer.Transfer(m_Normals, "m_Normals");
        transfer.Transfer(m_Tangents, "m_Tangents");
        transfer.Transfer(m_Weights, "m_Weights");
        transfer.Transfer(m_NormalSigns, "m_NormalSigns");
        transfer.Transfer(m_TangentSigns, "m_TangentSigns");
        transfer.Transfer(m_FloatColors, "m_FloatColors");
        transfer.Transfer(m_BoneIndices, "m_BoneIndices");
        transfer.Transfer(m_Triangles, "m_Triangles");
        transfer.Transfer(m_UVInfo, "m_UVInfo");
    }

private:
    bool IsWithinLimits(uint32_t vertexCount) const;
};
