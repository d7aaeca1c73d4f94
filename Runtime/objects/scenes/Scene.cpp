#include "Runtime/objects/scenes/Scene.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/utility/PathUtility.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"

Scene::Scene(int32_t handle, const char* path, const char* sharedAssetsPath, const SceneLoadToken& token,
             int32_t buildIndex)
    : m_Handle(handle), m_Path(path != nullptr ? path : ""),
      m_Name(PathRemoveExtension(PathLastComponent(m_Path)).c_str()),
      m_SharedAssetsPath(sharedAssetsPath != nullptr ? sharedAssetsPath : ""), m_BuildIndex(buildIndex),
      m_State(kSceneUnloaded), m_LevelManagers{0, 0, 0, 0}, m_Roots{&m_Roots, &m_Roots, nullptr}, m_Token(token)
{
}

Scene::~Scene()
{
    DetachAllRoots();
}

void Scene::AddRoot(Transform& transform)
{
    TransformListNode& node = transform.sceneRootNode;
    if (node.next != nullptr)
        return;
    node.prev = m_Roots.prev;
    node.next = &m_Roots;
    m_Roots.prev->next = &node;
    m_Roots.prev = &node;
    transform.scene = this;
}

void Scene::RemoveRoot(Transform& transform)
{
    TransformListNode& node = transform.sceneRootNode;
    if (node.next == nullptr)
        return;
    node.prev->next = node.next;
    node.next->prev = node.prev;
    node.next = nullptr;
    node.prev = nullptr;
    transform.scene = nullptr;
}

void Scene::DetachAllRoots()
{
    while (HasRoots())
        RemoveRoot(*m_Roots.next->owner);
}

void Scene::DestroyAllRoots()
{
    while (HasRoots()) {
        Transform* root = m_Roots.next->owner;
        DestroyObjectImmediate(root->GetGameObjectPtr());
        // A refused destruction leaves the root listed; unlinked, it cannot stop the loop.
        if (HasRoots() && m_Roots.next->owner == root)
            RemoveRoot(*root);
    }
}

void Scene::TakeRootsOf(Scene& source)
{
    while (source.HasRoots()) {
        Transform& root = *source.m_Roots.next->owner;
        RemoveRoot(root);
        AddRoot(root);
    }
}

Transform* Scene::GetNextRoot(const Transform& transform) const
{
    const TransformListNode* next = transform.sceneRootNode.next;
    return next != nullptr && next != &m_Roots ? next->owner : nullptr;
}

size_t Scene::GetRootCount() const
{
    size_t count = 0;
    for (const TransformListNode* node = m_Roots.next; node != &m_Roots; node = node->next)
        ++count;
    return count;
}

void Scene::FindLevelManagers(const AwakeAfterLoadQueue& queue)
{
    const ManagerContext& context = GetManagerContext();
    const dynamic_array<AwakeAfterLoadQueue::Item>& managers = queue.GetBucket(0);
    for (int i = 0; i < kLevelManagerCount; ++i) {
        m_LevelManagers[i] = 0;
        const int32_t classID = context.m_ManagerClassIDs[ManagerContext::kSceneSettings + i];
        if (classID == -1)
            continue;
        for (const AwakeAfterLoadQueue::Item& item : managers) {
            if (item.object == nullptr || !IsDerivedFrom(item.object, classID))
                continue;
            if (m_LevelManagers[i] != 0) {
                ErrorFormat("Multiple managers are loaded of type: %s", ClassIDToString(classID));
                continue;
            }
            m_LevelManagers[i] = item.instanceID;
        }
    }
    for (int i = 0; i < kLevelManagerCount; ++i) {
        const int32_t classID = context.m_ManagerClassIDs[ManagerContext::kSceneSettings + i];
        if (classID == -1 || m_LevelManagers[i] != 0)
            continue;
        // A class without code gives no object: the slot stays empty.
        Object* manager = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeAfterLoad(0);
        manager->SetName(ClassIDToString(classID));
        m_LevelManagers[i] = manager->GetInstanceID();
    }
}

void Scene::InstallLevelManagers()
{
    for (int i = 0; i < kLevelManagerCount; ++i) {
        if (Object* manager = GetLevelManager(i))
            SetManagerInContext(ManagerContext::kSceneSettings + i, manager);
    }
}

void Scene::DestroyLevelManagers()
{
    for (int i = 0; i < kLevelManagerCount; ++i) {
        DestroyObjectImmediate(Object::IDToPointer(m_LevelManagers[i]));
        m_LevelManagers[i] = 0;
    }
}

Object* Scene::GetLevelManager(int index) const
{
    if (index < 0 || index >= kLevelManagerCount)
        return nullptr;
    return Object::IDToPointer(m_LevelManagers[index]);
}
