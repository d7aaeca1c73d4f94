// Playables with managed objects: their callbacks found per class and called from the native
// operations (exceptions caught), graphs holding them prepared on the main thread, handles
// written into managed objects and the script-facing argument checks.
#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/animation/director/DirectorFrameData.h"
#include "Runtime/animation/director/DirectorManager.h"
#include "Runtime/animation/director/Playable.h"
#include "Runtime/animation/director/PlayableGraph.h"
#include "Runtime/animation/director/PlayableScripting.h"
#include "Runtime/animation/director/scripting/tests/ScriptTestPlayer.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/threads/CurrentThread.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/director/FrameData.h"

namespace DirectorScripts {

using VorlaEngine::Experimental::Director::FrameData;
using VorlaEngine::Experimental::Director::PlayState;

struct Calls
{
    static inline int prepares = 0;
    static inline int preparesOffMainThread = 0;
    static inline int processes = 0;
    static inline int lastUpdateId = -1;
    static inline double lastTime = -1.0;
    static inline float lastSetTime = -1.0f;
    static inline int lastState = -1;
    static inline int destroys = 0;
    static inline bool playerDataSeen = false;
};

class Full : public System::Object
{
    TARNIC_CLASS(Full, System::Object)

public:
    void PrepareFrame(FrameData& data)
    {
        ++Calls::prepares;
        if (!CurrentThreadIsMainThread())
            ++Calls::preparesOffMainThread;
        Calls::lastUpdateId = data.m_UpdateId;
        Calls::lastTime = data.m_Time;
    }
    void ProcessFrame(FrameData&, Ref<System::Object> playerData)
    {
        ++Calls::processes;
        Calls::playerDataSeen = playerData.Get() != nullptr;
    }
    void OnSetTime(float time) { Calls::lastSetTime = time; }
    void OnSetPlayState(PlayState state) { Calls::lastState = static_cast<int>(state); }
    void OnDestroy() { ++Calls::destroys; }
};

class OnlyDestroy : public System::Object
{
    TARNIC_CLASS(OnlyDestroy, System::Object)

public:
    void OnDestroy() { ++Calls::destroys; }
};

class Throwing : public System::Object
{
    TARNIC_CLASS(Throwing, System::Object)

public:
    void OnSetTime(float) { tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "no time"); }
};

class Plain : public System::Object
{
    TARNIC_CLASS(Plain, System::Object)
};

// Receives its handle through "SetHandle".
class Handled : public System::Object
{
    TARNIC_CLASS(Handled, System::Object)

public:
    void SetHandle(int32_t version, void* record)
    {
        m_Version = version;
        m_Record = record;
    }
    int32_t m_Version;
    void* m_Record;
};

} // namespace DirectorScripts

using namespace DirectorScripts;

TARNIC_DEFINE_CLASS(DirectorScripts::Full, "DirectorScripts", "Full", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Full, PrepareFrame);
    TARNIC_METHOD(b, Full, ProcessFrame);
    TARNIC_METHOD(b, Full, OnSetTime);
    TARNIC_METHOD(b, Full, OnSetPlayState);
    TARNIC_METHOD(b, Full, OnDestroy);
})
TARNIC_DEFINE_CLASS(DirectorScripts::OnlyDestroy, "DirectorScripts", "OnlyDestroy",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, OnlyDestroy, OnDestroy); })
TARNIC_DEFINE_CLASS(DirectorScripts::Throwing, "DirectorScripts", "Throwing",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Throwing, OnSetTime); })
TARNIC_DEFINE_CLASS(DirectorScripts::Plain, "DirectorScripts", "Plain", TarnicNoMembers)
TARNIC_DEFINE_CLASS(DirectorScripts::Handled, "DirectorScripts", "Handled",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, Handled, SetHandle); })

VORLA_IMPLEMENT_OBJECT_CLASS(ScriptTestPlayer)

void RegisterScriptTestPlayer()
{
    RegisterClassID(ScriptTestPlayer::kClassID, &ScriptTestPlayer::RegisterTypeOnce, nullptr, nullptr, nullptr);
}

