#include "Runtime/GfxDevice/TransformVertices.h"

#include <cstring>

#include "Runtime/foundation/geometry/VertexKernels.h"
#include "Runtime/foundation/math/Matrix4x4.h"

namespace {
struct Matrix3
{
    float m[3][3]; // [row][column]
    void Apply(const float in[3], float out[3]) const
    {
        for (int r = 0; r < 3; ++r)
            out[r] = m[r][0] * in[0] + m[r][1] * in[1] + m[r][2] * in[2];
    }
};

Matrix3 UpperOf(const Matrix4x4f& a)
{
    Matrix3 r;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            r.m[row][column] = a.Get(row, column);
    return r;
}

// Inverse transpose of the upper 3 x 3 (the cofactor matrix over the determinant); a
// singular matrix keeps the plain 3 x 3.
Matrix3 InverseTransposeOf(const Matrix3& a)
{
    const float(*m)[3] = a.m;
    Matrix3 c;
    c.m[0][0] = m[1][1] * m[2][2] - m[1][2] * m[2][1];
    c.m[0][1] = m[1][2] * m[2][0] - m[1][0] * m[2][2];
    c.m[0][2] = m[1][0] * m[2][1] - m[1][1] * m[2][0];
    c.m[1][0] = m[0][2] * m[2][1] - m[0][1] * m[2][2];
    c.m[1][1] = m[0][0] * m[2][2] - m[0][2] * m[2][0];
    c.m[1][2] = m[0][1] * m[2][0] - m[0][0] * m[2][1];
    c.m[2][0] = m[0][1] * m[1][2] - m[0][2] * m[1][1];
    c.m[2][1] = m[0][2] * m[1][0] - m[0][0] * m[1][2];
    c.m[2][2] = m[0][0] * m[1][1] - m[0][1] * m[1][0];
    const float det = m[0][0] * c.m[0][0] + m[0][1] * c.m[0][1] + m[0][2] * c.m[0][2];
    if (det == 0.0f)
        return a;
    const float inv = 1.0f / det;
    for (auto& row : c.m)
        for (float& v : row)
            v *= inv;
    return c;
}

void Write(uint8_t*& out, const void* data, size_t bytes)
{
    std::memcpy(out, data, bytes);
    out += bytes;
}
} // namespace

uint32_t TransformedVertexStride(bool hasNormal, bool hasTangent, uint32_t extraSize, uint32_t flags)
{
    uint32_t stride = 12 + extraSize;
    if (hasNormal || (flags & kTransformFillNormal))
        stride += 12;
    if (flags & kTransformFillColor)
        stride += 4;
    if (flags & kTransformFillTexCoord)
        stride += 8;
    if (hasTangent || (flags & kTransformFillTangent))
        stride += 16;
    return stride;
}

uint8_t* TransformVerticesGeneric(uint8_t* output, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source,
                                  int normalOffset, int tangentOffset, int stride, const uint8_t* extra, int extraSize,
                                  int extraStride, uint32_t flags)
{
    const Matrix3 upper = UpperOf(matrix);
    const Matrix3 normalMatrix = (flags & kTransformInverseTranspose) ? InverseTransposeOf(upper) : upper;
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    const float filledNormal[3] = {normalMatrix.m[0][2], normalMatrix.m[1][2], normalMatrix.m[2][2]};
    const float filledTangent[4] = {upper.m[0][0], upper.m[1][0], upper.m[2][0], 1.0f};
    const uint32_t white = 0xFFFFFFFFu;
    const uint8_t zeroTexCoord[8] = {};
    uint8_t* out = output;
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* v = source + static_cast<size_t>(i) * stride;
        float p[3];
        std::memcpy(p, v, sizeof(p));
        const float position[3] = {
            matrix.Get(0, 0) * p[0] + matrix.Get(0, 1) * p[1] + matrix.Get(0, 2) * p[2] + matrix.Get(0, 3),
            matrix.Get(1, 0) * p[0] + matrix.Get(1, 1) * p[1] + matrix.Get(1, 2) * p[2] + matrix.Get(1, 3),
            matrix.Get(2, 0) * p[0] + matrix.Get(2, 1) * p[1] + matrix.Get(2, 2) * p[2] + matrix.Get(2, 3)};
        Write(out, position, sizeof(position));
        if (hasNormal) {
            float n[3], transformed[3];
            std::memcpy(n, v + normalOffset, sizeof(n));
            normalMatrix.Apply(n, transformed);
            Write(out, transformed, sizeof(transformed));
        } else if (flags & kTransformFillNormal)
            Write(out, filledNormal, sizeof(filledNormal));
        if (flags & kTransformFillColor)
            Write(out, &white, sizeof(white));
        if (flags & kTransformFillTexCoord)
            Write(out, zeroTexCoord, sizeof(zeroTexCoord));
        if (extra != nullptr && extraSize > 0)
            Write(out, extra + static_cast<size_t>(i) * extraStride, static_cast<size_t>(extraSize));
        if (hasTangent) {
            float t[4], transformed[4];
            std::memcpy(t, v + tangentOffset, sizeof(t));
            upper.Apply(t, transformed);
            transformed[3] = t[3];
            Write(out, transformed, sizeof(transformed));
        } else if (flags & kTransformFillTangent)
            Write(out, filledTangent, sizeof(filledTangent));
    }
    return out;
}

uint8_t* TransformVertices(uint8_t* output, const Matrix4x4f& matrix, uint32_t count, const uint8_t* source,
                           int normalOffset, int tangentOffset, int stride, const uint8_t* extra, int extraSize,
                           int extraStride, uint32_t flags)
{
    if (count == 0)
        return output;
    const bool hasNormal = normalOffset >= 0;
    const bool hasTangent = tangentOffset >= 0;
    // The kernels read the normal right after the position.
    const bool normalPlaced = !hasNormal || normalOffset == 12;
    TransformVerticesFunc kernel =
        normalPlaced ? SelectTransformVerticesKernel(extra != nullptr ? extraSize : 0, hasNormal, hasTangent,
                                                     flags != 0, extra != nullptr, stride, extraStride)
                     : nullptr;
    if (kernel == nullptr)
        return TransformVerticesGeneric(output, matrix, count, source, normalOffset, tangentOffset, stride, extra,
                                        extraSize, extraStride, flags);
    const uint8_t* end = source + static_cast<size_t>(count) * stride;
    kernel(source, end, extra, matrix, output, stride, hasTangent ? source + tangentOffset : nullptr);
    return output + static_cast<size_t>(count) *
                        TransformedVertexStride(hasNormal, hasTangent, extra != nullptr ? extraSize : 0, 0);
}

uint8_t* TransformSpriteVertices(uint8_t* output, const Matrix4x4f& matrix, const SpriteVertex* end,
                                 const SpriteVertex* begin, uint32_t color, bool needsNormal, bool needsTangent)
{
    // The sprite's vertex is the kernel's (position then uv; Sprite.cpp checks the layouts).
    const auto* first = reinterpret_cast<const KernelSpriteVertex*>(begin);
    const auto* last = reinterpret_cast<const KernelSpriteVertex*>(end);
    if (last <= first)
        return output;
    const bool tangent = needsNormal && needsTangent;
    SelectBuildSpriteVerticesKernel(needsNormal, tangent)(first, last, matrix, output, color);
    const size_t stride = 24 + (needsNormal ? 12 : 0) + (tangent ? 16 : 0);
    return output + static_cast<size_t>(last - first) * stride;
}
