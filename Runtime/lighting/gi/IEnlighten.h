// The engine's way into the realtime GI runtime (installed in the module slot of
// ModuleInterfaces.h; null when the runtime is absent).
#pragma once

#include <cstdint>

struct ColorRGBAf;
class BaseRenderer;

class IEnlighten
{
public:
    // A new emission colour for one renderer's material, without rendering (false when the
    // renderer is not mapped or its data is missing).
    virtual bool SetRendererEmission(const BaseRenderer& renderer, const float colour[4]) = 0;
    // Queues the albedo and emission of the renderer's system; false when it is not mapped.
    virtual bool UpdateRendererMaterials(int32_t rendererInstanceID) = 0;
    // Loads the GI data of the scene from its GI folder (scene folder / "GI" / scene name).
    virtual void LoadSceneGI(int32_t sceneHandle) = 0;
    // Loads what the active scene mapping needs from the folder and brings the solver in
    // line with the mapping; an empty folder loads nothing and only drops what is no longer
    // mapped.
    virtual void SyncWithSceneMapping(const char* dataFolder) = 0;
    // Queues the albedo and emission of every system.
    virtual void UpdateAllMaterials() = 0;

protected:
    ~IEnlighten() = default;
};
