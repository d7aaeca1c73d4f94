// Frustum corner sets, slices and bounding spheres, light volumes, projected screen bounds and
// the light-extruded volume that limits shadow casters. Frustum point arrays hold eight points
// in the order of clip-space signs (-,-,-), (+,-,-), (+,+,-), (-,+,-), (-,-,+), (+,-,+),
// (+,+,+), (-,+,+): 0-3 the near face, 4-7 the far face, i and i + 4 on one side edge.
#pragma once

#include <cstdint>

template <class T> class dynamic_array;
struct MinMaxAABB;
struct Plane;
struct Vector3f;
class Matrix4x4f;

// The six faces over a frustum point array: near, far, left, right, bottom, top.
extern const uint8_t kFrustumFaceIndices[6][4];

// Corners of the frustum of clipToWorld (the inverse view-projection); a corner whose w is
// (nearly) 0 becomes (0, 0, 0).
void GetFrustumPoints(const Matrix4x4f& clipToWorld, Vector3f* outPoints8);
// The part of the frustum between the two fractions along its side edges (not clamped).
void GetFrustumSlicePoints(const Vector3f* points8, float nearFraction, float farFraction, Vector3f* outPoints8);
void CalculateFrustumBoundingSphere(const Vector3f* points8, Vector3f& outCenter, float& outRadius);
// The sphere through four points; for coplanar points, a sphere around them.
void CalculateSphereFrom4Points(const Vector3f* points4, Vector3f& outCenter, float& outRadius);
// Apex (the translation of m) and the four base corners at the given distance along local z,
// with half size distance / divisor.
void CalculatePyramidPoints(const Matrix4x4f& m, float distance, float divisor, Vector3f* outPoints5);
// Grows bounds by the faces clipped by clipPlane and projected by m, then clamps x and y to
// [-1, 1]. Faces are consecutive in faceVertices; at most 64 vertices per face.
void CalculateProjectedBounds(const Vector3f* faceVertices, const uint8_t* faceVertexCounts, uint8_t faceCount,
                              const Plane& clipPlane, const Matrix4x4f& m, MinMaxAABB& bounds);
// Clips the frustum to the box, then appends every remaining vertex followed by the point where
// the ray from it against direction leaves the box. Appends nothing when the frustum misses.
void ClipFrustumToBoxAndExtrude(const Vector3f* points8, const Vector3f& direction, const MinMaxAABB& box,
                                dynamic_array<Vector3f>& outPoints);
