// BuildSettings: the scenes of the build in build-index order, with the data file each is
// stored in ("level%d" of its index, derived when the settings are loaded), and the
// options and hashes the build was made with.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/utility/Version.h"
#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/serialization/transfer/Hash128.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

// A class id with the hash of its stored layout.
struct RuntimeClassHashEntry
{
    int32_t classID = 0;
    Hash128 hash;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(classID, "first");
        transfer.Transfer(hash, "second");
    }
};

// A script's 16-byte key with the hash of its stored layout.
struct ScriptHashEntry
{
    Hash128 key;
    Hash128 hash;

    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(key, "first");
        transfer.Transfer(hash, "second");
    }
};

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

    // Zero hashes for classes and scripts the build has none for.
    Hash128 GetRuntimeClassHash(int32_t classID) const;
    Hash128 GetScriptHash(const Hash128& key) const;

    // The version the data was built with (parsed when the settings wake).
    const Version& GetVersion() const { return m_ParsedVersion; }
    // Whether that version is "5.0.0a1" or later.
    bool IsVersionFrom5() const;

    bool isDebugBuild = false;
    bool usesOnMouseEvents = false;
    bool enableDynamicBatching = true;
    // Not stored (data written without them stays readable): the build has shadows, and
    // soft shadows.
    bool hasShadows = true;
    bool hasSoftShadows = true;
    // Graphics interfaces in order of preference.
    dynamic_array<int32_t> m_GraphicsAPIs;
    dynamic_array<EngineString> enabledVRDevices;
    EngineString m_Version;
    dynamic_array<RuntimeClassHashEntry> runtimeClassHashes;
    dynamic_array<ScriptHashEntry> scriptHashes;

private:
    void BuildDataNames();

    dynamic_array<EngineString> m_Scenes;
    dynamic_array<EngineString> m_DataNames;
    Version m_ParsedVersion;
};

// The manager of manager-context slot 10; the pointer form is null when absent.
BuildSettings* GetBuildSettingsIfAvailable();
BuildSettings& GetBuildSettings();
