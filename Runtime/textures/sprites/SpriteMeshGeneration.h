// The two meshes of a sprite: the full-rectangle quad, and the tight mesh traced around the
// opaque pixels of the sprite's rectangle and tessellated into triangles.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector4.h"

class Texture2D;
struct SpriteRenderData;
struct SpriteVertex;

struct SpritePixelRect
{
    int32_t x0 = 0;
    int32_t y0 = 0;
    int32_t x1 = 0;
    int32_t y1 = 0;
    bool outside = false;
};

// The whole pixels the rectangle touches, limited to the texture; outside when a corner is
// negative or a far edge lies more than one pixel beyond the texture.
SpritePixelRect GetSpritePixelRect(int32_t textureWidth, int32_t textureHeight, const Rectf& rect);

void BuildRectangleMesh(SpriteRenderData& renderData, const Rectf& rect, const Vector2f& offset, float pixelsToUnits);

enum SpriteOutlineResult
{
    kSpriteOutlineNotBuilt = 0, // texture gone, rectangle outside or pixels unreadable
    kSpriteOutlineNoPath,       // nothing traced: the mesh is kept
    kSpriteOutlineTooLarge,     // traced, but the mesh could not be tessellated (too many vertices)
    kSpriteOutlineBuilt,
};

// Traces the texture's pixels inside rect and, when triangles result, replaces the
// vertices and indices. outRect (in the pixel rectangle's pixels) and outUVTransform are
// written once the rectangle is known to lie in the texture.
SpriteOutlineResult GenerateOutlineMesh(Texture2D* texture, const Rectf& rect, const Vector2f& offset, uint32_t extrude,
                                        bool isPolygon, float pixelsToUnits, float detail,
                                        dynamic_array<SpriteVertex>& vertices, dynamic_array<uint16_t>& indices,
                                        Rectf& outRect, Vector4f& outUVTransform);

// The tight mesh into the render data (made unique first). A traced outline too large for
// 16-bit indices gives the rectangle mesh instead, with a warning (kSpriteOutlineTooLarge).
SpriteOutlineResult BuildOutlineMesh(SpriteRenderData& renderData, const Rectf& rect, const Vector2f& offset,
                                     uint32_t extrude, Rectf& outRect, bool isPolygon, float pixelsToUnits,
                                     float detail);
