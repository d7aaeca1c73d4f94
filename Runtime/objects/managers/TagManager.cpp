#include "Runtime/objects/managers/TagManager.h"

#include <cstdio>
#include <set>
#include <string>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TagManager)
VORLA_REGISTER_ENGINE_CLASS(TagManager, nullptr, nullptr, nullptr);

namespace {

// A plain log message (mode 4) with the manager's instance id.
void LogAlreadyRegistered(const char* prefix, const EngineString& name, int32_t instanceID)
{
    const EngineString message = FormatString("%s%s already registered", prefix, name.c_str());
    ReportLogMessage(message.c_str(), 0, "", __LINE__, kLogModeLog, instanceID, 0, 0);
}

// The one empty string the lookups return.
const EngineString kEmptyString;

// In registration order.
const struct
{
    int32_t number;
    const char* name;
} kBuiltinTags[] = {{kUntagged, "Untagged"},        {kRespawnTag, "Respawn"},
                    {kFinishTag, "Finish"},         {kEditorOnlyTag, "EditorOnly"},
                    {kMainCameraTag, "MainCamera"}, {kGameControllerTag, "GameController"},
                    {kPlayerTag, "Player"}};
const struct
{
    int32_t layer;
    const char* name;
} kBuiltinLayers[] = {{0, "Default"}, {1, "TransparentFX"}, {2, "Ignore Raycast"}, {4, "Water"}, {5, "UI"}};

// Layers below this keep their built-in names whatever is stored.
const int32_t kFirstUserLayer = 8;

} // namespace

TagManager::TagManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_SortingLayers(label), m_DefaultSortingLayerIndex(0)
{
}

TagManager::~TagManager()
{
    ClearAll();
}

void TagManager::ClearAll()
{
    m_TagNameToNumber.clear();
    m_TagNumberToName.clear();
    m_LayerNameToNumber.clear();
    for (EngineString& name : m_LayerNames)
        name.clear();
    m_SortingLayers.clear();
}

void TagManager::Reset()
{
    ClearAll();
    SortingLayerEntry defaultLayer;
    defaultLayer.name = "Default";
    m_SortingLayers.push_back(defaultLayer);
    m_DefaultSortingLayerIndex = 0;
    for (const auto& tag : kBuiltinTags)
        RegisterTag(tag.number, tag.name);
    for (const auto& layer : kBuiltinLayers)
        RegisterLayerName(layer.layer, layer.name);
}

void TagManager::RegisterTag(int32_t number, const char* name)
{
    const EngineString key(name);
    if (!m_TagNameToNumber.emplace(key, number).second && !key.empty())
        LogAlreadyRegistered("Default GameObject Tag: ", key, GetInstanceID());
    if (!m_TagNumberToName.emplace(number, key).second)
        LogAlreadyRegistered("Default GameObject Tag for name: ", key, GetInstanceID());
}

void TagManager::RegisterLayerName(int32_t layer, const char* name)
{
    if (layer < 0 || layer >= kLayerCount)
        return;
    const EngineString key(name);
    if (!m_LayerNameToNumber.emplace(key, layer).second && !key.empty())
        LogAlreadyRegistered("Default GameObject BitMask: ", key, GetInstanceID());
    if (!m_LayerNames[layer].empty())
        LogAlreadyRegistered("Default GameObject BitMask for name: ", key, GetInstanceID());
    else
        m_LayerNames[layer] = key;
}

const EngineString& TagManager::TagToString(int32_t number) const
{
    auto found = m_TagNumberToName.find(number);
    return found != m_TagNumberToName.end() ? found->second : kEmptyString;
}

int32_t TagManager::StringToTag(const char* name) const
{
    auto found = m_TagNameToNumber.find(EngineString(name != nullptr ? name : ""));
    return found != m_TagNameToNumber.end() ? found->second : -1;
}

const EngineString& TagManager::GetLayerName(uint32_t layer) const
{
    if (layer >= static_cast<uint32_t>(kLayerCount)) {
        ErrorString("Layer index out of bounds");
        return kEmptyString;
    }
    return m_LayerNames[layer];
}

int32_t TagManager::LayerNameToNumber(const char* name) const
{
    auto found = m_LayerNameToNumber.find(EngineString(name != nullptr ? name : ""));
    return found != m_LayerNameToNumber.end() ? found->second : -1;
}

int32_t TagManager::GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return 0;
    for (size_t i = 0; i < m_SortingLayers.size(); ++i) {
        if (m_SortingLayers[i].uniqueID == uniqueID)
            return static_cast<int32_t>(i) - m_DefaultSortingLayerIndex;
    }
    return 0;
}

bool TagManager::AddSortingLayer(const char* name, uint32_t uniqueID)
{
    if (uniqueID == 0 || IsSortingLayerIDValid(uniqueID)) {
        ErrorFormat("Sorting layer '%s': the id %u is 0 or already used", name != nullptr ? name : "", uniqueID);
        return false;
    }
    SortingLayerEntry entry;
    entry.name = name != nullptr ? name : "";
    entry.uniqueID = uniqueID;
    m_SortingLayers.push_back(entry);
    return true;
}

