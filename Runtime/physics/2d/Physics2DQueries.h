// The 2D world's queries: a ray cast along a segment, the intersection of a 3D ray with the
// colliders in planes of constant z, a circle cast and a point overlap. All share one
// filter (layer mask, depth range on the z of the collider's transform, triggers, a
// collider to ignore) and report one result per collider. Results beyond the capacity are
// dropped.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/modules/Physics2DInterface.h"

class Collider2D;
struct Ray;

enum
{
    // Raycast2D: report colliders containing the start even when the settings say not.
    kRaycast2DStartInColliders = 1,
    // CircleCast2D: skip every fixture on the body of the collider to ignore.
    kCircleCast2DIgnoreOwnBody = 1,
};

int Raycast2D(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask, const Collider2D* ignore,
              int flags, RaycastHit2D* results, int capacity, float distance, float minDepth, float maxDepth);
int GetRayIntersection2D(const Ray& ray, uint32_t layerMask, const Collider2D* ignore,
                         dynamic_array<RaycastHit2D>& results, float distance);
int CircleCast2D(const Vector2f& origin, const Vector2f& direction, uint32_t layerMask, const Collider2D* ignore,
                 int flags, RaycastHit2D* results, int capacity, float radius, float distance, float minDepth,
                 float maxDepth);
int OverlapPoint2D(const Vector2f& point, uint32_t layerMask, const Collider2D* ignore,
                   dynamic_array<Collider2D*>& results, float minDepth, float maxDepth);
