// The store of GI data by data hash: one RadiosityData per system and one ProbeSetData per
// probe set with an entry, and the sets of committed (loaded) and newly loaded (pending)
// hashes. Main thread only.
#pragma once

#include <map>

#include "Runtime/lighting/gi/HashedSortedVector.h"
#include "Runtime/lighting/gi/RadiosityData.h"

class RadiosityDataManager
{
public:
    RadiosityDataManager();
    ~RadiosityDataManager();
    RadiosityDataManager(const RadiosityDataManager&) = delete;
    RadiosityDataManager& operator=(const RadiosityDataManager&) = delete;

    bool LoadInputWorkspace(const char* folder, const Hash128& hash);
    bool LoadVisibilityData(const char* folder, const Hash128& hash);
    bool LoadClusterAlbedoWorkspace(const char* folder, const Hash128& hash);
    // The radiosity core, then the RGBX texture and the image; a failure of either of the
    // last two unloads the whole entry. On success the hash becomes pending.
    bool LoadSystemCore(const char* folder, const Hash128& hash);
    // The probe-set core, then the positions (whose failure unloads the entry).
    bool LoadProbeSet(const char* folder, const Hash128& hash);
    void UnloadSystem(const Hash128& hash);
    void UnloadProbeSet(const Hash128& hash);
    void CommitPendingLoads();
    void UnloadSystemsNotIn(const HashedSortedVector<Hash128>& wanted);
    void UnloadProbeSetsNotIn(const HashedSortedVector<Hash128>& wanted);
    RadiosityData* FindRadiosityData(const Hash128& hash);
    ProbeSetData* FindProbeSetData(const Hash128& hash);

    const HashedSortedVector<Hash128>& GetLoadedSystems() const { return m_LoadedSystems; }
    const HashedSortedVector<Hash128>& GetPendingSystems() const { return m_PendingSystems; }
    const HashedSortedVector<Hash128>& GetLoadedProbeSets() const { return m_LoadedProbeSets; }
    const HashedSortedVector<Hash128>& GetPendingProbeSets() const { return m_PendingProbeSets; }
    size_t GetSystemEntryCount() const { return m_Systems.size(); }
    size_t GetProbeSetEntryCount() const { return m_ProbeSets.size(); }

private:
    HashedSortedVector<Hash128> m_LoadedSystems;
    HashedSortedVector<Hash128> m_PendingSystems;
    std::map<Hash128, RadiosityData, Hash128WordLess> m_Systems;
    HashedSortedVector<Hash128> m_LoadedProbeSets;
    HashedSortedVector<Hash128> m_PendingProbeSets;
    std::map<Hash128, ProbeSetData, Hash128WordLess> m_ProbeSets;
};
