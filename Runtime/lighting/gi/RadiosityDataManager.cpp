#include "Runtime/lighting/gi/RadiosityDataManager.h"

RadiosityDataManager::RadiosityDataManager() = default;

RadiosityDataManager::~RadiosityDataManager()
{
    for (auto& entry : m_Systems)
        entry.second.Free();
    for (auto& entry : m_ProbeSets)
        entry.second.Free();
}

namespace {
// Reads one part into the entry of the hash (made, all null, when absent) on success.
template <class T, class Read>
bool LoadPart(std::map<Hash128, RadiosityData, Hash128WordLess>& systems, const Hash128& hash, T* RadiosityData::*field,
              Read read)
{
    T* value = nullptr;
    if (!read(value))
        return false;
    RadiosityData& data = systems[hash];
    // A part read again replaces the one kept: free the old through a scratch record.
    if (data.*field != nullptr) {
        RadiosityData old;
        old.*field = data.*field;
        old.Free();
    }
    data.*field = value;
    return true;
}
} // namespace

bool RadiosityDataManager::LoadInputWorkspace(const char* folder, const Hash128& hash)
{
    return LoadPart(m_Systems, hash, &RadiosityData::inputWorkspace,
                    [&](Enlighten::InputWorkspace*& value) { return ReadGIInputWorkspace(folder, hash, value); });
}

bool RadiosityDataManager::LoadVisibilityData(const char* folder, const Hash128& hash)
{
    uint32_t length = 0;
    if (!LoadPart(m_Systems, hash, &RadiosityData::visibilityData,
                  [&](void*& value) { return ReadGIVisibilityData(folder, hash, value, length); }))
        return false;
    m_Systems[hash].visibilityLength = length;
    return true;
}

bool RadiosityDataManager::LoadClusterAlbedoWorkspace(const char* folder, const Hash128& hash)
{
    return LoadPart(m_Systems, hash, &RadiosityData::albedoMaterialData,
                    [&](Enlighten::ClusterAlbedoWorkspaceMaterialData*& value) {
                        return ReadGIAlbedoMaterialData(folder, hash, value);
                    });
}

bool RadiosityDataManager::LoadSystemCore(const char* folder, const Hash128& hash)
{
    if (!LoadPart(m_Systems, hash, &RadiosityData::systemCore,
                  [&](Enlighten::RadSystemCore*& value) { return ReadGISystemCore(folder, hash, value); }))
        return false;
    const bool texture = LoadPart(m_Systems, hash, &RadiosityData::rgbxTexture,
                                  [&](Geo::GeoRGBXTexture*& value) { return ReadGIRGBXTexture(folder, hash, value); });
    const bool image = texture && LoadPart(m_Systems, hash, &RadiosityData::image,
                                           [&](GIImage*& value) { return ReadGIImage(folder, hash, value); });
    if (!texture || !image) {
        UnloadSystem(hash);
        return false;
    }
    m_PendingSystems.push_back(hash);
    return true;
}

bool RadiosityDataManager::LoadProbeSet(const char* folder, const Hash128& hash)
{
    Enlighten::RadProbeSetCore* core = nullptr;
    if (!ReadGIProbeSetCore(folder, hash, core))
        return false;
    ProbeSetData& data = m_ProbeSets[hash];
    if (data.core != nullptr) {
        ProbeSetData old;
        old.core = data.core;
        old.Free();
    }
    data.core = core;
    ProbeSetPositions* positions = nullptr;
    if (!ReadGIProbeSetPositions(folder, hash, positions)) {
        UnloadProbeSet(hash);
        return false;
    }
    ProbeSetPositions::Destroy(data.positions);
    data.positions = positions;
    m_PendingProbeSets.push_back(hash);
    return true;
}

namespace {
// Frees and erases the hash's entry, if any, then erases the hash from both sets.
template <class Data>
void UnloadEntry(std::map<Hash128, Data, Hash128WordLess>& entries, HashedSortedVector<Hash128>& loaded,
                 HashedSortedVector<Hash128>& pending, const Hash128& hash)
{
    auto it = entries.find(hash);
    if (it != entries.end()) {
        it->second.Free();
        entries.erase(it);
    }
    loaded.erase(hash);
    pending.erase(hash);
}
} // namespace

void RadiosityDataManager::UnloadSystem(const Hash128& hash)
{
    UnloadEntry(m_Systems, m_LoadedSystems, m_PendingSystems, hash);
}

void RadiosityDataManager::UnloadProbeSet(const Hash128& hash)
{
    UnloadEntry(m_ProbeSets, m_LoadedProbeSets, m_PendingProbeSets, hash);
}

void RadiosityDataManager::CommitPendingLoads()
{
    for (const Hash128& hash : m_PendingSystems)
        m_LoadedSystems.push_back(hash);
    m_PendingSystems.clear();
    for (const Hash128& hash : m_PendingProbeSets)
        m_LoadedProbeSets.push_back(hash);
    m_PendingProbeSets.clear();
}

namespace {
template <class Unload>
void UnloadNotIn(const HashedSortedVector<Hash128>& loaded, const HashedSortedVector<Hash128>& wanted, Unload unload)
{
    dynamic_array<Hash128> removed(kMemLabelTempAlloc);
    if (HashedSortedVector<Hash128>::Diff(loaded, wanted, static_cast<dynamic_array<Hash128>*>(nullptr), &removed) == 0)
        return;
    // Ascending order, as the walk found them; unloading changes the loaded set itself.
    for (const Hash128& hash : removed)
        unload(hash);
}
} // namespace

void RadiosityDataManager::UnloadSystemsNotIn(const HashedSortedVector<Hash128>& wanted)
{
    UnloadNotIn(m_LoadedSystems, wanted, [this](const Hash128& hash) { UnloadSystem(hash); });
}

void RadiosityDataManager::UnloadProbeSetsNotIn(const HashedSortedVector<Hash128>& wanted)
{
    UnloadNotIn(m_LoadedProbeSets, wanted, [this](const Hash128& hash) { UnloadProbeSet(hash); });
}

RadiosityData* RadiosityDataManager::FindRadiosityData(const Hash128& hash)
{
    auto it = m_Systems.find(hash);
    return it != m_Systems.end() ? &it->second : nullptr;
}

ProbeSetData* RadiosityDataManager::FindProbeSetData(const Hash128& hash)
{
    auto it = m_ProbeSets.find(hash);
    return it != m_ProbeSets.end() ? &it->second : nullptr;
}
