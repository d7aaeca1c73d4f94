// TagManager: the global manager of tag names and numbers, the 32 layer names and the
// ordered sorting layers. GameObjects store tag and layer numbers; renderers store
// sorting-layer unique ids and ask for their order value here.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/managers/GameManager.h"

struct SortingLayerEntry
{
    EngineString name;
    uint32_t uniqueID = 0;

    static const char* GetTypeString() { return "SortingLayerEntry"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(name, "name");
        transfer.Transfer(uniqueID, "uniqueID");
    }
};

// Numbers of the built-in tags, and the first and last user tag numbers.
enum BuiltinTag
{
    kUntagged = 0,
    kRespawnTag = 1,
    kFinishTag = 2,
    kEditorOnlyTag = 3,
    kMainCameraTag = 5,
    kPlayerTag = 6,
    kGameControllerTag = 7,
    kFirstUserTag = 20000,
    kLastUserTag = 30000,
};

const int kLayerCount = 32;

class TagManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(TagManager, GlobalGameManager, 78)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    TagManager(MemoryLabel label, CreationMode mode);
    ~TagManager() override;

    // Empties everything, then the "Default" sorting layer, the built-in tags and layers.
    void Reset() override;
    bool IgnoreReferencesWhenCollecting() const override { return true; }

    // A name or number already bound keeps its first binding (logged, nothing fails).
    void RegisterTag(int32_t number, const char* name);
    void RegisterLayerName(int32_t layer, const char* name);

    // The empty string for unknown numbers.
    const EngineString& TagToString(int32_t number) const;
    // -1 for unknown names.
    int32_t StringToTag(const char* name) const;
    // The empty string (and an error) for layers of 32 or more.
    const EngineString& GetLayerName(uint32_t layer) const;
    // -1 for unknown names.
    int32_t LayerNameToNumber(const char* name) const;

    // 0 for id 0 and unknown ids, else the position relative to "Default".
    int32_t GetSortingLayerValueFromUniqueID(uint32_t uniqueID) const;
    bool IsSortingLayerIDValid(uint32_t uniqueID) const;
    const dynamic_array<SortingLayerEntry>& GetSortingLayers() const { return m_SortingLayers; }
    // Appends a sorting layer, drawn after every layer before it (the data builder's layers
    // of the game); an id of 0 or one already present is logged, adds nothing and is false.
    bool AddSortingLayer(const char* name, uint32_t uniqueID);

private:
    void ClearAll();
    void RegisterStoredLayer(int32_t layer, const EngineString& name);

    EngineString m_LayerNames[kLayerCount];
    std::map<EngineString, int32_t> m_TagNameToNumber;
    std::map<int32_t, EngineString> m_TagNumberToName;
    std::map<EngineString, int32_t> m_LayerNameToNumber;
    dynamic_array<SortingLayerEntry> m_SortingLayers;
    int32_t m_DefaultSortingLayerIndex;
};

// Manager-context slot 2; null while no tag manager is loaded.
TagManager* GetTagManagerPtr();
TagManager& GetTagManager();
