// Projections of the GUI passes: an orthographic projection over a rect and its adjustment
// to the device's conventions.
#pragma once

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Rect.h"

// Orthographic over the rect: x from rect.x to rect.x + width, y from rect.y (bottom) to
// rect.y + height (top), near -1, far 100. A negative height gives a y-down projection.
Matrix4x4f OrthoFromRect(const Rectf& rect);
// The half-texel offset (none on the OpenGL ES and Metal conventions) and, when flip is
// set, the mirror in y that a flipped render target needs.
void AdjustDeviceProjection(Matrix4x4f& projection, bool flip);
