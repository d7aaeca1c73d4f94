#include "Runtime/lighting/LightManager.h"

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/lighting/Light.h"
#include "Runtime/lighting/LightCulling.h"

namespace {
LightManager* gLightManager = nullptr;
} // namespace

bool LightManager::IsListed(const Light& light) const
{
    return light.m_ListPrevious != nullptr || light.m_ListNext != nullptr || m_First == &light;
}

void LightManager::AddLight(Light& light)
{
    RemoveLight(light);
    light.m_ListPrevious = m_Last;
    light.m_ListNext = nullptr;
    if (m_Last != nullptr)
        m_Last->m_ListNext = &light;
    else
        m_First = &light;
    m_Last = &light;
    ++m_Count;
}

void LightManager::RemoveLight(Light& light)
{
    if (!IsListed(light))
        return;
    if (light.m_ListPrevious != nullptr)
        light.m_ListPrevious->m_ListNext = light.m_ListNext;
    else
        m_First = light.m_ListNext;
    if (light.m_ListNext != nullptr)
        light.m_ListNext->m_ListPrevious = light.m_ListPrevious;
    else
        m_Last = light.m_ListPrevious;
    light.m_ListPrevious = nullptr;
    light.m_ListNext = nullptr;
    --m_Count;
}

Light* LightManager::GetNext(const Light& light)
{
    return light.m_ListNext;
}

void LightManager::RefreshHalosAndFlares()
{
    for (Light* light = m_First; light != nullptr; light = light->m_ListNext) {
        light->UpdateHalo();
        light->UpdateFlare();
    }
}

Light* LightManager::FindBrightestDirectionalLight() const
{
    return FindMainLight(false);
}

void CreateLightManager()
{
    if (gLightManager == nullptr)
        gLightManager = VorlaNew<LightManager>(kMemLabelManager);
}

void DestroyLightManager()
{
    // Lights still listed are unlinked so that none points into a freed list.
    if (gLightManager != nullptr)
        while (Light* light = gLightManager->GetFirst())
            gLightManager->RemoveLight(*light);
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
