// Test classes: a renderer whose update publishes a preset world box and counts its calls,
// a component that is no renderer, and a stand-in under the shader variant collection's id.
#pragma once

#include "Runtime/camera/Renderer.h"
#include "Runtime/objects/NamedObject.h"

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

class TestVariantCollection : public NamedObject
{
    VORLA_OBJECT_CLASS(TestVariantCollection, NamedObject, 200)

public:
    TestVariantCollection(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
};
