// The GUI clip stack of a display: maps GUI coordinates to target pixels, keeps the event's
// mouse in the top entry's coordinates and, on repaint, loads the device with the GUI
// transform and the clip-texture matrix through which the clip shaders cut everything
// outside the visible rect.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector2.h"

struct InputEvent;
class Material;
class Texture;
class Texture2D;

struct GUIClipEntry
{
    Rectf physicalRect;
    Rectf rect;
    Vector2f scrollOffset;
    Vector2f globalScrollOffset;
    Vector2f renderOffset;
};

struct GUIClipState
{
    dynamic_array<GUIClipEntry> entries{kMemLabelEditorGui};
    Matrix4x4f matrix;
    Matrix4x4f inverseMatrix;
    Vector2f absoluteMousePosition;
    Vector2f absoluteLastMousePosition;
    Rectf visibleRect;
    uint32_t mouseInside = 0;

    void BeginOnGUI(InputEvent& event);
    void EndOnGUI(InputEvent& event);
    void Clear() { entries.clear(); }
    // Logs "Invalid GUIClip stack popping" on the root.
    void Pop(InputEvent& event);
    void Apply(InputEvent& event);
    Vector2f UnclipToTop(const Vector2f& absolute) const;
    bool IsMouseInside() const { return mouseInside != 0; }

private:
    void SetMouse(InputEvent& event);
};

// Loads the clip-texture matrix for the rect; a rect of width or height <= 0 clips all.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
// The matrix SetGUIClipRect builds (for tests and the device).
Matrix4x4f BuildGUIClipTextureMatrix(const Rectf& rect);

// 8-bit RGBA (r in the low byte), each channel clamped to [0, 1] and rounded.
uint32_t GUIColorToUInt32(const struct ColorRGBA& color);

// The clip resources, made on first use and kept ("VorlaGUIClip", the two clip materials).
Texture2D* GetGUIClipTexture();
Material* GetGUIClipMaterial();
Material* GetGUIClipTextMaterial();
// Destroys the clip texture and materials (module shut-down).
void ReleaseGUIClipResources();
void DrawGUITextureClipped(const Rectf& rect, Texture* texture, const struct ColorRGBA& color, int left, int right,
                           int top, int bottom);
