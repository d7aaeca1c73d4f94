// Test classes: a renderer whose update publishes a preset world box and counts its calls,
// and a component that is no renderer.
#pragma once

#include "Runtime/camera/Renderer.h"

class TestRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(TestRenderer, Renderer, 10)

public:
    TestRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode), updates(0) {}
    void UpdateTransformInfo() override
    {
        ++updates;
        m_TransformInfo.worldAABB = nextWorldAABB;
    }

    AABB nextWorldAABB;
    int updates;
};

class TestPlainComponent : public Component
{
    VORLA_OBJECT_CLASS(TestPlainComponent, Component, 11)

public:
    TestPlainComponent(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
};