bool TagManager::IsSortingLayerIDValid(uint32_t uniqueID) const
{
    if (uniqueID == 0)
        return true;
    for (const SortingLayerEntry& entry : m_SortingLayers) {
        if (entry.uniqueID == uniqueID)
            return true;
    }
    return false;
}

void TagManager::RegisterStoredLayer(int32_t layer, const EngineString& name)
{
    if (layer >= kFirstUserLayer && layer < kLayerCount)
        RegisterLayerName(layer, name.c_str());
}

// Version 2: "tags" (user tags 20000-30000 in number order), "layers" (all 32 names),
// "m_SortingLayers". Version 1 stored the layers as 32 fields "Builtin Layer %d" (0-7)
// and "User Layer %d" (8-31). Reading always starts from Reset, so layers 0-7 and the
// built-in tags keep their names and "Default" is always among the sorting layers.
template <class TransferFunction> void TagManager::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if constexpr (TransferFunction::IsRemapping()) {
        return;
    } else {
        constexpr bool kReading = TransferFunction::IsReading();
        if constexpr (kReading)
            Reset();

        dynamic_array<EngineString> tags(kMemLabelTempAlloc);
        if constexpr (!kReading) {
            for (auto it = m_TagNumberToName.lower_bound(kFirstUserTag);
                 it != m_TagNumberToName.end() && it->first <= kLastUserTag; ++it)
                tags.push_back(it->second);
        }
        transfer.Transfer(tags, "tags", 0x800);
        if constexpr (kReading) {
            // The stored list holds user tags 20000 to 30000: numbers past it would not
            // be written again, and past 65535 would alias other tags in a GameObject's
            // 16-bit tag. The rest are dropped with a warning.
            int32_t number = kFirstUserTag;
            size_t dropped = 0;
            for (const EngineString& name : tags) {
                if (name.empty())
                    continue;
                if (number > kLastUserTag)
                    ++dropped;
                else
                    RegisterTag(number++, name.c_str());
            }
            if (dropped != 0) {
                const EngineString message =
                    FormatString("Too many tags: %zu stored tags are dropped; at most %d user tags can be defined",
                                 dropped, kLastUserTag - kFirstUserTag + 1);
                ReportLogMessage(message.c_str(), 0, "", __LINE__, kLogModeWarning, GetInstanceID(), 0, 0);
            }
        }

        dynamic_array<EngineString> layers(kMemLabelTempAlloc);
        if constexpr (!kReading) {
            for (const EngineString& name : m_LayerNames)
                layers.push_back(name);
        }
        bool readVersion1 = false;
        if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>)
            readVersion1 = transfer.IsVersion(1);
        if (!readVersion1) {
            transfer.Transfer(layers, "layers", 0x800);
            if constexpr (kReading) {
                const size_t count = layers.size() < kLayerCount ? layers.size() : kLayerCount;
                for (size_t i = kFirstUserLayer; i < count; ++i)
                    RegisterStoredLayer(static_cast<int32_t>(i), layers[i]);
            }
        } else if constexpr (std::is_same_v<TransferFunction, CheckedReadTransfer>) {
            // Only the stored fields are registered: collect the names the stored data has.
            std::set<std::string> stored;
            const TypeTreeIterator node = transfer.GetCurrentStoredNode();
            for (TypeTreeIterator child = node.FirstChild(); !child.IsNull(); child = child.Next())
                stored.insert(child.Name());
            for (int32_t layer = kFirstUserLayer; layer < kLayerCount; ++layer) {
                char fieldName[32];
                std::snprintf(fieldName, sizeof(fieldName), "User Layer %d", static_cast<int>(layer));
                if (stored.count(fieldName) == 0)
                    continue;
                EngineString name;
                transfer.Transfer(name, fieldName);
                RegisterStoredLayer(layer, name);
            }
        }

        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        if constexpr (kReading) {
            bool hasDefault = false;
            for (const SortingLayerEntry& entry : m_SortingLayers)
                hasDefault = hasDefault || entry.uniqueID == 0;
            if (!hasDefault) {
                SortingLayerEntry defaultLayer;
                defaultLayer.name = "Default";
                m_SortingLayers.insert(m_SortingLayers.begin(), defaultLayer);
            }
            m_DefaultSortingLayerIndex = 0;
            for (size_t i = 0; i < m_SortingLayers.size(); ++i) {
                if (m_SortingLayers[i].uniqueID == 0) {
                    m_DefaultSortingLayerIndex = static_cast<int32_t>(i);
                    break;
                }
            }
        }
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(TagManager)

TagManager* GetTagManagerPtr()
{
    return static_cast<TagManager*>(GetManagerFromContext(ManagerContext::kTagManager));
}

TagManager& GetTagManager()
{
    return *GetTagManagerPtr();
}
