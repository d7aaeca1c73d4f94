// BuildSettings: the scenes of the build in build-index order, with the data file each is
// stored in ("level%d" of its index, derived when the settings are loaded).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class BuildSettings : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(BuildSettings, GlobalGameManager, 141)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    BuildSettings(MemoryLabel label, CreationMode mode);

    void AwakeAfterLoad(int mode) override;

    // Replaces the scene list and derives the data file names.
    void SetScenes(const dynamic_array<EngineString>& scenePaths);

    size_t GetSceneCount() const { return m_Scenes.size(); }
    // "" for an index out of range.
    const char* GetScenePath(int index) const;
    const char* GetSceneDataName(int index) const;
    // The build index of a scene given by its path or by its file name without folder and
    // extension; -1 when none matches.
    int FindSceneIndex(const char* name) const;

private:
    void BuildDataNames();

    dynamic_array<EngineString> m_Scenes;
    dynamic_array<EngineString> m_DataNames;
};

// The manager of manager-context slot 10; the pointer form is null when absent.
BuildSettings* GetBuildSettingsIfAvailable();
BuildSettings& GetBuildSettings();
