// SharedRendererScene: the reference-counted snapshot of one cull that the render loops
// and their jobs draw from: the camera's render nodes, a second queue for the command
// buffers' draws, a copy of the visible lights, the light assignment's outputs and copies
// of the reflection- and light-probe data. Made with label 2; the release that drops the
// last reference destroys it, on whichever thread.
#pragma once

#include "Runtime/camera/renderers/RenderNodeQueue.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"
#include "Runtime/lighting/LightCulling.h"
#include "Runtime/lighting/RendererProbeServices.h"

class SharedRendererScene : public ThreadSharedObject
{
public:
    SharedRendererScene();
    // Waits for the light-assignment jobs before the copies and queues go.
    ~SharedRendererScene() override;

    static void* operator new(size_t size);
    static void operator delete(void* ptr) noexcept;

    RenderNodeQueue m_RenderNodeQueue;
    RenderNodeQueue m_SecondaryRenderNodeQueue;
    ActiveLights m_ActiveLights;
    JobGroupHandle m_LightAssignmentJobs;
    dynamic_array<int32_t> m_LightIndices;
    dynamic_array<int32_t> m_ObjectLights;
    ReflectionProbesData m_ReflectionProbes;
    LightProbeContext m_LightProbes;
};
