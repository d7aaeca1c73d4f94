// The active-light list: lights join it while enabled on an active GameObject and leave
// when disabled, deactivated or destroyed. It is a doubly linked list through the lights'
// own links, oldest first; culling and every other walk go from the oldest to the newest.
// The render settings refresh every listed light's halo and flare when they are applied,
// and take the brightest directional light as the sun when none is set.
#pragma once

#include <cstdint>

class Light;

class LightManager
{
public:
    // Unlinks the light when it is listed, then appends it (newest).
    void AddLight(Light& light);
    // Unlinks the light when it is listed, clearing both links.
    void RemoveLight(Light& light);
    bool IsListed(const Light& light) const;

    Light* GetFirst() const { return m_First; }
    static Light* GetNext(const Light& light);
    int32_t GetLightCount() const { return m_Count; }
    bool IsEmpty() const { return m_Count == 0; }

    // Light::UpdateHalo, then Light::UpdateFlare, of every listed light in list order.
    void RefreshHalosAndFlares();
    // The brightest directional light of the list (FindMainLight without the candidate test).
    Light* FindBrightestDirectionalLight() const;

private:
    Light* m_First = nullptr;
    Light* m_Last = nullptr;
    int32_t m_Count = 0;
};

// Made by the render settings' class start-up, destroyed by its clean-up.
void CreateLightManager();
void DestroyLightManager();
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();
