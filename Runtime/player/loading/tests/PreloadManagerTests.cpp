// The preload manager's queue: background parts on the preload thread one at a time in
// queue order, integration and completion on the main thread, and the load operations
// for object batches and scene files.
#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/memory/StackAllocator.h"
#include "Runtime/foundation/memory/TLSAllocator.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/player/loading/LoadOperation.h"
#include "Runtime/player/loading/LoadSceneOperation.h"
#include "Runtime/player/loading/PreloadManager.h"
#include "Runtime/player/loading/tests/LoadingTestSupport.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/loading/InstanceIDRemapper.h"

namespace {
// Everything the manager did to one operation, in order.
std::vector<std::string> g_Events;
// The operations' names by address: a clean-up may run from the operation's base
// destructor, where the operation is no longer read.
std::map<const void*, std::string> g_Names;

class RecordingOperation : public PreloadManagerOperation
{
public:
    explicit RecordingOperation(std::string name) : m_Name(std::move(name)) { g_Names[this] = m_Name; }
    ~RecordingOperation() override { g_Events.push_back(m_Name + " deleted"); }

    void Perform() override
    {
        char threadName[16] = {};
        pthread_getname_np(pthread_self(), threadName, sizeof(threadName));
        m_ThreadName = threadName;
        m_PerformedOnMainThread = CurrentThreadIsMainThread();
        auto* temp = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetTempAllocator());
        m_TempBlockSize = temp->GetCurrentAllocator() != nullptr ? temp->GetCurrentAllocator()->GetBlockSize() : 0;
        g_Events.push_back(m_Name + " perform");
    }
    bool IntegrateMainThread(float timeBudgetMs) override
    {
        EXPECT_GT(timeBudgetMs, 0.0f);
        g_Events.push_back(m_Name + " integrate");
        return m_IntegrateResult;
    }
    void IntegrationComplete() override { g_Events.push_back(m_Name + " complete"); }
    bool GetAllowSceneActivation() override { return m_AllowActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowActivation = allow; }

    std::string m_Name;
    std::string m_ThreadName;
    bool m_PerformedOnMainThread = true;
    size_t m_TempBlockSize = 0;
    bool m_IntegrateResult = true;
    bool m_AllowActivation = true;
};

void OnCompleted(Object*, void* userData)
{
    auto* operation = static_cast<RecordingOperation*>(userData);
    g_Events.push_back(operation->m_Name + (operation->IsDone() ? " callback (done)" : " callback (not done)"));
}

void OnCleanup(void* userData)
{
    g_Events.push_back(g_Names[userData] + " cleanup");
}

// Waits (without a time limit) until the preload thread has run the operation's part.
void WaitForBackground(PreloadManagerOperation& operation)
{
    while (operation.GetState() == kPreloadOperationQueued)
        ThreadYield();
}

class PreloadManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Events.clear();
        LoadProbe::s_AwakeOrder.clear();
        CreatePersistentManager();
    }
    void TearDown() override
    {
        EXPECT_EQ(0u, GetPreloadManager().GetQueueSize());
        DestroyPersistentManager();
    }
    LoadProbe* Probe(int32_t instanceID) { return static_cast<LoadProbe*>(Object::IDToPointer(instanceID)); }

    TempFolder folder;
};
} // namespace

TEST_F(PreloadManagerTest, AnOperationRunsInTheBackgroundThenIntegratesAndCompletesOnTheMainThread)
{
    // The callback runs only while its target lives.
    Object* target = CreateObjectByClassID(LoadProbe::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    RecordingOperation* operation = new RecordingOperation("a");
    EXPECT_EQ(1, operation->GetRefCount());
    EXPECT_EQ(kPreloadOperationQueued, operation->GetState());
    EXPECT_EQ(0, operation->GetPriority());
    EXPECT_EQ(0.0f, operation->GetProgress());
    EXPECT_FALSE(operation->IsDone());
    operation->GetCompletionCallback().Set(&OnCompleted, &OnCleanup, operation, target);
    operation->m_IntegrateResult = false;
    operation->m_AllowActivation = false;

    PreloadManager& manager = GetPreloadManager();
    manager.AddToQueue(operation);
    EXPECT_EQ(2, operation->GetRefCount());
    WaitForBackground(*operation);
    EXPECT_EQ(kPreloadOperationBackgroundDone, operation->GetState());
    EXPECT_EQ("VorlaPreload", operation->m_ThreadName);
    EXPECT_FALSE(operation->m_PerformedOnMainThread);
    EXPECT_EQ(PreloadManager::kPreloadTempMemorySize, operation->m_TempBlockSize);

    // Not integrated yet, then integrated but held back: it stays queued and is asked again.
    manager.UpdatePreloading();
    operation->m_IntegrateResult = true;
    manager.UpdatePreloading();
    EXPECT_EQ(1u, manager.GetQueueSize());
    EXPECT_FALSE(operation->IsDone());
    operation->SetAllowSceneActivation(true);
    manager.UpdatePreloading();
    EXPECT_EQ(0u, manager.GetQueueSize());
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1, operation->GetRefCount());
    const std::vector<std::string> expected = {"a perform",  "a integrate",       "a integrate", "a integrate",
                                               "a complete", "a callback (done)", "a cleanup"};
    EXPECT_EQ(expected, g_Events);
    manager.UpdatePreloading(); // an empty queue
    operation->Release();
    EXPECT_EQ("a deleted", g_Events.back());
    DestroySingleObject(target);
}

