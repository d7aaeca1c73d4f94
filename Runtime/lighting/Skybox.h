// The skybox around a camera: a material of six passes drawn on a six-sided box (one pass
// per face), any other skybox shader on a tessellated unit sphere, scaled well past the far
// clip with a projection whose far plane is at infinity. The scene's sun is light 0.
#pragma once

#include <cstdint>

class Camera;
class DynamicPropertySheet;
class GfxDevice;
class Material;
class RenderSettings;

// Draws the material around the camera; nothing for a null material. A stereo camera whose
// head-mounted display asks for it keeps its projection and gets the box just inside its far
// clip.
void RenderSkybox(Material* material, Camera& camera);
// The sun's direction and colour (zero while a reflection probe renders), the vertex
// lights off and the per-draw properties.
void SetupSkyboxLightParams(GfxDevice& device);
// The render settings' per-camera properties: the seven ambient spherical-harmonics
// vectors ("vorla_SHAr" ... "vorla_SHC") of the ambient probe in use, into the device's
// built-in block and, as dynamic values, into the sheet.
void SetupRenderSettingsCameraProperties(const RenderSettings& settings, GfxDevice& device,
                                         DynamicPropertySheet& sheet);
// Pass `face` of the active subshader on face `face` of the box; grab passes draw nothing.
void DrawSixSidedSkyboxFace(Material& material, int face);
// Every normal pass of light mode ALWAYS, VERTEX or FORWARDBASE on the sphere.
void DrawSkyboxSphere(Material& material);
// Frees both vertex buffers (engine clean-up, and after each sphere draw in the native-test
// mode).
void ReleaseSkyboxVertexBuffers();

// The box vertex: position, white colour, texture coordinate 0 (two floats).
struct SkyboxBoxVertex
{
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(SkyboxBoxVertex) == 24);

// The sphere vertex: position, white colour, texture coordinate 0 equal to the position.
struct SkyboxSphereVertex
{
    float x, y, z;
    uint32_t color;
    float u, v, w;
};
static_assert(sizeof(SkyboxSphereVertex) == 28);

// The 36 vertices of the box, faces 0..5 (+z, -z, +x, -x, +y, -y) six each.
const SkyboxBoxVertex* GetSkyboxBoxVertices();
// The sphere's triangle list (three vertices per triangle); the count through outCount.
const SkyboxSphereVertex* GetSkyboxSphereVertices(int32_t& outCount);
