// The engine's screen-rectangle texture draw: a texture in a pixel rectangle (optionally a
// nine-slice with borders) through a GUI material, under whatever matrices the caller
// set. The immediate-mode GUI styles and the start-up splash draw through it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Rect.h"

class Material;
class Texture;

// One GUI vertex: position (z 0), the caller's packed colour, the first texture coordinate.
struct GUIVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GUIVertex) == 24, "the GUI vertex format has a 24-byte stride");

// A snapped coordinate: floor(value + 0.5), with values below 0 lowered by 0.99999994
// before truncation.
float SnapGUICoordinate(float value);

// The geometry of a draw: 4 vertices and 6 indices without borders, 16 and 54 with any
// border (a nine-slice; the texel sizes scale the borders into texture coordinates).
// Writes into arrays of at least 16 vertices and 54 indices; returns the vertex count and
// sets indexCount.
int BuildGUITextureGeometry(const Rectf& screenRect, const Rectf& sourceRect, int left, int right, int top, int bottom,
                            uint32_t color, float pixelScale, int textureWidth, int textureHeight, GUIVertex* vertices,
                            uint16_t* indices, int& indexCount);

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int left, int right, int top,
                    int bottom, uint32_t color, float pixelScale, Material* material);
// Borders 0, pixel scale 1, the full source rectangle.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, uint32_t color, Material* material);
// The full source rectangle and pixel scale 1.
void DrawGUITexture(const Rectf& screenRect, Texture* texture, int left, int right, int top, int bottom, uint32_t color,
                    Material* material);

// The GUI texture material ("Hidden/Internal-GUITexture"), made on first use and kept;
// null while the shader cannot be found.
Material* GetGUITextureMaterial();
