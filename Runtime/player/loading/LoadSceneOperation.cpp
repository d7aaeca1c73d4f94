#include "Runtime/player/loading/LoadSceneOperation.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/loading/AwakeAfterLoadQueue.h"

namespace {
constexpr int kAwakeFromLoad = 3;
} // namespace

LoadSceneOperation::LoadSceneOperation(Scene* scene, const char* dataPath, int32_t loadMode, bool mustCompleteNextFrame)
    : m_Scene(scene), m_DataPath(dataPath != nullptr ? dataPath : ""), m_LoadMode(loadMode),
      m_MustCompleteNextFrame(mustCompleteNextFrame), m_Integrated(false), m_InstanceIDs(kMemLabelSerialization)
{
}

LoadSceneOperation::~LoadSceneOperation() {}

void LoadSceneOperation::Perform()
{
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager == nullptr) {
        ErrorFormat("Scene '%s' cannot be loaded without a persistent manager.", m_DataPath.c_str());
        return;
    }
    const char* path = m_DataPath.c_str();
    // One step for the other loading threads: the file's objects, its ids and the read.
    manager->Lock();
    dynamic_array<int64_t> localIDs(kMemLabelTempAlloc);
    dynamic_array<int32_t> classIDs(kMemLabelTempAlloc);
    manager->GetLocalIDsAndClassIDs(path, localIDs, classIDs);
    EngineString error = manager->GetLoadError(path);
    int result = 1;
    if (error.empty()) {
        m_InstanceIDs.resize(localIDs.size());
        result = manager->LoadWholeFile(path, localIDs.data(), m_InstanceIDs.data(), static_cast<int>(localIDs.size()),
                                        true, nullptr);
    }
    manager->Unlock();
    if (result != 0) {
        m_InstanceIDs.clear();
        // A missing file has no error text of its own.
        if (error.empty())
            ErrorFormat("Unknown error occurred while loading '%s'.", path);
        else
            ErrorString(error.c_str());
    }
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateMainThread(float timeBudgetMs)
{
    (void)timeBudgetMs;
    if (m_Integrated)
        return true;
    m_Integrated = true;
    PersistentManager* manager = GetPersistentManagerPtr();
    if (manager != nullptr && !m_InstanceIDs.empty()) {
        AwakeAfterLoadQueue queue(kMemLabelTempAlloc);
        manager->ExtractIntoAwakeQueue(m_InstanceIDs.data(), static_cast<int>(m_InstanceIDs.size()), queue);
        queue.RegisterObjectsInInstanceIDMap();
        queue.AwakeAfterLoadAll(kAwakeFromLoad);
    }
    if (ReplacesLevel()) {
        if (TimeManager* time = GetTimeManagerPtr())
            time->DidLoadLevel();
    }
    return true;
}

void LoadSceneOperation::IntegrationComplete()
{
    // Messages reported once per load may be reported again for the next scene.
    ClearReportedOnceMessages();
    SetProgress(1.0f);
}
