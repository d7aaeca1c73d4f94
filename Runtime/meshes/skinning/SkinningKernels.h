// The vertex loops of CPU skinning: the foundation's four-wide kernels for packed
// position / normal / tangent streams, and general kernels for any stream-0 layout. Kept
// apart from the mesh headers, whose bone-influence records share the foundation's names.
#pragma once

#include <cstdint>

class Matrix4x4f;

// Skins vertexCount vertices of stride bytes from source to destination (distinct
// buffers). influences: one uint32 bone index per vertex for one bone, {2 weights, 2
// indices} for two, {4 weights, 4 indices} for four; weights used as stored, indices
// trusted to be below the matrix count. Positions sit at byte 0; normals and tangents at
// their offsets when present. Packed layouts (stride 12, 24 or 40 with normal at 12 and
// tangent at 24) take the four-wide kernels, every other layout (tangents without normals
// among them) the general ones. Bytes that are neither position, normal nor tangent xyz
// are copied from the source. Nothing outside the vertexCount * stride bytes of either
// buffer is touched.
void SkinVertexStream(const Matrix4x4f* bones, int bonesPerVertex, const void* influences, const uint8_t* source,
                      uint8_t* destination, int vertexCount, int stride, bool hasNormals, int normalOffset,
                      bool hasTangents, int tangentOffset);

// The general kernels alone (tests compare both paths).
void SkinVertexStreamGeneral(const Matrix4x4f* bones, int bonesPerVertex, const void* influences, const uint8_t* source,
                             uint8_t* destination, int vertexCount, int stride, bool hasNormals, int normalOffset,
                             bool hasTangents, int tangentOffset);

// out[i] = a * b[i] * c[i] for i < count (count at least 1).
void MultiplySkinMatrices(const Matrix4x4f& a, const Matrix4x4f* b, const Matrix4x4f* c, Matrix4x4f* out, int count);

// Positions (at byte 0 of each vertex) by the upper 3x3 of m, in place.
void TransformPositions3x3(const Matrix4x4f& m, uint8_t* vertices, int vertexCount, int stride);
