#include "Runtime/serialization/transfer/RenamedFieldTable.h"

#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"

namespace {
void FreeCopy(const char* text)
{
    VORLA_FREE(kMemLabelSerialization, const_cast<char*>(text));
}

char* CopyString(const char* text)
{
    const size_t size = std::strlen(text) + 1;
    char* copy = static_cast<char*>(VORLA_MALLOC(kMemLabelSerialization, size));
    std::memcpy(copy, text, size);
    return copy;
}

// The global table: created by a start-up callback, destroyed with all its nodes at
// shut-down. It keeps the callers' string pointers.
StaticObject<RenamedFieldTable> gRenamedFields(kMemLabelSerialization, "", "", StaticObjectHolder::kCreateAtStartup, 0);

// Fields of engine classes that were renamed since older data was written: (type, old
// name, new name). Registered once the global table exists, whether or not the class's
// code is built in, so that old data of every class reads its renamed fields.
const char* const kEngineFieldRenames[][3] = {
    {"Camera", "is ortho graphic", "orthographic"},
    {"Light", "m_IndirectIntensity", "m_BounceIntensity"},
    {"RenderSettings", "m_Ambient", "m_AmbientLight"},
    {"RenderSettings", "m_AmbientSkyboxAmount", "m_AmbientIntensity"},
    {"MeshFilter", "m_LodMesh", "m_Mesh"},
    {"RectTransform", "m_Position", "m_AnchoredPosition"},
    {"PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb"},
    {"PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb"},
    {"PlayerSettings", "iPhoneBundleIdentifier", "bundleIdentifier"},
    {"PlayerSettings", "iPhoneBundleVersion", "bundleVersion"},
    {"PlayerSettings", "enableHWStatistics", "submitAnalytics"},
    {"GUISkin", "customStyles", "m_CustomStyles"},
    {"ScriptBehaviour", "m_EditorClassIdentifier", "m_ScriptingClassIdentifier"},
    {"PhysicsManager", "m_BounceTreshold", "m_BounceThreshold"},
    {"Physics2DSettings", "m_DeleteStopsCallbacks", "m_ChangeStopsCallbacks"},
    {"AvatarConstant", "m_Skeleton", "m_AvatarSkeleton"},
    {"AvatarConstant", "m_SkeletonPose", "m_AvatarSkeletonPose"},
    {"ControllerConstant", "m_HumanLayerCount", "m_LayerCount"},
    {"ControllerConstant", "m_HumanLayerArray", "m_LayerArray"},
    {"StateConstant", "m_ID", "m_PathID"},
    {"CharacterInfo", "width", "advance"},
};

void RegisterEngineFieldRenames(void*)
{
    for (const auto& rename : kEngineFieldRenames)
        RegisterFieldRename(rename[0], rename[1], rename[2]);
}

// After the table's own start-up callback (order 0).
[[maybe_unused]] const int gEngineFieldRenames =
    RegisterStartupCallbacks(0, &RegisterEngineFieldRenames, nullptr, 1, nullptr);
} // namespace

size_t GetEngineFieldRenameCount()
{
    return sizeof(kEngineFieldRenames) / sizeof(kEngineFieldRenames[0]);
}

RenamedFieldTable::~RenamedFieldTable()
{
    Clear();
}

void RenamedFieldTable::Clear()
{
    if (m_CopyStrings) {
        for (auto& entry : m_Map)
            for (const char* name : entry.second)
                FreeCopy(name);
    }
    m_Map.clear();
}

void RenamedFieldTable::Insert(const char* typeName, const char* oldName, const char* newName)
{
    NameSet& names = m_Map[Key(typeName, newName)];
    if (!m_CopyStrings) {
        names.insert(oldName);
        return;
    }
    char* copy = CopyString(oldName);
    if (!names.insert(copy).second)
        FreeCopy(copy);
}

const RenamedFieldTable::NameSet* RenamedFieldTable::Find(const char* typeName, const char* fieldName) const
{
    const auto it = m_Map.find(Key(typeName, fieldName));
    return it != m_Map.end() ? &it->second : nullptr;
}

void RegisterFieldRename(const char* typeName, const char* oldName, const char* newName)
{
    if (RenamedFieldTable* table = gRenamedFields.Get())
        table->Insert(typeName, oldName, newName);
}

RenamedFieldTable* GetRenamedFieldTable()
{
    return gRenamedFields.Get();
}
