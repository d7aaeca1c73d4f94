#include "Runtime/camera/culling/SharedRendererScene.h"

#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/foundation/memory/MemoryManager.h"

SharedRendererScene::SharedRendererScene()
    : m_RenderNodeQueue(kMemLabelTempJobAlloc), m_SecondaryRenderNodeQueue(kMemLabelTempJobAlloc),
      m_LightIndices(kMemLabelTempJobAlloc), m_ObjectLights(kMemLabelTempJobAlloc),
      m_ReflectionProbes(kMemLabelTempJobAlloc)
{
}

SharedRendererScene::~SharedRendererScene()
{
    WaitForJobGroup(m_LightAssignmentJobs);
}

void* SharedRendererScene::operator new(size_t size)
{
    return VORLA_MALLOC_ALIGNED(kMemLabelTempJobAlloc, size, 16);
}

void SharedRendererScene::operator delete(void* ptr) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelTempJobAlloc);
}
