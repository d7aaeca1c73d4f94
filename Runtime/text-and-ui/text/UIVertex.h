// The vertex of UI text and canvas geometry, shared with scripts: position, normal, colour,
// two uv sets and tangent, 60 bytes.
#pragma once

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/math/Vector4.h"

struct UIVertex
{
    Vector3f position;
    Vector3f normal;
    ColorRGBA32 color;
    Vector2f uv0;
    Vector2f uv1;
    Vector4f tangent;
};
static_assert(sizeof(UIVertex) == 60, "UIVertex is the scripts' 60-byte vertex");
