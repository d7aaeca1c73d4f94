// Corner sets and transforms of axis-aligned boxes.
#pragma once

struct AABB;
class GameObject;
struct MinMaxAABB;
struct Vector3f;
class Matrix4x4f;

// Corner k takes +extent on x when bit 0 of k is set, on y for bit 1, on z for bit 2.
void GetAABBCorners(const AABB& box, Vector3f* outCorners8);
// Corners in frustum order: 0 = min, 1 = (max.x, min.y, min.z), 2 = (max.x, max.y, min.z),
// 3 = (min.x, max.y, min.z), then the same four at max.z (6 = max).
void GetMinMaxAABBCorners(const MinMaxAABB& box, Vector3f* outCorners8);

// Box of the transformed box from the absolute 3x3 part; exact for affine matrices.
void TransformAABB(const AABB& box, const Matrix4x4f& m, AABB& out);
// The same box through the eight transformed corners.
void TransformAABBExact(const AABB& box, const Matrix4x4f& m, AABB& out);
// Min and max of the eight transformed corners.
void TransformAABBByCorners(const MinMaxAABB& box, const Matrix4x4f& m, MinMaxAABB& out);

// True when inner lies within outer; touching faces count as inside.
bool IsAABBInsideAABB(const AABB& inner, const AABB& outer);

// World bounds of the game object's first Renderer (or derived) component. False, with
// AABB::zero written, when there is none or its box has all three extents exactly 0.
bool GetGameObjectRendererBounds(const GameObject& gameObject, AABB& out);
