// Loads a scene's data file: on the preload thread every loadable object of the file is
// read under instance ids reserved for the file in one range; on the main thread the
// objects are registered and woken in bucket order with the scene on the loading stack
// (so its roots join it), the scene finds its managers, a single load replaces the
// scenes loaded before, and the scene-loaded callbacks run.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/scenes/SceneLoadMode.h"
#include "Runtime/player/loading/PreloadManagerOperation.h"

class RuntimeSceneManager;
class Scene;

class LoadSceneOperation : public PreloadManagerOperation
{
public:
    LoadSceneOperation(Scene* scene, const char* dataPath, int32_t loadMode, bool mustCompleteNextFrame);
    ~LoadSceneOperation() override;

    void Perform() override;
    // Integrates once; later calls (while activation is held back) report done at once.
    bool IntegrateMainThread(float timeBudgetMs) override;
    void IntegrationComplete() override;

    Scene* GetScene() const { return m_Scene; }
    const EngineString& GetDataPath() const { return m_DataPath; }
    int32_t GetLoadMode() const { return m_LoadMode; }
    bool GetMustCompleteNextFrame() const { return m_MustCompleteNextFrame; }
    // The instance ids of the file's objects, in the file's order (set by the background part).
    const dynamic_array<int32_t>& GetInstanceIDs() const { return m_InstanceIDs; }
    // Whether the background part could not read the file (its reason is logged).
    bool HasFailed() const { return m_Failed; }
    // Whether the load replaces the loaded level (single loads and the first scene).
    bool ReplacesLevel() const { return m_LoadMode == kSceneLoadSingle || m_LoadMode == kSceneLoadFirstScene; }

private:
    // Single loads: every root of the other loaded scenes that does not survive is
    // destroyed, then those scenes leave.
    void DestroyPreviousScenes(RuntimeSceneManager& scenes);

    Scene* m_Scene;
    EngineString m_DataPath;
    int32_t m_LoadMode;
    bool m_MustCompleteNextFrame;
    bool m_Integrated;
    bool m_Failed;
    dynamic_array<int32_t> m_InstanceIDs;
};
