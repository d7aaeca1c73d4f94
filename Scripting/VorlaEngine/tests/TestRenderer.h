// Test class: a renderer with nothing of its own, for the scripts' renderer calls.
#pragma once

#include "Runtime/camera/Renderer.h"

class TestScriptRenderer : public Renderer
{
    VORLA_OBJECT_CLASS(TestScriptRenderer, Renderer, 10)

public:
    TestScriptRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode) {}
};
