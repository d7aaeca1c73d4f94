// The active-light list: lights join it while enabled and leave when disabled. The render
// settings refresh every listed light's halo and flare when they are applied, and name the
// brightest directional light as the sun when none is set. No light components exist in
// this player yet, so the list stays empty; the lighting code fills the refresh hooks.
#pragma once

#include "Runtime/foundation/containers/dynamic_array.h"

class Object;

// What a light does when the render settings are applied (set by the light code).
struct LightRefreshHooks
{
    void (*refreshHalo)(Object& light) = nullptr;
    void (*refreshFlare)(Object& light) = nullptr;
    // Intensity times luminance of a directional light; below 0 for other lights.
    float (*directionalBrightness)(const Object& light) = nullptr;
};

class LightManager
{
public:
    LightManager();

    void AddLight(Object& light);
    void RemoveLight(Object& light);
    const dynamic_array<Object*>& GetLights() const { return m_Lights; }

    // Light::RefreshHalo, then Light::RefreshFlare, of every active light in list order.
    void RefreshHalosAndFlares();
    // The active directional light of the largest brightness, null when there is none.
    Object* FindBrightestDirectionalLight() const;

private:
    dynamic_array<Object*> m_Lights;
};

LightRefreshHooks& GetLightRefreshHooks();

// Made by the render settings' class start-up, destroyed by its clean-up.
void CreateLightManager();
void DestroyLightManager();
LightManager* GetLightManagerPtr();
LightManager& GetLightManager();
