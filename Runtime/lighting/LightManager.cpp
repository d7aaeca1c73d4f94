#include "Runtime/lighting/LightManager.h"

#include <algorithm>

#include "Runtime/foundation/memory/MemoryManager.h"

namespace {
LightManager* gLightManager = nullptr;
} // namespace

LightManager::LightManager() : m_Lights(kMemLabelManager) {}

void LightManager::AddLight(Object& light)
{
    if (std::find(m_Lights.begin(), m_Lights.end(), &light) == m_Lights.end())
        m_Lights.push_back(&light);
}

void LightManager::RemoveLight(Object& light)
{
    auto it = std::find(m_Lights.begin(), m_Lights.end(), &light);
    if (it != m_Lights.end())
        m_Lights.erase(it);
}

void LightManager::RefreshHalosAndFlares()
{
    const LightRefreshHooks& hooks = GetLightRefreshHooks();
    for (Object* light : m_Lights) {
        if (hooks.refreshHalo != nullptr)
            hooks.refreshHalo(*light);
        if (hooks.refreshFlare != nullptr)
            hooks.refreshFlare(*light);
    }
}

Object* LightManager::FindBrightestDirectionalLight() const
{
    const LightRefreshHooks& hooks = GetLightRefreshHooks();
    if (hooks.directionalBrightness == nullptr)
        return nullptr;
    Object* brightest = nullptr;
    float best = 0.0f;
    for (Object* light : m_Lights) {
        const float brightness = hooks.directionalBrightness(*light);
        if (brightness >= 0.0f && (brightest == nullptr || brightness > best)) {
            brightest = light;
            best = brightness;
        }
    }
    return brightest;
}

LightRefreshHooks& GetLightRefreshHooks()
{
    static LightRefreshHooks hooks;
    return hooks;
}

void CreateLightManager()
{
    if (gLightManager == nullptr)
        gLightManager = VorlaNew<LightManager>(kMemLabelManager);
}

void DestroyLightManager()
{
    VorlaDelete(gLightManager, kMemLabelManager);
    gLightManager = nullptr;
}

LightManager* GetLightManagerPtr()
{
    return gLightManager;
}

LightManager& GetLightManager()
{
    return *gLightManager;
}
