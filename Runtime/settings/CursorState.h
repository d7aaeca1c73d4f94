// The default cursor chosen by the player settings: its texture's instance id and hot
// spot. The state is created on first use and freed at shut-down.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Vector2.h"

class Object;

struct DefaultCursorState
{
    int32_t textureInstanceID;
    Vector2f hotspot;
};

// A null texture keeps id 0.
void SetDefaultCursor(Object* texture, const Vector2f& hotspot);
// Null until the first SetDefaultCursor.
const DefaultCursorState* GetDefaultCursorState();
// Frees the state (registered as a shut-down callback).
void CleanupDefaultCursorState(void* unused = nullptr);
