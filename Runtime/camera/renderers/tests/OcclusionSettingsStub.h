// Occlusion settings of a scene for tests: occlusion data and the instance ids of its static
// renderers, as the renderer scene's static rebuild reads them from the manager context.
#pragma once

#include <vector>

#include "Runtime/camera/renderers/RendererScene.h"
#include "Runtime/objects/managers/GameManager.h"

class OcclusionSettingsStub : public LevelGameManager, public SceneOcclusionSettings
{
    VORLA_OBJECT_CLASS(OcclusionSettingsStub, LevelGameManager, 11)

public:
    OcclusionSettingsStub(MemoryLabel label, CreationMode mode) : LevelGameManager(label, mode) {}
    const void* GetOcclusionData() const override { return data; }
    const int32_t* GetStaticRendererIDs() const override { return ids.empty() ? nullptr : ids.data(); }
    int32_t GetStaticRendererCount() const override { return static_cast<int32_t>(ids.size()); }

    const void* data = nullptr;
    std::vector<int32_t> ids;
};
