#include "Runtime/camera/BaseRenderer.h"

// A new renderer computes its transform info on first use.
BaseRenderer::BaseRenderer() : m_TransformDirty(true), m_BoundsDirty(true), m_TransformInfo() {}

BaseRenderer::~BaseRenderer() = default;

void BaseRenderer::GetWorldAABB(AABB& out)
{
    // The update recomputes everything either flag asks for, so both are clean afterwards.
    if (m_TransformDirty || m_BoundsDirty) {
        UpdateTransformInfo();
        m_TransformDirty = false;
        m_BoundsDirty = false;
    }
    out = m_TransformInfo.worldAABB;
}
