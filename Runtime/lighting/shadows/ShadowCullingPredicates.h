// The per-node tests a camera's scene culling and the shadow caster culling share: the
// layer mask and the layer cull distance of a renderer node, and the box-outside-plane test.
#pragma once

#include <cmath>
#include <cstdint>

#include "Runtime/camera/culling/CullingParameters.h"
#include "Runtime/camera/renderers/SceneNode.h"
#include "Runtime/foundation/geometry/Plane.h"
#include "Runtime/foundation/math/AABB.h"

// The box lies wholly on the outer side of the plane.
inline bool IsAABBOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.m_Normal;
    return Dot(n, box.m_Center) + plane.m_Distance + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y +
               std::fabs(n.z) * box.m_Extent.z <
           0.0f;
}

// The node's layer is in the mask, it has a renderer and is not being removed. No node of
// this player carries a scene mask.
inline bool IsNodeInCullingMask(const SceneNode& node, const CullingParameters& parameters)
{
    return (parameters.cullingMask & (1u << (node.layer & 31))) != 0 && node.renderer != nullptr &&
           !node.pendingRemoval;
}

// Spherical mode: no distance, or the box centre within it of the camera; planar mode: the
// box not outside the layer's plane across the view axis; other modes pass.
inline bool IsNodeInLayerCullDistance(const SceneNode& node, const AABB& bounds, const CullingParameters& parameters)
{
    const float distance = parameters.layerCullDistances[node.layer & 31];
    if (parameters.layerCullMode == kLayerCullSpherical)
        return distance == 0.0f || SqrMagnitude(bounds.m_Center - parameters.position) <= distance * distance;
    if (parameters.layerCullMode == kLayerCullPlanar)
        return !IsAABBOutsidePlane(bounds, Plane(parameters.layerCullNormal, distance));
    return true;
}
