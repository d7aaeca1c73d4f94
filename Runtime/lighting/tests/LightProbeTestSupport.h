// A renderer with a small box at its position, for the light-probe node fill.
#pragma once

#include "Runtime/camera/Renderer.h"
#include "Runtime/objects/TypeRegistry.h"

class LightProbes;

class ProbeBoxRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(ProbeBoxRenderer, Renderer, 11)

public:
    ProbeBoxRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode, kRendererTypeMesh) {}
    void UpdateLocalAABB() override { m_TransformInfo.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.1f, 0.1f, 0.1f)); }
};

// Five probes: two inner tetrahedra sharing a face and an outer cell under the hull.
void MakeFiveProbes(LightProbes& probes);
