// Albedo and emission of the GI systems: rendered with the materials' meta passes in each
// system's realtime-lightmap UV space, cleaned up on the CPU and sent to the solver.
#include "Runtime/lighting/gi/EnlightenRuntimeManager.h"

void EnlightenRuntimeManager::ProcessPendingAlbedoRenders()
{
    m_PendingAlbedoSystems.clear();
}

bool EnlightenRuntimeManager::IssueAlbedoUpdate(const Hash128&)
{
    return false;
}

bool EnlightenRuntimeManager::SetRendererEmission(const BaseRenderer&, const float[4])
{
    return false;
}