namespace {

ScriptingClassPtr ClassNamed(const char* name)
{
    return ManagedClassFromNamespaceAndName("DirectorScripts", name);
}

Playable* NewScripted(const char* className)
{
    return VorlaNew<Playable>(kMemLabelDirector, ClassNamed(className), nullptr, 0);
}

template <class F> std::string Thrown(F code)
{
    try {
        code();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get()).c_str();
    }
    return "<none>";
}

} // namespace

TEST(ScriptedPlayable, CallbacksAreFoundOncePerClassAndCalledFromTheNativeOperations)
{
    DirectorManager* manager = GetDirectorManager();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(ClassNamed("Full"), nullptr);
    const size_t tableBefore = manager->GetCallbackTableSize();
    Playable* full = NewScripted("Full");
    Playable* twin = NewScripted("Full");
    Playable* onlyDestroy = NewScripted("OnlyDestroy");
    Playable* plain = NewScripted("Plain");
    EXPECT_GE(full->GetCallbackIndex(), 1);
    EXPECT_EQ(twin->GetCallbackIndex(), full->GetCallbackIndex()); // one record per class
    EXPECT_GE(onlyDestroy->GetCallbackIndex(), 1);
    EXPECT_EQ(plain->GetCallbackIndex(), -1);
    EXPECT_EQ(manager->GetCallbackTableSize(), tableBefore + 2);
    EXPECT_FALSE(full->IsNative());
    EXPECT_FALSE(plain->IsNative());
    EXPECT_TRUE(full->IsOfManagedClass(ClassNamed("Full")));
    EXPECT_FALSE(full->IsOfManagedClass(ClassNamed("Plain")));

    const PlayableCallbackRecord* record = manager->GetCallbackRecord(onlyDestroy->GetCallbackIndex());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->entries[kPlayableCallbackPrepareFrame].found, 0);
    EXPECT_EQ(record->entries[kPlayableCallbackOnDestroy].found, 1);

    // Time and play state reach the managed side and the inputs.
    ASSERT_TRUE(Playable::Connect(onlyDestroy, full, -1, -1));
    full->SetTime(2.5);
    EXPECT_EQ(Calls::lastSetTime, 2.5f);
    full->SetPlayState(kPlayStatePaused);
    EXPECT_EQ(Calls::lastState, 0);
    EXPECT_EQ(onlyDestroy->GetPlayState(), kPlayStatePaused);
    full->SetPlayState(kPlayStatePlaying);

    // The graph holding managed callbacks is prepared on the main thread; a class with
    // only "OnDestroy" never gets "PrepareFrame".
    DirectorFrameData frame;
    frame.frameCounter = 7;
    frame.time = 1.25;
    Calls::prepares = 0;
    bool allNative = true;
    RunPreparePass(frame, full, nullptr, 0, &allNative);
    EXPECT_FALSE(allNative);
    EXPECT_EQ(Calls::prepares, 1);
    EXPECT_EQ(Calls::lastUpdateId, 7);
    EXPECT_EQ(Calls::lastTime, 1.25);

    // A throwing callback is logged; the operation goes on to the inputs.
    Playable* throwing = NewScripted("Throwing");
    Playable* below = NewScripted("Full");
    ASSERT_TRUE(Playable::Connect(below, throwing, -1, -1));
    {
        LogCapture log;
        Calls::lastSetTime = 0.0f;
        throwing->SetTime(4.0);
        EXPECT_TRUE(log.Contains("no time"));
        EXPECT_EQ(Calls::lastSetTime, 4.0f);
    }

    Calls::destroys = 0;
    DestroyPlayable(full);
    DestroyPlayable(twin);
    DestroyPlayable(plain);
    DestroyPlayable(throwing);
    manager->RunPhase(2);
    EXPECT_EQ(Calls::destroys, 4); // full, twin, onlyDestroy and the Full below the thrower
}

