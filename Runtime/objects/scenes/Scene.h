// One scene of the running player: its file, its state, its root transforms (in the order
// they joined) and its four per-scene managers (manager-context slots 23 to 26).
#pragma once

#include <cstdint>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/transform/Transform.h"

class AwakeAfterLoadQueue;
class Object;

enum SceneState : int32_t
{
    kSceneUnloaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
};

// Stored with a scene for its loader; every caller in the player passes zeros.
struct SceneLoadToken
{
    uint8_t bytes[16];
};

class Scene
{
public:
    static const int kLevelManagerCount = 4;

    Scene(int32_t handle, const char* path, const char* sharedAssetsPath, const SceneLoadToken& token,
          int32_t buildIndex);
    // Unlinks the roots still listed.
    ~Scene();
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    int32_t GetHandle() const { return m_Handle; }
    const EngineString& GetPath() const { return m_Path; }
    const EngineString& GetName() const { return m_Name; }
    void SetName(const char* name) { m_Name = name != nullptr ? name : ""; }
    const EngineString& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    SceneState GetState() const { return m_State; }
    void SetState(SceneState state) { m_State = state; }
    const SceneLoadToken& GetLoadToken() const { return m_Token; }

    // Roots: a transform already in a root list stays where it is; otherwise it is added
    // after the other roots and its scene is set. RemoveRoot unlinks a listed transform
    // and clears its scene.
    void AddRoot(Transform& transform);
    static void RemoveRoot(Transform& transform);
    // Every root leaves the list and forgets its scene; the objects stay.
    void DetachAllRoots();
    // Destroys the earliest root's GameObject until none is left; a root whose
    // destruction is refused is unlinked instead.
    void DestroyAllRoots();
    // Appends the roots of source after this scene's roots, in order.
    void TakeRootsOf(Scene& source);
    bool HasRoots() const { return m_Roots.next != &m_Roots; }
    Transform* GetFirstRoot() const { return HasRoots() ? m_Roots.next->owner : nullptr; }
    // The root after transform in this scene's list; null at the end.
    Transform* GetNextRoot(const Transform& transform) const;
    size_t GetRootCount() const;

    // Level managers. FindLevelManagers takes the scene's managers from the managers'
    // bucket of the queue (a second one of a kind is reported and ignored) and creates
    // each missing one whose class has code.
    void FindLevelManagers(const AwakeAfterLoadQueue& queue);
    // Puts each manager that resolves into its manager-context slot.
    void InstallLevelManagers();
    void DestroyLevelManagers();
    // Index 0 to 3 (slots 23 to 26); null when none or out of range.
    Object* GetLevelManager(int index) const;

private:
    int32_t m_Handle;
    EngineString m_Path;
    EngineString m_Name;
    EngineString m_SharedAssetsPath;
    int32_t m_BuildIndex;
    SceneState m_State;
    int32_t m_LevelManagers[kLevelManagerCount];
    // Circular list head; owner is null.
    TransformListNode m_Roots;
    SceneLoadToken m_Token;
};
