#include "Runtime/textures/sprites/SpriteMeshGeneration.h"

#include <algorithm>
#include <cmath>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/outline/OutlineTessellation.h"
#include "Runtime/foundation/outline/OutlineTracing.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/sprites/Sprite.h"

SpritePixelRect GetSpritePixelRect(int32_t textureWidth, int32_t textureHeight, const Rectf& rect)
{
    SpritePixelRect r;
    const float x0 = std::floor(rect.x), y0 = std::floor(rect.y);
    const float x1 = std::ceil(rect.x + rect.width), y1 = std::ceil(rect.y + rect.height);
    // Compared as floats: a stored rectangle may hold values no int can.
    if (!(x0 >= 0.0f) || !(y0 >= 0.0f) || !(y1 <= textureHeight + 1.0f) || !(x1 <= textureWidth + 1.0f)) {
        r.outside = true;
        return r;
    }
    r.x0 = static_cast<int32_t>(x0);
    r.y0 = static_cast<int32_t>(y0);
    r.x1 = std::min(static_cast<int32_t>(x1), textureWidth);
    r.y1 = std::min(static_cast<int32_t>(y1), textureHeight);
    return r;
}

void BuildRectangleMesh(SpriteRenderData& renderData, const Rectf& rect, const Vector2f& offset, float pixelsToUnits)
{
    const float w = rect.width * 0.5f, h = rect.height * 0.5f;
    const float ppu = pixelsToUnits;
    renderData.uvTransform = Vector4f(ppu, rect.x + w + offset.x, ppu, rect.y + h + offset.y);
    SharedSpriteRenderData& shared = renderData.UnshareData();
    shared.vertices.resize(4);
    shared.vertices[0].pos = Vector3f((-w - offset.x) / ppu, (h - offset.y) / ppu, 0.0f);
    shared.vertices[1].pos = Vector3f((w - offset.x) / ppu, (h - offset.y) / ppu, 0.0f);
    shared.vertices[2].pos = Vector3f((-w - offset.x) / ppu, (-h - offset.y) / ppu, 0.0f);
    shared.vertices[3].pos = Vector3f((w - offset.x) / ppu, (-h - offset.y) / ppu, 0.0f);
    for (SpriteVertex& vertex : shared.vertices)
        vertex.uv = Vector2f();
    const uint16_t quad[6] = {0, 1, 2, 2, 1, 3};
    shared.indices.AssignRange(quad, quad + 6);
}

SpriteOutlineResult GenerateOutlineMesh(Texture2D* texture, const Rectf& rect, const Vector2f& offset, uint32_t extrude,
                                        bool isPolygon, float pixelsToUnits, float detail,
                                        dynamic_array<SpriteVertex>& vertices, dynamic_array<uint16_t>& indices,
                                        Rectf& outRect, Vector4f& outUVTransform)
{
    if (texture == nullptr)
        return kSpriteOutlineNotBuilt;
    const int32_t textureWidth = texture->GetDataWidth(), textureHeight = texture->GetDataHeight();
    const SpritePixelRect pixels = GetSpritePixelRect(textureWidth, textureHeight, rect);
    if (pixels.outside || textureWidth <= 0 || textureHeight <= 0)
        return kSpriteOutlineNotBuilt;
    const int32_t w = pixels.x1 - pixels.x0, h = pixels.y1 - pixels.y0;
    const float pivotX = w * 0.5f + offset.x - (rect.x - pixels.x0);
    const float pivotY = h * 0.5f + offset.y - (rect.y - pixels.y0);
    outUVTransform = Vector4f(pixelsToUnits, pivotX + rect.x, pixelsToUnits, pivotY + rect.y);

    dynamic_array<ColorRGBA32> whole(kMemLabelTempAlloc);
    whole.resize_uninitialized(static_cast<size_t>(textureWidth) * textureHeight);
    if (!texture->GetPixels32(0, whole.data(), static_cast<int64_t>(whole.size()))) {
        ErrorString("Sprite outline generation failed - could not read texture pixel data. Did you forget to make the "
                    "texture readable?");
        return kSpriteOutlineNotBuilt;
    }
    if (w <= 0 || h <= 0) {
        outRect = Rectf(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
        return kSpriteOutlineNoPath;
    }
    dynamic_array<ColorRGBA32> block(kMemLabelTempAlloc);
    block.resize_uninitialized(static_cast<size_t>(w) * h);
    for (int32_t y = 0; y < h; ++y) {
        const ColorRGBA32* row = whole.data() + static_cast<size_t>(pixels.y0 + y) * textureWidth + pixels.x0;
        std::copy(row, row + w, block.data() + static_cast<size_t>(y) * w);
    }
    dynamic_array<ColorRGBA32>(kMemLabelTempAlloc).swap(whole); // freed before tracing

    OutlineSet set;
    const int32_t growth = static_cast<int32_t>(std::clamp<uint32_t>(extrude, 1u, 32u));
    const float simplification = detail >= 0.0f ? 1.0f - std::clamp(detail, 0.0f, 1.0f) : detail;
    GenerateOutlines(set, block.data(), w, h, growth, simplification);

    dynamic_array<Vector2f> points(kMemLabelTempAlloc);
    dynamic_array<uint16_t> triangles(kMemLabelTempAlloc);
    TessellateOutlines(set, points, triangles, !isPolygon);

    if (!GetOutlineBounds(set, outRect))
        outRect = Rectf(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h));
    if (triangles.size() == 0)
        return set.m_Outlines.size() == 0 ? kSpriteOutlineNoPath : kSpriteOutlineTooLarge;

    // Reversed as a whole: every triangle's winding turns round.
    indices.resize_uninitialized(triangles.size());
    std::reverse_copy(triangles.begin(), triangles.end(), indices.begin());
    vertices.resize_uninitialized(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        vertices[i].pos =
            Vector3f((points[i].x - pivotX) / pixelsToUnits, (points[i].y - pivotY) / pixelsToUnits, 0.0f);
        vertices[i].uv = Vector2f();
    }
    return kSpriteOutlineBuilt;
}

SpriteOutlineResult BuildOutlineMesh(SpriteRenderData& renderData, const Rectf& rect, const Vector2f& offset,
                                     uint32_t extrude, Rectf& outRect, bool isPolygon, float pixelsToUnits,
                                     float detail)
{
    SharedSpriteRenderData& shared = renderData.UnshareData();
    const SpriteOutlineResult result =
        GenerateOutlineMesh(renderData.texture, rect, offset, extrude, isPolygon, pixelsToUnits, detail,
                            shared.vertices, shared.indices, outRect, renderData.uvTransform);
    if (result == kSpriteOutlineTooLarge) {
        // 16-bit indices cannot address the traced mesh.
        WarningString("Sprite outline mesh needs more than 65535 vertices; the rectangle mesh is used instead.");
        BuildRectangleMesh(renderData, rect, offset, pixelsToUnits);
    }
    return result;
}