TEST(ScriptedPlayable, AGraphWithAManagedPlayableIsPreparedOnTheMainThread)
{
    DirectorManager* manager = GetDirectorManager();
    Playable* root = VorlaNew<Playable>(kMemLabelDirector, nullptr, nullptr, 3);
    Playable* scripted = NewScripted("Full");
    ASSERT_TRUE(Playable::Connect(scripted, root, -1, -1));
    auto* player = static_cast<ScriptTestPlayer*>(
        CreateObjectByClassID(ScriptTestPlayer::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    player->Play(root, nullptr);
    EXPECT_EQ(player->GetGraph()->m_FrameData.allNative, 0);
    EXPECT_EQ(manager->GetPrepareList(2, false).size(), 1u);
    EXPECT_TRUE(manager->GetPrepareList(2, true).empty());
    Calls::prepares = 0;
    Calls::processes = 0;
    manager->RunPhase(2);
    EXPECT_EQ(Calls::prepares, 1);
    EXPECT_EQ(Calls::preparesOffMainThread, 0);
    EXPECT_EQ(Calls::processes, 1);
    DestroyObjectImmediate(player);
    manager->RunPhase(2);
    EXPECT_TRUE(manager->GetPrepareList(2, false).empty());

    PlayableGraph* graph = CreatePlayableGraph();
    // A player-less bind is refused; the graph stays without roots.
    {
        LogCapture log;
        PlayableGraphBind(*graph, root, nullptr, -1, nullptr);
        PlayableGraphBind(*graph, nullptr, nullptr, -1, nullptr);
        EXPECT_TRUE(log.Contains("The player you are trying to bind is null."));
        EXPECT_TRUE(log.Contains("The playable you are trying to bind is null."));
    }
    EXPECT_TRUE(graph->m_Roots.empty());
    DeletePlayableGraph(graph);
    DestroyPlayable(root);
    manager->RunPhase(2);
}

TEST(ScriptedPlayable, HandlesReachManagedObjectsAndArgumentsAreChecked)
{
    Playable* mixer = CreateGenericMixerPlayable();
    EXPECT_EQ(mixer->GetKind(), 3);
    EXPECT_TRUE(mixer->IsNative());
    Playable* handled = NewScripted("Handled");
    // The cast makes an object of the playable's own class only.
    EXPECT_EQ(PlayableCastToInternal(handled, ClassNamed("Plain")), nullptr);
    ScriptingObjectPtr cast = PlayableCastToInternal(handled, ClassNamed("Handled"));
    ASSERT_NE(cast, nullptr);
    const PlayableHandle handle = handled->GetHandle();
    EXPECT_EQ(static_cast<Handled*>(cast)->m_Version, handle.m_Version);
    EXPECT_EQ(static_cast<Handled*>(cast)->m_Record, handle.m_Record);

    PlayableHandle never;
    EXPECT_EQ(Thrown([&] { CheckPlayableArguments(never); }),
              "This playable is invalid. To create a valid playable, please use the Create method for your playable "
              "type");
    PlayableHandle nullRecord;
    nullRecord.m_Version = 10;
    EXPECT_EQ(Thrown([&] { CheckPlayableArguments(nullRecord); }),
              "This playable is null. Call IsValid() on playables to verify that they are valid before calling "
              "methods on them.");
    EXPECT_EQ(Thrown([&] { CheckPlayableArguments(handle); }), "<none>");
    EXPECT_TRUE(CheckPlayableArgument(nullRecord, true));
    EXPECT_EQ(Thrown([&] { CheckPlayableArgument(never, true); }),
              "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate "
              "Create method");

    // The script's destroy, then its wrapper's version step: every handle is stale.
    PlayableInternalDestroy(handled);
    ++handle.m_Record->m_Version;
    GetDirectorManager()->RunPhase(2);
    EXPECT_EQ(Thrown([&] { CheckPlayableArguments(handle); }), "This playable is invalid. It may have been deleted.");
    EXPECT_EQ(Thrown([&] { CheckPlayableArgument(handle, true); }),
              "The playable passed as an argument is invalid. It may have been deleted.");
    DestroyPlayable(mixer);
    GetDirectorManager()->RunPhase(2);
}
