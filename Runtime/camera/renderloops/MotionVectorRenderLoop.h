// The motion-vector pass of a camera: after the opaque objects and the skybox it renders
// screen-space motion into a two-channel half-float temporary, first the camera's own
// motion over the whole screen, then the motion of every opaque object that moved or has a
// motion-vector pass of its own. The texture becomes "_CameraMotionVectorsTexture" and
// render-loop target 15.
#pragma once

#include "Runtime/foundation/math/Matrix4x4.h"

class Camera;
class CullResults;
class RenderLoopContext;

// The graphics settings' motion-vector shader is on and supported, and the device renders
// two-channel half floats.
bool IsMotionVectorRenderingSupported();
// The device projection of the camera's non-jittered projection times its view.
Matrix4x4f GetNonJitteredViewProjection(Camera& camera);
// The whole pass; nothing unless the camera's depth texture mode asks for depth and motion.
void RenderMotionVectors(RenderLoopContext& context, CullResults& results);

// What the last pass drew: object records and chunks.
struct MotionVectorStats
{
    int records = 0;
    int chunks = 0;
    int cameraPass = -1;
};
const MotionVectorStats& GetLastMotionVectorStats();
