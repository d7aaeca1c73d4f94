// The manager context: a fixed table of 27 slots through which the engine reaches "the"
// manager of each kind. Slots 0-22 hold global managers, 23-26 per-scene managers. Each
// slot also records the class id of its manager's class, -1 when that class is not
// registered in this program (its slot then stays empty).
#pragma once

#include <cstdint>

class Object;
class GameManager;

struct ManagerContext
{
    enum
    {
        kPlayerSettings = 0,
        kInputManager = 1,
        kTagManager = 2,
        kAudioManager = 3,
        kScriptMapper = 4,
        kScriptAssemblyManager = 5,
        kGraphicsSettings = 6,
        kTimeManager = 7,
        kDelayedCallManager = 8,
        kPhysicsManager = 9,
        kBuildSettings = 10,
        kQualitySettings = 11,
        kResourceManager = 12,
        kNetworkManager = 13,
        kMasterServerInterface = 14,
        kNavMeshAreas = 15,
        kPhysics2DSettings = 16,
        kVorlaAdsSettings = 17,
        kClusterInputManager = 18,
        kRuntimeInitializeOnLoadManager = 19,
        kCloudWebServicesManager = 20,
        kVorlaAnalyticsManager = 21,
        kVorlaConnectSettings = 22,
        kGlobalManagerCount = 23,
        kSceneSettings = 23,
        kRenderSettings = 24,
        kLightmapSettings = 25,
        kNavMeshSettings = 26,
        kManagerCount = 27,
    };

    Object* m_Managers[kManagerCount];
    int32_t m_ManagerClassIDs[kManagerCount];
};

// The class name of a slot's manager ("" for an index out of range).
const char* GetManagerContextClassName(int index);

// Sets every class id from the slot's class name. Runs once the type registry is built.
void InitializeManagerContext();

ManagerContext& GetManagerContext();
// Reads of one slot: null when the slot is empty or the index is out of range.
Object* GetManagerFromContext(int index);
Object* GetManagerPtrFromContext(int index);
GameManager* GetGameManagerFromContext(int index);
bool HasManagerInContext(int index);
// An index out of range is reported and ignored.
void SetManagerInContext(int index, Object* manager);
