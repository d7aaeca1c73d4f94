#include "Runtime/objects/managers/ManagerContext.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/managers/GameManager.h"

namespace {

// Static storage: every slot starts null and every class id -1 until InitializeManagerContext.
constexpr ManagerContext MakeInitialContext()
{
    ManagerContext context = {};
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        context.m_ManagerClassIDs[i] = -1;
    return context;
}

constinit ManagerContext gManagerContext = MakeInitialContext();

const char* const kManagerClassNames[ManagerContext::kManagerCount] = {
    "PlayerSettings",
    "InputManager",
    "TagManager",
    "AudioManager",
    "ScriptMapper",
    "ScriptAssemblyManager",
    "GraphicsSettings",
    "TimeManager",
    "DelayedCallManager",
    "PhysicsManager",
    "BuildSettings",
    "QualitySettings",
    "ResourceManager",
    "NetworkManager",
    "MasterServerInterface",
    "NavMeshAreas",
    "Physics2DSettings",
    "VorlaAdsSettings",
    "ClusterInputManager",
    "RuntimeInitializeOnLoadManager",
    "CloudWebServicesManager",
    "VorlaAnalyticsManager",
    "VorlaConnectSettings",
    "SceneSettings",
    "RenderSettings",
    "LightmapSettings",
    "NavMeshSettings",
};

bool IsValidIndex(int index)
{
    return index >= 0 && index < ManagerContext::kManagerCount;
}

} // namespace

const char* GetManagerContextClassName(int index)
{
    return IsValidIndex(index) ? kManagerClassNames[index] : "";
}

void InitializeManagerContext()
{
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        gManagerContext.m_ManagerClassIDs[i] = -1;
    for (int i = 0; i < ManagerContext::kManagerCount; ++i)
        gManagerContext.m_ManagerClassIDs[i] = StringToClassID(kManagerClassNames[i]);
}

ManagerContext& GetManagerContext()
{
    return gManagerContext;
}

Object* GetManagerFromContext(int index)
{
    return IsValidIndex(index) ? gManagerContext.m_Managers[index] : nullptr;
}

Object* GetManagerPtrFromContext(int index)
{
    return GetManagerFromContext(index);
}

GameManager* GetGameManagerFromContext(int index)
{
    return static_cast<GameManager*>(GetManagerFromContext(index));
}

bool HasManagerInContext(int index)
{
    return GetManagerFromContext(index) != nullptr;
}

void SetManagerInContext(int index, Object* manager)
{
    if (!IsValidIndex(index)) {
        ErrorFormat("Manager context index %d is out of range", index);
        return;
    }
    gManagerContext.m_Managers[index] = manager;
}
