// The class registry, the engine class table, managed wrappers and script invocation, over
// the engine API's classes and a few game-style script classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/invoke/TarnicAppDomain.h"
#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingClassLookup.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/ScriptingThreadGuard.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace ScriptTests {

class Ship : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Ship, VorlaEngine::ScriptBehaviour)
    void Boom() { tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "boom"); }
    bool Ready() { tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "not ready"); }
    int32_t Count() { return 7; }
    void Take(int32_t value) { m_Taken = value; }
    void Empty() {}

    int32_t m_Taken;
};

// Counts the unhandled-exception reports of the domain.
class Reports : public System::Object
{
    TARNIC_CLASS(Reports, System::Object)
    void Invoke(Ref<System::Object>, Ref<System::UnhandledExceptionEventArgs>) { ++m_Count; }
    int32_t m_Count;
};

class Outer : public System::Object
{
    TARNIC_CLASS(Outer, System::Object)
};

class Inner : public System::Object
{
    TARNIC_CLASS(Inner, System::Object)
};

} // namespace ScriptTests

TARNIC_DEFINE_CLASS(ScriptTests::Ship, "ScriptTests", "Ship", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ScriptTests::Ship, m_Taken);
    TARNIC_METHOD(b, ScriptTests::Ship, Boom);
    TARNIC_METHOD(b, ScriptTests::Ship, Ready);
    TARNIC_METHOD(b, ScriptTests::Ship, Count);
    TARNIC_METHOD(b, ScriptTests::Ship, Take);
    TARNIC_METHOD(b, ScriptTests::Ship, Empty);
})
TARNIC_DEFINE_CLASS(ScriptTests::Reports, "ScriptTests", "Reports", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ScriptTests::Reports, m_Count);
    TARNIC_METHOD(b, ScriptTests::Reports, Invoke);
})
TARNIC_DEFINE_CLASS(ScriptTests::Outer, "ScriptTests", "Outer", TarnicNoMembers)
TARNIC_DEFINE_CLASS(ScriptTests::Inner, "", "Inner",
                    [](TarnicClassBuilder& b) { b.DeclaringClass(&ScriptTests::Outer::StaticClass); })

namespace {

ScriptingManager& Manager()
{
    return *GetScriptingManager();
}

GameObject& MakeGameObject(const char* name, GameObject* parent = nullptr)
{
    GameObject* object = CreateGameObjectWithTransform(name);
    if (parent != nullptr)
        object->GetTransform()->SetParent(parent->GetTransform(), false);
    return *object;
}

template <class T> T& Add(GameObject& gameObject)
{
    EngineString error;
    return *static_cast<T*>(AddComponent(gameObject, T::kClassID, nullptr, &error));
}

TEST(ScriptingRegistry, MapsClassIDsBothWaysWithPseudoClassesAndNearestBases)
{
    EXPECT_TRUE(StartupMessages().empty()) << StartupMessages().front();
    const CommonScriptingClasses& common = Manager().GetCommonClasses();
    ASSERT_NE(common.boolean, nullptr);
    EXPECT_EQ(Manager().ClassIDForManagedClass(common.boolean), 100001);
    EXPECT_EQ(Manager().ClassIDForManagedClass(common.int32), 100000);
    EXPECT_EQ(Manager().ClassIDForManagedClass(common.single), 100002);
    EXPECT_EQ(Manager().ClassIDForManagedClass(VorlaEngine::Collision::StaticClass()), 100004);
    EXPECT_EQ(Manager().ClassIDForManagedClass(VorlaEngine::Collision2D::StaticClass()), 100007);
    EXPECT_EQ(Manager().ClassIDForManagedClass(ScriptTests::Ship::StaticClass()), -1);
    EXPECT_EQ(Manager().ClassIDForManagedClass(nullptr), -1);

    // Canvas maps to its own managed class both ways.
    EXPECT_EQ(Manager().ManagedClassForClassID(223), FindEngineClassByName("Canvas"));
    EXPECT_EQ(Manager().ClassIDForManagedClass(FindEngineClassByName("Canvas")), 223);
    EXPECT_EQ(Manager().ClassIDForManagedClass(VorlaEngine::Behaviour::StaticClass()), 8);
    EXPECT_EQ(Manager().ManagedClassForClassID(20), FindEngineClassByName("Camera"));
    EXPECT_EQ(Manager().ClassIDForManagedClass(FindEngineClassByName("Camera")), 20);
    EXPECT_EQ(Manager().ManagedClassForClassID(1), VorlaEngine::GameObject::StaticClass());
    EXPECT_EQ(Manager().ManagedClassForClassID(4), VorlaEngine::Transform::StaticClass());
    EXPECT_EQ(Manager().ManagedClassForClassID(-1), nullptr);
    EXPECT_EQ(Manager().ManagedClassForClassID(1 << 20), nullptr);
}

TEST(ScriptingRegistry, FindsNestedClassesAndLogsMissingRequiredOnes)
{
    LogCapture capture;
    EXPECT_EQ(FindManagedClassByName("Game.dll", "ScriptTests", "Outer/Inner"), ScriptTests::Inner::StaticClass());
    EXPECT_EQ(FindManagedClassByName("Game.dll", "ScriptTests", "Outer/Missing"), nullptr);
    EXPECT_EQ(FindManagedClassByName("Game.dll", "ScriptTests", "Outer/Inner/Deeper"), nullptr);
    // A nested class is not found by namespace and name.
    EXPECT_EQ(FindManagedClassByName("Game.dll", "", "Inner"), nullptr);
    EXPECT_TRUE(capture.messages.empty());

    EXPECT_EQ(RequireManagedClassByName("Game.dll", "ScriptTests", "Nowhere"), nullptr);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Unable to find type [Game.dll]ScriptTests.Nowhere");
    EXPECT_EQ(RequireManagedMethodByName("Game.dll", "ScriptTests", "Ship", "Fly"), nullptr);
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[1], "Unable to find method Fly in [Game.dll]ScriptTests.Ship");
}

