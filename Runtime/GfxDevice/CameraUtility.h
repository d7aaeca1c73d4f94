// Pixel-exact projections of the render loops, loaded straight into the device. With the
// device's half-texel capability (off on OpenGL ES) the pixel grid is shifted by half a
// texel; the shift turns over when the back buffer is the active target.
#pragma once

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Rect.h"

struct RectInt;
class GfxDevice;

// Pixel rounding of a viewport: x and y to the nearest pixel (halves up), the far edges
// likewise, with a negative far edge taken as 0.
RectInt RoundRectToPixels(const Rectf& rect);
// The device viewport from the rounded rect.
void SetViewportFromRect(const Rectf& rect);
// Orthographic over the rect, near -1 and far 100.
Matrix4x4f MakePixelMatrix(const Rectf& rect);
// Frustum planes of a clip matrix (left, right, bottom, top, near, far), normals inwards,
// each as (a, b, c, d) with a unit (a, b, c).
void ExtractProjectionPlanes(const Matrix4x4f& matrix, float planes[6][4]);

// Loads MakePixelMatrix of the rect as the device projection; optionally the identity view.
void LoadPixelMatrix(const Rectf& rect, GfxDevice& device, bool resetView, bool flipped);
// An orthographic projection over 0..1 in x and y and the identity view.
void LoadFullScreenOrthoMatrix(float nearDistance, float farDistance, bool skipOffset, GfxDevice& device);
// The viewport over the whole screen (rounded) and its pixel matrix with the identity view.
void SetupPixelCorrectViewport(GfxDevice& device);
// The six frustum planes of the device's projection times its view into the built-in
// vectors "vorla_CameraWorldClipPlanes0" to "vorla_CameraWorldClipPlanes5".
void SetCameraWorldClipPlanes(GfxDevice& device);

// Keeps the device's view, world and projection and puts them back when it ends
// (projection, view, then world), followed by the clip planes of the restored matrices.
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(GfxDevice& device) : DeviceMatrixScope(device, true) {}
    ~DeviceMatrixScope();
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

protected:
    DeviceMatrixScope(GfxDevice& device, bool keepWorld);

private:
    GfxDevice& m_Device;
    Matrix4x4f m_View;
    Matrix4x4f m_World;
    Matrix4x4f m_Projection;
    bool m_KeepWorld;
};

// The same for the view and projection only.
class DeviceViewProjectionMatrixScope : public DeviceMatrixScope
{
public:
    explicit DeviceViewProjectionMatrixScope(GfxDevice& device) : DeviceMatrixScope(device, false) {}
};