TEST_F(PreloadManagerTest, OperationsRunOneAtATimeInQueueOrderAndWaitingCompletesThemAll)
{
    PreloadManager& manager = GetPreloadManager();
    std::vector<RecordingOperation*> operations;
    for (const char* name : {"a", "b", "c"}) {
        operations.push_back(new RecordingOperation(name));
        manager.AddToQueue(operations.back());
    }
    // Held back activation does not block a synchronous wait.
    operations[1]->m_AllowActivation = false;
    WaitForBackground(*operations[0]);
    // The next background part waits until the one before it has left the queue.
    EXPECT_EQ(kPreloadOperationQueued, operations[1]->GetState());

    manager.WaitForAllOperations();
    EXPECT_EQ(0u, manager.GetQueueSize());
    const std::vector<std::string> expected = {"a perform",  "a integrate", "a complete",  "b perform", "b integrate",
                                               "b complete", "c perform",   "c integrate", "c complete"};
    EXPECT_EQ(expected, g_Events);
    for (RecordingOperation* operation : operations) {
        EXPECT_TRUE(operation->IsDone());
        EXPECT_EQ(1, operation->GetRefCount());
        operation->Release();
    }
}

TEST_F(PreloadManagerTest, AnOperationReleasedBeforeItCompletesStillCleansUpItsCallback)
{
    RecordingOperation* operation = new RecordingOperation("a");
    operation->GetCompletionCallback().Set(&OnCompleted, &OnCleanup, operation, nullptr);
    operation->Release();
    const std::vector<std::string> expected = {"a deleted", "a cleanup"};
    EXPECT_EQ(expected, g_Events);

    // A coroutine that took the callback over leaves nothing to run.
    g_Events.clear();
    operation = new RecordingOperation("b");
    operation->GetCompletionCallback().Set(&OnCompleted, &OnCleanup, operation, nullptr);
    operation->ClearCompletionCallback();
    EXPECT_FALSE(operation->GetCompletionCallback().IsSet());
    operation->Release();
    EXPECT_EQ(std::vector<std::string>{"b deleted"}, g_Events);
}

TEST_F(PreloadManagerTest, ALoadOperationReadsInTheBackgroundAndWakesWhatItPulledIn)
{
    const std::string path = folder / "objects.assets";
    // Object 1 refers to object 3, which is not asked for.
    WriteProbeFile(path, {1, 2, 3}, {2, -1, -1});
    PersistentManager& persistent = GetPersistentManager();
    int32_t ids[3];
    for (int i = 0; i < 3; ++i)
        ids[i] = persistent.PathAndLocalIDToInstanceID(path.c_str(), i + 1);

    LoadOperation* operation = new LoadOperation(ids, 2);
    GetPreloadManager().AddToQueue(operation);
    WaitForBackground(*operation);
    // Read, but not found by id before the main thread integrates.
    EXPECT_EQ(nullptr, Probe(ids[0]));
    EXPECT_EQ(0.9f, operation->GetProgress());
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());
    operation->Release();

    for (int i = 0; i < 3; ++i) {
        LoadProbe* probe = Probe(ids[i]);
        ASSERT_NE(nullptr, probe) << i;
        EXPECT_EQ(100 + i, probe->m_Value);
        EXPECT_FALSE(probe->m_PreparedOnMainThread);
        EXPECT_TRUE(probe->m_AwokeOnMainThread);
        EXPECT_EQ(3, probe->m_AwakeMode);
        EXPECT_TRUE(probe->IsPersistent());
    }
    EXPECT_EQ(ids[2], Probe(ids[0])->m_Other.instanceID);
    EXPECT_EQ((std::vector<int32_t>{ids[0], ids[1], ids[2]}), LoadProbe::s_AwakeOrder);
    EXPECT_EQ(0u, persistent.GetIntegrationQueueSize());
    for (int32_t id : ids)
        DestroySingleObject(Probe(id));
}

