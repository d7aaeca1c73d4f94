#include "Runtime/camera/renderloops/FullScreenQuad.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/Camera.h"

void DrawFullScreenQuad(Camera& camera, const ChannelAssigns* channels, float x, float y, float width, float height,
                        float depth)
{
    GfxDevice& device = GetGfxDevice();
    const float corners[4][2] = {{x, y}, {x, y + height}, {x + width, y + height}, {x + width, y}};
    device.ImmediateBegin(kPrimitiveQuads, channels);
    for (const auto& corner : corners) {
        const Vector3f normal = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], depth));
        device.ImmediateNormal(normal.x, normal.y, normal.z);
        device.ImmediateVertex(corner[0], corner[1], 0.0f);
    }
    device.ImmediateEnd();
}
