#include "Runtime/camera/HaloManager.h"

#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
HaloManager* gHaloManager = nullptr;
HaloManager::DrawFunction gDrawFunction = nullptr;
} // namespace

HaloManager::HaloManager() : m_Halos(kMemLabelRenderer) {}

void HaloManager::SetDrawFunction(DrawFunction function)
{
    gDrawFunction = function;
}

void HaloManager::DrawHalos(const CullResults& cullResults, ShaderPassState& passState, const Matrix4x4f& worldToCamera)
{
    if (gDrawFunction != nullptr)
        gDrawFunction(*this, cullResults, passState, worldToCamera);
}

int32_t HaloManager::AddHalo()
{
    const int32_t handle = m_Halos.empty() ? 1 : m_Halos.back().handle + 1;
    m_Halos.push_back(Halo{Vector3f(0.0f, 0.0f, 0.0f), ColorRGBA32(0, 0, 0, 255), 1.0f, handle, 1u});
    return handle;
}

void HaloManager::UpdateHalo(int32_t handle, const Vector3f& position, ColorRGBA32 color, uint32_t layerMask,
                             const Object*, float size)
{
    for (Halo& halo : m_Halos) {
        if (halo.handle == handle) {
            halo.position = position;
            halo.color = color;
            halo.size = size;
            halo.layerMask = layerMask;
            return;
        }
    }
}

void HaloManager::DeleteHalo(int32_t handle)
{
    for (size_t i = 0; i < m_Halos.size(); ++i) {
        if (m_Halos[i].handle == handle) {
            m_Halos.erase(m_Halos.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

void CreateHaloManager()
{
    if (gHaloManager == nullptr)
        gHaloManager = VorlaNew<HaloManager>(kMemLabelRenderer);
}

void DestroyHaloManager()
{
    VorlaDelete(gHaloManager, kMemLabelRenderer);
    gHaloManager = nullptr;
}

HaloManager* GetHaloManagerPtr()
{
    return gHaloManager;
}

HaloManager& GetHaloManager()
{
    return *gHaloManager;
}
