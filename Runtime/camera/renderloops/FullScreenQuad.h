// The screen-covering quad of the deferred light pass, the reflection pass and the motion
// vectors: immediate-mode quads over a viewport rectangle with the applied pass, each corner
// carrying as its normal the camera-space point of that viewport corner at a depth.
#pragma once

class Camera;
struct ChannelAssigns;

// Corners (x, y), (x, y + h), (x + w, y + h), (x + w, y) in viewport units.
void DrawFullScreenQuad(Camera& camera, const ChannelAssigns* channels, float x, float y, float width, float height,
                        float depth);
