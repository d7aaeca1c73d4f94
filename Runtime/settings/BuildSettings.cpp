#include "Runtime/settings/BuildSettings.h"

#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"

VORLA_IMPLEMENT_OBJECT_CLASS(BuildSettings)
VORLA_REGISTER_ENGINE_CLASS(BuildSettings, nullptr, nullptr, nullptr);

BuildSettings::BuildSettings(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_GraphicsAPIs(label), enabledVRDevices(label), runtimeClassHashes(label),
      scriptHashes(label), m_Scenes(label), m_DataNames(label)
{
}

template <class TransferFunction> void BuildSettings::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Scenes, "scenes");
    transfer.Transfer(isDebugBuild, "isDebugBuild");
    transfer.Transfer(usesOnMouseEvents, "usesOnMouseEvents");
    transfer.Transfer(enableDynamicBatching, "enableDynamicBatching");
    transfer.Align();
    transfer.Transfer(m_GraphicsAPIs, "m_GraphicsAPIs");
    transfer.Transfer(enabledVRDevices, "enabledVRDevices");
    transfer.Transfer(m_Version, "m_Version");
    transfer.Transfer(runtimeClassHashes, "runtimeClassHashes");
    transfer.Transfer(scriptHashes, "scriptHashes");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(BuildSettings)

void BuildSettings::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    BuildDataNames();
    m_ParsedVersion = Version();
    if (!m_Version.empty())
        ParseVersion(m_ParsedVersion, m_Version.c_str());
}

Hash128 BuildSettings::GetRuntimeClassHash(int32_t classID) const
{
    for (const RuntimeClassHashEntry& entry : runtimeClassHashes) {
        if (entry.classID == classID)
            return entry.hash;
    }
    return Hash128();
}

Hash128 BuildSettings::GetScriptHash(const Hash128& key) const
{
    for (const ScriptHashEntry& entry : scriptHashes) {
        if (entry.key == key)
            return entry.hash;
    }
    return Hash128();
}

bool BuildSettings::IsVersionFrom5() const
{
    Version first;
    ParseVersion(first, "5.0.0a1");
    return !VersionLess(m_ParsedVersion, first);
}

void BuildSettings::SetScenes(const dynamic_array<EngineString>& scenePaths)
{
    m_Scenes.clear();
    for (const EngineString& path : scenePaths)
        m_Scenes.push_back(path);
    BuildDataNames();
}

void BuildSettings::BuildDataNames()
{
    m_DataNames.clear();
    for (size_t i = 0; i < m_Scenes.size(); ++i)
        m_DataNames.push_back(FormatString("level%d", static_cast<int>(i)));
}

const char* BuildSettings::GetScenePath(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_Scenes.size() ? m_Scenes[index].c_str() : "";
}

const char* BuildSettings::GetSceneDataName(int index) const
{
    return index >= 0 && static_cast<size_t>(index) < m_DataNames.size() ? m_DataNames[index].c_str() : "";
}

int BuildSettings::FindSceneIndex(const char* name) const
{
    if (name == nullptr || *name == '\0')
        return -1;
    for (size_t i = 0; i < m_Scenes.size(); ++i) {
        if (m_Scenes[i] == name)
            return static_cast<int>(i);
    }
    for (size_t i = 0; i < m_Scenes.size(); ++i) {
        if (PathRemoveExtension(PathLastComponent(m_Scenes[i])) == name)
            return static_cast<int>(i);
    }
    return -1;
}

BuildSettings* GetBuildSettingsIfAvailable()
{
    return static_cast<BuildSettings*>(GetManagerFromContext(ManagerContext::kBuildSettings));
}

BuildSettings& GetBuildSettings()
{
    return *GetBuildSettingsIfAvailable();
}
