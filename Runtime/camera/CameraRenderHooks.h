// The steps the camera loops take from the code that culls and renders one camera, keeps
// the renderer scene and the intermediate renderers, selects LODs and collects physics
// hits. Each is empty until the module that does the work fills it at start-up; the
// camera loops skip empty steps, so a camera without them is walked and draws nothing.
#pragma once

#include <cstdint>

class Camera;
class CullResults;
class GameObject;
class Material;
class Matrix4x4f;
class Shader;
class ShaderPassState;
struct Ray;

struct CameraRenderHooks
{
    // Camera::Cull, a plain cull of the renderer scene into the camera's cull results
    // (filled by the culling code at start-up).
    void (*cull)(Camera& camera, CullResults& results);
    // Camera::Render with the cull results and the render flags.
    void (*render)(Camera& camera, CullResults& results, int renderFlags);
    // Before each camera: the renderer scene applies its pending removals and a rebuild.
    void (*rendererSceneEndRendering)();
    // After each camera: the renderer scene applies the removals deferred while rendering.
    void (*rendererSceneApplyPendingRemovals)();
    // The renderer scene's intermediate renderers, and one camera's.
    void (*clearSceneIntermediateRenderers)();
    void (*clearCameraIntermediateRenderers)(Camera& camera);
    // After the off-screen cameras: the reflection probes' per-frame update.
    void (*updateReflectionProbes)();
    // Once per frame before the cameras: particles, light-probe proxies, pending renderers.
    void (*prepareSceneForRender)();
    // Motion vectors: the renderer scene keeps the previous frame's transforms.
    void (*storePreviousTransforms)();
    // A camera that goes away: command buffers, render-loop clean-up, LOD-group managers.
    void (*cleanupCamera)(Camera& camera);
    // A camera woken with mode bit 2: the image effects of the scripts on its GameObject.
    void (*addImageEffects)(Camera& camera);
    // The 3D physics query: the first hit of the normalised ray within the distance over
    // the layer mask; false when nothing is hit.
    bool (*raycast)(const Ray& ray, float distance, uint32_t layerMask, int triggerSetting, GameObject** hit);
    // The same query of the 2D physics.
    bool (*raycast2D)(const Ray& ray, float distance, uint32_t layerMask, int triggerSetting, GameObject** hit);
    // The render settings' skybox material, or null.
    Material* (*renderSettingsSkybox)();
    // The halo registry's halos for a camera.
    void (*drawHalos)(Camera& camera, CullResults& results, ShaderPassState& state, const Matrix4x4f& worldToCamera);
    // The graphics settings' built-in shader of the index when that setting is enabled
    // (3 screen-space shadows, 4 depth-normals), else null.
    Shader* (*builtinShader)(int index);
    // The graphics settings' cascaded shadow maps for the device's tier.
    bool (*useCascadedShadowMaps)();
    // Switches the render settings' fog on or off; gives the previous setting.
    bool (*swapFog)(bool enabled);
    // The camera's GUILayer, when present and enabled.
    void (*renderGUILayer)(Camera& camera);
};

// The one table; every entry is null until a module fills it.
CameraRenderHooks& GetCameraRenderHooks();
