// Vertex copies of dynamic batching: mesh vertices transformed into world space, written
// packed one after another (position, normal, filled colour, filled texture coordinate,
// the extra block, tangent), and sprite vertices.
#pragma once

#include <cstdint>

class Matrix4x4f;
struct SpriteVertex;

// Fill flags: 1 normal (the normal matrix's third column), 2 white colour, 4 zero texture
// coordinate, 8 tangent (first column of the matrix, w 1); 16 normals use the inverse
// transpose of the upper 3 x 3 instead of the 3 x 3 itself.
enum TransformVertexFlags : uint32_t
{
    kTransformFillNormal = 1,
    kTransformFillColor = 2,
    kTransformFillTexCoord = 4,
    kTransformFillTangent = 8,
    kTransformInverseTranspose = 16,
};

// Bytes per output vertex for a source with or without normal and tangent.
uint32_t TransformedVertexStride(bool hasNormal, bool hasTangent, uint32_t extraSize, uint32_t flags);

// Transforms count vertices from source (position three floats at offset 0; normal and
// tangent at their offsets or -1; extra block of extraSize bytes, a multiple of 4, at
// extra with its own stride or null). Returns the output position after the last vertex.
// The vectorised kernels run where they apply, the portable loops otherwise.
uint8_t* TransformVertices(uint8_t* output, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source,
                           int normalOffset, int tangentOffset, int stride, const uint8_t* extra, int extraSize,
                           int extraStride, uint32_t flags);
// The same, always by the portable loops.
uint8_t* TransformVerticesGeneric(uint8_t* output, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source,
                                  int normalOffset, int tangentOffset, int stride, const uint8_t* extra, int extraSize,
                                  int extraStride, uint32_t flags);
// Sprite vertices [begin, end): position, normal (-column 2) when needed, colour, texture
// coordinate, tangent (column 0, w -1) when both are needed: 24, 36 or 52 bytes each.
uint8_t* TransformSpriteVertices(uint8_t* output, const Matrix4x4f& matrix, const SpriteVertex* end,
                                 const SpriteVertex* begin, uint32_t color, bool needsNormal, bool needsTangent);
