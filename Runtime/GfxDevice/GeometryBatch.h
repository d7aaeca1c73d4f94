// The source of one mesh piece added to a geometry batch: stream 0 with its position at
// offset 0 (three floats), optional normal and tangent, and the block of further channels
// the batch needs (colour, texture coordinates), in the stream or elsewhere.
#pragma once

#include <cstdint>

struct BatchVertexSource
{
    const uint8_t* data = nullptr; // vertex 0 of the stream
    int32_t stride = 0;
    int32_t normalOffset = -1;      // -1 none
    int32_t tangentOffset = -1;     // -1 none
    const uint8_t* extra = nullptr; // vertex 0 of the extra block, null none
    int32_t extraSize = 0;
    int32_t extraStride = 0;
};

// Copy flags of AddGeometryToBatch (the vertex copy fills what the mesh lacks).
enum BatchCopyFlags : uint32_t
{
    kBatchFillNormal = 1,
    kBatchFillColor = 2,
    kBatchFillTexCoord = 4,
    kBatchFillTangent = 8,
    kBatchInverseTransposeNormals = 16,
};