TEST_F(PreloadManagerTest, ASceneFileLoadsUnderOneReservedRangeAndWakesOnTheMainThread)
{
    const std::string path = folder / "level0";
    const std::vector<int64_t> localIDs = {1, 2, 5};
    WriteProbeFile(path, localIDs, {1, 2, 0});
    // An id handed out before the scene: the range starts after it.
    const int32_t before = GetPersistentManager().PathAndLocalIDToInstanceID("elsewhere", 1);

    LoadSceneOperation* operation = new LoadSceneOperation(nullptr, path.c_str(), kSceneLoadSingle, true);
    EXPECT_TRUE(operation->ReplacesLevel());
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(1.0f, operation->GetProgress());

    const dynamic_array<int32_t>& ids = operation->GetInstanceIDs();
    ASSERT_EQ(3u, ids.size());
    const int32_t first = before + 2;
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(first + 2 * localIDs[i], ids[i]);
        LoadProbe* probe = Probe(ids[i]);
        ASSERT_NE(nullptr, probe) << i;
        EXPECT_EQ(100 + static_cast<int32_t>(i), probe->m_Value);
        EXPECT_FALSE(probe->IsPersistent());
        EXPECT_FALSE(probe->m_PreparedOnMainThread);
        EXPECT_TRUE(probe->m_AwokeOnMainThread);
        EXPECT_EQ(ids[(i + 1) % 3], probe->m_Other.instanceID);
    }
    EXPECT_EQ((std::vector<int32_t>{ids[0], ids[1], ids[2]}), LoadProbe::s_AwakeOrder);
    // The range is gone once the file is loaded: later ids do not collide with the scene's.
    EXPECT_GT(GetPersistentManager().PathAndLocalIDToInstanceID("elsewhere", 2), ids[2]);
    for (int32_t id : ids)
        DestroySingleObject(Probe(id));
    operation->Release(); // last: ids lives in the operation
}

TEST_F(PreloadManagerTest, AMissingSceneFileIsReportedAndTheOperationStillCompletes)
{
    LogCapture log(LogCapture::kConsoleSilenced);
    const std::string path = folder / "missing";
    LoadSceneOperation* operation = new LoadSceneOperation(nullptr, path.c_str(), kSceneLoadAdditive, false);
    EXPECT_FALSE(operation->ReplacesLevel());
    GetPreloadManager().AddToQueue(operation);
    GetPreloadManager().WaitForAllOperations();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_TRUE(operation->GetInstanceIDs().empty());
    const std::vector<LogCapture::Report> reports = log.Take();
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ("Unknown error occurred while loading '" + path + "'.", reports[0].message);
    EXPECT_EQ(0u, GetPersistentManager().GetIntegrationQueueSize());
    operation->Release();
}

TEST_F(PreloadManagerTest, ASceneThatMustCompleteNextFrameIsWaitedForAndIntegratedInOneUpdate)
{
    const std::string path = folder / "level0";
    WriteProbeFile(path, {1, 2}, {-1, -1});
    LoadSceneOperation* operation = new LoadSceneOperation(nullptr, path.c_str(), kSceneLoadSingle, true);
    GetPreloadManager().AddToQueue(operation);
    // At once, whatever the preload thread has done so far: the one update finishes it.
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(0u, GetPreloadManager().GetQueueSize());
    const dynamic_array<int32_t>& ids = operation->GetInstanceIDs();
    ASSERT_EQ(2u, ids.size());
    for (int32_t id : ids) {
        LoadProbe* probe = Probe(id);
        ASSERT_NE(nullptr, probe);
        EXPECT_TRUE(probe->m_AwokeOnMainThread);
        DestroySingleObject(probe);
    }
    operation->Release();
}

// Operations queued before such a scene are finished with it, in order.
TEST_F(PreloadManagerTest, ASceneThatMustCompleteNextFrameFinishesTheOperationsAheadOfItFirst)
{
    const std::string path = folder / "level0";
    WriteProbeFile(path, {1}, {-1});
    auto* ahead = new RecordingOperation("ahead");
    GetPreloadManager().AddToQueue(ahead);
    auto* scene = new LoadSceneOperation(nullptr, path.c_str(), kSceneLoadAdditive, true);
    GetPreloadManager().AddToQueue(scene);
    GetPreloadManager().UpdatePreloading();
    EXPECT_TRUE(scene->IsDone()) << "whatever the preload thread had done so far";
    EXPECT_EQ(0u, GetPreloadManager().GetQueueSize());
    EXPECT_EQ((std::vector<std::string>{"ahead perform", "ahead integrate", "ahead complete"}), g_Events);
    ahead->Release();
    for (int32_t id : scene->GetInstanceIDs())
        if (LoadProbe* probe = Probe(id))
            DestroySingleObject(probe);
    scene->Release();
}
