// Connects a camera's render to the settings managers: the render settings' skybox and
// fog, the halo registry, and the graphics settings' built-in shaders and tier options.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/HaloManager.h"
#include "Runtime/camera/RenderSettings.h"
#include "Runtime/shaders/assets/Shader.h"

namespace {

Material* RenderSettingsSkybox()
{
    RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? settings->GetSkyboxMaterial() : nullptr;
}

void DrawHalos(Camera&, CullResults& results, ShaderPassState& state, const Matrix4x4f& worldToCamera)
{
    if (HaloManager* halos = GetHaloManagerPtr())
        halos->DrawHalos(results, state, worldToCamera);
}

// The feature's shader when its setting is on (mode not 0) and the shader resolves.
Shader* BuiltinShader(int index)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(index);
    return entry.m_Mode != 0 ? entry.m_Shader.Get() : nullptr;
}

bool UseCascadedShadowMaps()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    return settings != nullptr && settings->GetTierSettings(GetGraphicsCapabilities().activeTier).useCascadedShadowMaps;
}

bool SwapFog(bool enabled)
{
    RenderSettings* settings = GetRenderSettingsPtr();
    if (settings == nullptr)
        return false;
    const bool previous = settings->GetFog();
    settings->SetFog(enabled);
    return previous;
}

struct Connect
{
    Connect()
    {
        CameraRenderHooks& hooks = GetCameraRenderHooks();
        hooks.renderSettingsSkybox = &RenderSettingsSkybox;
        hooks.drawHalos = &DrawHalos;
        hooks.builtinShader = &BuiltinShader;
        hooks.useCascadedShadowMaps = &UseCascadedShadowMaps;
        hooks.swapFog = &SwapFog;
    }
} s_Connect;

} // namespace