TEST(ScriptingRegistry, RefillRenewsEveryEntryOfTheTable)
{
    EngineScriptingClasses& table = const_cast<EngineScriptingClasses&>(GetEngineScriptingClasses());
    const EngineScriptingClasses before = table;
    EXPECT_EQ(table.Class(table.object), VorlaEngine::Object::StaticClass());
    // Compiled: found.
    EXPECT_NE(table.cullingGroup_SendEvents, nullptr);
    EXPECT_NE(table.sendMouseEvents_DoSendMouseEvents, nullptr);
    EXPECT_NE(table.audioSettings_InvokeOnAudioConfigurationChanged, nullptr);
    EXPECT_NE(table.unhandledExceptionHandler_RegisterUECatcher, nullptr);
    const void** entries = reinterpret_cast<const void**>(&table);
    const size_t count = sizeof(table) / sizeof(void*);
    for (size_t i = 0; i < count; ++i)
        entries[i] = nullptr;
    LogCapture capture;
    TestScriptAssemblyManager().OnLoadCompleted();
    EXPECT_TRUE(capture.messages.empty()) << capture.messages.front();
    EXPECT_EQ(std::memcmp(&before, &table, sizeof(table)), 0);
}

TEST(ManagedWrappers, OneWrapperPerObjectEvenWhenThreadsRace)
{
    GameObject& gameObject = MakeGameObject("racer");
    ScriptingObjectPtr seen[2] = {};
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t) {
        threads.emplace_back([&, t] {
            ScriptingThreadGuard guard;
            ++ready;
            while (ready.load() < 2) {
            }
            seen[t] = GetManagedWrapper(&gameObject);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(GetManagedWrapper(&gameObject), seen[0]);
    EXPECT_EQ(ManagedObjectGetClass(seen[0]), VorlaEngine::GameObject::StaticClass());

    // The Canvas wrapper is of the managed Canvas.
    // Added by class id: the program may link the engine's own Canvas instead of the stand-in.
    EngineString error;
    Object* canvas = AddComponent(gameObject, TestCanvas::kClassID, nullptr, &error);
    ASSERT_NE(canvas, nullptr) << error.c_str();
    EXPECT_EQ(ManagedObjectGetClass(GetManagedWrapper(canvas)), FindEngineClassByName("Canvas"));
    EXPECT_EQ(GetManagedWrapper(nullptr), nullptr);

    const int32_t id = gameObject.GetInstanceID();
    EXPECT_EQ(ManagedObjectGetInstanceID(seen[0]), id);
    EXPECT_EQ(GetManagedWrapperForInstanceID(id), seen[0]);
    DestroyObjectImmediate(&gameObject, true);
    // The destroyed object's wrapper keeps its identity; its instance id is 0.
    EXPECT_EQ(ManagedObjectGetClass(seen[0]), VorlaEngine::GameObject::StaticClass());
    EXPECT_EQ(ManagedObjectGetInstanceID(seen[0]), 0);
    EXPECT_EQ(GetManagedWrapperForInstanceID(id), nullptr);
}

TEST(ManagedWrappers, FindAllObjectsOfTypeModes)
{
    GameObject& active = MakeGameObject("active");
    GameObject& inactive = MakeGameObject("inactive");
    GameObject& hidden = MakeGameObject("hidden");
    TestCamera& activeCamera = Add<TestCamera>(active);
    TestCamera& inactiveCamera = Add<TestCamera>(inactive);
    Add<TestCamera>(hidden);
    inactive.SetActive(false);
    hidden.SetHideFlags(4);

    auto found = [](ScriptingClassPtr klass, int mode) {
        std::vector<int32_t> ids;
        ScriptingArrayPtr array = FindAllObjectsOfType(ManagedClassGetSystemType(klass), mode);
        for (int32_t i = 0; i < ManagedArrayLength(array); ++i)
            ids.push_back(ManagedObjectGetInstanceID(ManagedArrayGetReference(array, i)));
        return ids;
    };
    // Collection order is by instance id.
    auto sorted = [](std::vector<int32_t> ids) {
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    ScriptingClassPtr gameObjectClass = VorlaEngine::GameObject::StaticClass();
    ScriptingClassPtr camera = FindEngineClassByName("Camera");
    const int32_t a = active.GetInstanceID(), i = inactive.GetInstanceID(), h = hidden.GetInstanceID();
    EXPECT_EQ(found(gameObjectClass, 1), std::vector<int32_t>({a}));
    EXPECT_EQ(found(gameObjectClass, 0), sorted({a, i}));
    EXPECT_EQ(found(gameObjectClass, 2), sorted({a, i, h}));
    EXPECT_EQ(found(camera, 1), std::vector<int32_t>({activeCamera.GetInstanceID()}));
    EXPECT_EQ(found(camera, 0), sorted({activeCamera.GetInstanceID(), inactiveCamera.GetInstanceID()}));
    // Asking for a base class finds the derived objects.
    EXPECT_EQ(found(VorlaEngine::Behaviour::StaticClass(), 1), std::vector<int32_t>({activeCamera.GetInstanceID()}));

    LogCapture capture;
    EXPECT_EQ(FindAllObjectsOfType(nullptr, 0), nullptr);
    EXPECT_EQ(FindAllObjectsOfType(ManagedClassGetSystemType(ScriptTests::Outer::StaticClass()), 0), nullptr);
    ASSERT_EQ(capture.messages.size(), 2u);
    EXPECT_EQ(capture.messages[0], "FindAllObjectsOfType: Invalid Type");
    EXPECT_EQ(capture.messages[1],
              "FindAllObjectsOfType: The type has to be derived from VorlaEngine.Object. Type is Outer.");
    for (GameObject* g : {&active, &inactive, &hidden})
        DestroyObjectImmediate(g, true);
}

TEST(ManagedWrappers, DestroyWithoutDelayDisablesBehavioursOfTheObjectAndItsChildrenAtOnce)
{
    GameObject& root = MakeGameObject("root");
    GameObject& child = MakeGameObject("child", &root);
    GameObject& grandChild = MakeGameObject("grandChild", &child);
    TestCamera& rootCamera = Add<TestCamera>(root);
    TestCamera& childCamera = Add<TestCamera>(child);
    TestCamera& grandChildCamera = Add<TestCamera>(grandChild);
    const int32_t rootID = root.GetInstanceID();

    for (TestCamera* camera : {&rootCamera, &childCamera, &grandChildCamera})
        camera->SetEnabled(true);
    DestroyObjectForScript(rootID, 0.0f);
    EXPECT_FALSE(rootCamera.GetEnabled());
    EXPECT_FALSE(childCamera.GetEnabled());
    EXPECT_TRUE(grandChildCamera.GetEnabled());
    EXPECT_EQ(Object::IDToPointer(rootID), &root);

    GetDelayedCallManager().Update(kDelayedCallPhaseUpdate);
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
}

TEST(ScriptingInvocation, ThrowingMethodIsCaughtStoredReportedOnceAndLoggedOnlyWhenAsked)
{
    GameObject& gameObject = MakeGameObject("thrower");
    const int32_t context = gameObject.GetInstanceID();
    ScriptingObjectPtr ship = ManagedObjectNew(ScriptTests::Ship::StaticClass());

    ScriptTests::Reports* reports = TarnicNew<ScriptTests::Reports>();
    Ref<System::AppDomain> domain = System::AppDomain::get_CurrentDomain();
    domain->add_UnhandledException(reports);
    for (bool logException : {true, false}) {
        reports->m_Count = 0;
        LogCapture capture;
        ScriptingInvocation invocation(ship, ScriptingInvocation::ForClassMethod(ManagedObjectGetClass(ship), "Boom"));
        invocation.m_ObjectInstanceIDContextForException = context;
        invocation.m_LogException = logException;
        ScriptingObjectPtr exception = nullptr;
        EXPECT_EQ(invocation.Call(&exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_EQ(invocation.m_Exception, exception);
        EXPECT_EQ(ManagedObjectGetClass(exception), System::InvalidOperationException::StaticClass());
        // Logged once by the invocation when it logs, and not at all when it does not: the
        // engine's catcher of unhandled exceptions, which the domain's report reaches, adds
        // no entry of its own either way.
        ASSERT_EQ(capture.messages.size(), logException ? 1u : 0u);
        // The stack-trace utility's text: the type's name and the message.
        if (logException) {
            EXPECT_EQ(capture.messages[0].rfind("InvalidOperationException: boom", 0), 0u) << capture.messages[0];
        }
        EXPECT_EQ(reports->m_Count, 1);
    }
    domain->remove_UnhandledException(reports);

    ScriptingInvocation ready(ship, ScriptingInvocation::ForClassMethod(ManagedObjectGetClass(ship), "Ready"));
    ready.m_LogException = false;
    ScriptingObjectPtr exception = nullptr;
    EXPECT_FALSE(ready.CallReturningBoolean(&exception));
    EXPECT_NE(exception, nullptr);
    ScriptingInvocation boom(ship, ScriptingInvocation::ForClassMethod(ManagedObjectGetClass(ship), "Boom"));
    boom.m_LogException = false;
    EXPECT_EQ(boom.CallReturningInt(&exception), 0);
    ScriptingInvocation count(ship, ScriptingInvocation::ForClassMethod(ManagedObjectGetClass(ship), "Count"));
    EXPECT_EQ(count.CallReturningInt(&exception), 7);
    EXPECT_EQ(exception, nullptr);
    DestroyObjectImmediate(&gameObject, true);
}

TEST(ScriptingInvocation, ValidateAndAdjustArgumentCounts)
{
    ScriptingObjectPtr ship = ManagedObjectNew(ScriptTests::Ship::StaticClass());
    ScriptingMethodPtr take = ScriptingInvocation::ForClassMethod(ManagedObjectGetClass(ship), "Take");
    ScriptingInvocation two(ship, take);
    two.m_Arguments.PushInt(41);
    two.m_Arguments.PushInt(99);
    EXPECT_FALSE(two.Validate());
    two.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(two.m_Arguments.GetCount(), 1);
    EXPECT_TRUE(two.Validate());
    two.CallIgnoringException();
    EXPECT_EQ(static_cast<ScriptTests::Ship*>(ship)->m_Taken, 41);

    ScriptingInvocation none(ship, take);
    none.AdjustArgumentsToMatchMethod();
    EXPECT_EQ(none.m_Arguments.GetCount(), 0);
    EXPECT_EQ(none.ValidateAndCall(), nullptr);
    EXPECT_EQ(ScriptingInvocation::ForNamedMethod("Game.dll", "ScriptTests", "Absent", "Take"), nullptr);
}

TEST(ScriptingInvocation, PushEnumTouchesOnlyItsSlot)
{
    ScriptingArgumentList list;
    list.PushInt(5);
    list.PushEnum(3);
    EXPECT_EQ(list.m_Types[1], ScriptingArgumentList::kEnum);
    EXPECT_EQ(list.m_Types[1], 7);
    int32_t value;
    std::memcpy(&value, &list.m_Values[1], sizeof(value));
    EXPECT_EQ(value, 3);
    EXPECT_EQ(list.m_Arguments[1], &list.m_Values[1]);
    EXPECT_EQ(list.m_Types[0], ScriptingArgumentList::kInt);
    std::memcpy(&value, &list.m_Values[0], sizeof(value));
    EXPECT_EQ(value, 5);
    EXPECT_EQ(list.m_Values[2], 0u);
    EXPECT_EQ(list.m_Arguments[2], nullptr);
    EXPECT_EQ(list.m_Types[2], 0);

    // An eleventh push is refused, logged.
    LogCapture capture;
    for (int i = list.GetCount(); i < 11; ++i)
        list.PushInt(i);
    EXPECT_EQ(list.GetCount(), 10);
    EXPECT_EQ(capture.messages.size(), 1u);
}

TEST(ScriptingInvocation, CallsAllocateNothingInTheMemoryManager)
{
    ScriptingObjectPtr ship = ManagedObjectNew(ScriptTests::Ship::StaticClass());
    ScriptingMethodPtr take = ScriptingInvocation::ForClassMethod(ManagedObjectGetClass(ship), "Take");
    auto allocations = [] {
        int64_t total = 0;
        MemoryManager& manager = GetMemoryManager();
        for (int i = 0; i < manager.GetAllocatorCount(); ++i)
            total += manager.GetAllocatorAt(i)->GetNumberOfAllocations();
        return total;
    };
    const int64_t before = allocations();
    for (int i = 0; i < 1000; ++i) {
        ScriptingInvocation invocation(ship, take);
        invocation.m_Arguments.PushInt(i);
        ScriptingObjectPtr exception = nullptr;
        invocation.Call(&exception);
    }
    EXPECT_EQ(allocations(), before);
    EXPECT_EQ(static_cast<ScriptTests::Ship*>(ship)->m_Taken, 999);
}

TEST(ScriptingThreads, AFifthWorkerRunsAttachedThroughCollections)
{
    std::mutex mutex;
    std::condition_variable changed;
    int holding = 0;
    bool release = false;
    std::vector<std::thread> holders;
    for (int i = 0; i < 4; ++i) {
        holders.emplace_back([&] {
            ScriptingThreadGuard guard;
            std::unique_lock<std::mutex> lock(mutex);
            ++holding;
            changed.notify_all();
            changed.wait(lock, [&] { return release; });
        });
    }
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return holding == 4; });
    }
    // The fifth collects only once the main thread and the holders are inside their
    // condition waits (it holds the mutex they gave up there). The thread sanitizer runs
    // a suspend signal that reaches a thread outside a blocking call later, from its own
    // interceptors, and may leave that thread with every signal blocked, so that a later
    // collection never sees it stop; in a wait the signal is handled as it comes.
    std::condition_variable handshake;
    bool mainWaiting = false;
    bool fifthDone = false;
    bool attached = false;
    int32_t survived = 0;
    std::thread fifth([&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            handshake.wait(lock, [&] { return mainWaiting; });
        }
        ScriptingThreadGuard guard;
        attached = tarnic_thread_is_attached();
        ScriptingObjectPtr ship = ManagedObjectNew(ScriptTests::Ship::StaticClass());
        static_cast<ScriptTests::Ship*>(ship)->m_Taken = 12345;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 1000; ++j)
                ManagedObjectNew(ScriptTests::Outer::StaticClass());
            tarnic_gc_collect();
        }
        survived = static_cast<ScriptTests::Ship*>(ship)->m_Taken;
        std::lock_guard<std::mutex> lock(mutex);
        fifthDone = true;
        handshake.notify_all();
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        mainWaiting = true;
        handshake.notify_all();
        handshake.wait(lock, [&] { return fifthDone; });
    }
    fifth.join();
    {
        std::lock_guard<std::mutex> lock(mutex);
        release = true;
    }
    changed.notify_all();
    for (std::thread& holder : holders)
        holder.join();
    EXPECT_TRUE(attached);
    EXPECT_EQ(survived, 12345);
}

} // namespace
