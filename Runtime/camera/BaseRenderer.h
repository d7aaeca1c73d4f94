// BaseRenderer: the part of everything a camera can draw that culling and bounds queries
// read: the world placement and bounds, kept current by the renderer's own update and
// refreshed on demand while either dirty flag is set.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/AABB.h"
#include "Runtime/foundation/math/Matrix4x4.h"

struct TransformInfo
{
    Matrix4x4f worldMatrix;     // local-to-world matrix used for drawing
    Matrix4x4f prevWorldMatrix; // world matrix of the previous frame
    AABB worldAABB;             // always localAABB transformed by worldMatrix
    AABB localAABB;             // bounds in the renderer's local space
    uint32_t transformType;     // transform-type bits of worldMatrix
};

class BaseRenderer
{
public:
    BaseRenderer();
    virtual ~BaseRenderer();

    // Recomputes the world matrix when m_TransformDirty, the local box when m_BoundsDirty,
    // and always the world box from both.
    virtual void UpdateTransformInfo() = 0;

    // The world-space box, brought up to date first when either flag is set.
    void GetWorldAABB(AABB& out);

    const TransformInfo& GetTransformInfo() const { return m_TransformInfo; }

    bool m_TransformDirty; // the world matrix must be recomputed
    bool m_BoundsDirty;    // the local bounds must be recomputed

protected:
    TransformInfo m_TransformInfo;
};
