// Pixel-exact projections of the render loops, loaded straight into the device. With the
// device's half-texel capability (off on OpenGL ES) the pixel grid is shifted by half a
// texel; the shift turns over when the back buffer is the active target.
#pragma once

struct Rectf;
class GfxDevice;

// Loads MakePixelMatrix of the rect as the device projection; optionally the identity view.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView, bool flipped);
// An orthographic projection over 0..1 in x and y and the identity view.
void LoadFullScreenOrthoMatrix(float nearDistance, float farDistance, bool skipOffset, GfxDevice& device);
