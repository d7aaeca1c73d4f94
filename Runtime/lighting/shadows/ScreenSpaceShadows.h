// Screen-space cascaded shadows: for a directional light with a cascaded shadow map, one
// full-screen pass of the graphics settings' screen-space shadows shader reconstructs each
// pixel's position from the camera's depth texture, samples the cascades and writes the
// shadow term into "Screenspace ShadowMap", which the receivers then sample (SHADOWS_SCREEN).
#pragma once

#include <cstdint>

class Camera;
class Material;
class RenderTexture;
class ShaderPassState;
class SharedLightData;

// The screen-space shadow texture (a pool temporary the caller releases) or null. The map
// goes back to the pool unless the camera renders in stereo (the other eye reads it again).
RenderTexture* RenderScreenSpaceShadowMap(Camera& camera, SharedLightData& light, RenderTexture* shadowMap,
                                          int32_t shadowType, bool stableFit, ShaderPassState& passState);
// The pass of the screen-space shader the light draws with: the "ShadowmapFilter" = "PCF_5x5"
// pass for soft shadows where everything allows them, else 0.
int32_t ChooseScreenSpaceShadowPass(const Material& material, int32_t shadowType);
// The material made from the settings' shader (null without one), for tests.
Material* GetScreenSpaceShadowMaterial();
// Destroys the material, made again on next use (tests whose shaders go).
void DestroyScreenSpaceShadowMaterial();
