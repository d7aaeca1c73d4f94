// Scripts destroying objects of a small networked scene from the network callbacks, through
// the player loop of a server and a client connected on 127.0.0.1 (the connection is made
// once, at start-up). Each side has a GameObject with a script observed by a network view of
// the same id (the server's writes the script's state, the client's reads it) and, on the
// client, a second script on the same GameObject; every frame the server calls "Hit" on the
// client's view, then "Mark" on a view no input destroys. A frame runs both peers' player
// loops until the mark has arrived, the server has written (unless its script or view is
// gone) and the client has read every state sent so far (unless its script or view is
// gone), at most kMaxSteps steps, so every run of an input sees the same callbacks in the
// same frames. Deletion runs on the main thread when a batch is flushed,
// and every input runs twice: both runs must tear the scene's objects down in the same order
// at the same frames. The input is read two bytes a frame (up to eight frames): the second
// picks the callback (the call, the client's read, the server's write) and, in its top bit,
// a deferred destruction (Object.Destroy) instead of an immediate one; the first the object
// among those of the callback's side (a peer's callback destroys only its own peer's objects:
// one process holds both peers, which a player never does). With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes one seed per pair, both ways, the pair
// given for every frame.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/network/NetworkViewID.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/testing/DestructionFuzzing.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Scripting/VorlaEngine/network/NetworkTypes.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

using DestructionFuzzing::Heard;

namespace {

// New callbacks go at the end: a seed's second byte names its callback by index.
const char* const kCallbacks[] = {"Hit", "SerializeRead", "SerializeWrite"};
const int kCallbackCount = static_cast<int>(sizeof(kCallbacks) / sizeof(kCallbacks[0]));
// The client's GameObject, view, observed script and second script; the server's GameObject,
// view and script.
const int kClientObjects = 4;
const int kServerObjects = 3;
const int kObjectCount = kClientObjects + kServerObjects;
const int kMaxFrames = 8;
const int kMaxSteps = 2000;
const uint32_t kViewNumber = 5;
const uint32_t kMarkViewNumber = 6;

// What this frame has seen so far.
struct FrameProgress
{
    int marks = 0;
    int writes = 0;
};
FrameProgress gProgress;
// Over the whole run: the server's writes that go out as a packet (its view still there
// after the callback) and the client's reads; a frame ends with every packet
// read while the client can read.
int gSent = 0;
int gRead = 0;
int32_t gServerView = 0;

} // namespace

namespace FuzzNetworkScripts {

class Networked : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Networked, VorlaEngine::ScriptBehaviour)

public:
    void OnSerializeNetworkView(Ref<VorlaEngine::BitStream> stream, VorlaEngine::NetworkMessageInfo)
    {
        const bool reading = stream->get_isReading();
        // A new value at every write: the delta-compressed view sends each one.
        static int32_t written = 0;
        int32_t number = reading ? 0 : ++written;
        stream->Serialize(number);
        if (reading)
            ++gRead;
        else
            ++gProgress.writes;
        Heard(reading ? "SerializeRead" : "SerializeWrite");
        if (!reading && ::Object::IDToPointer(gServerView) != nullptr)
            ++gSent;
        // What the script holds may be gone now: it asks again, as a game's script does.
        if (GetInstanceID() != 0)
            (void)get_gameObject();
    }
    void Hit()
    {
        Heard("Hit");
        if (GetInstanceID() != 0)
            (void)get_gameObject();
    }
};

// The frame's end: the last call of the frame has arrived.
class Marker : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Marker, VorlaEngine::ScriptBehaviour)

public:
    void Mark() { ++gProgress.marks; }
};

const TarnicClassGetter kRemoteCall[] = {&VorlaEngine::RPC::StaticClass, nullptr};

} // namespace FuzzNetworkScripts

TARNIC_DEFINE_CLASS(FuzzNetworkScripts::Networked, "FuzzNetworkScripts", "Networked", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FuzzNetworkScripts::Networked, OnSerializeNetworkView);
    b.Method<&FuzzNetworkScripts::Networked::Hit>("Hit", FuzzNetworkScripts::kRemoteCall);
})
TARNIC_DEFINE_CLASS(FuzzNetworkScripts::Marker, "FuzzNetworkScripts", "Marker", [](TarnicClassBuilder& b) {
    b.Method<&FuzzNetworkScripts::Marker::Mark>("Mark", FuzzNetworkScripts::kRemoteCall);
})

namespace {

NetworkManager* gServer = nullptr;
NetworkManager* gClient = nullptr;
int32_t gMarkRoot = 0;

int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

NetworkManager* NewManager()
{
    auto* manager = static_cast<NetworkManager*>(
        CreateObjectByClassID(NetworkManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    manager->Reset();
    manager->SetBindHost("127.0.0.1");
    return manager;
}

// Both peers' player loops once; the clock moves a frame and the kit's threads get a moment.
void Step()
{
    DestructionFuzzing::AdvanceClock(1.0 / 30.0);
    for (NetworkManager* manager : {gServer, gClient}) {
        SetManagerInContext(ManagerContext::kNetworkManager, manager);
        PlayerLoop();
    }
    SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
    std::this_thread::sleep_for(std::chrono::microseconds(500));
}

Component* AddScript(GameObject& gameObject, ScriptingClassPtr scriptClass)
{
    auto* script = static_cast<::ScriptBehaviour*>(AddComponent(gameObject, 114, scriptClass, nullptr));
    if (script != nullptr)
        script->SetEnabled(true);
    return script;
}

// A GameObject under the manager with a script observed by a reliable view of the number.
::NetworkView* ObservedScript(NetworkManager* manager, const char* name, ScriptingClassPtr scriptClass, uint32_t number,
                              Component** script)
{
    SetManagerInContext(ManagerContext::kNetworkManager, manager);
    GameObject* object = CreateGameObjectWithTransform(name);
    *script = AddScript(*object, scriptClass);
    auto* view = static_cast<::NetworkView*>(
        CreateObjectByClassID(::NetworkView::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    view->Reset();
    view->SetStateSynchronization(1);
    view->SetObserved(*script);
    object->AppendComponent(*view);
    ::NetworkViewID id;
    id.SetAllocatedID(number);
    view->SetViewID(id);
    SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
    return view;
}

struct NetworkScene
{
    int32_t objects[kObjectCount] = {};
};

void BuildScene(NetworkScene& scene)
{
    Component* script = nullptr;
    ::NetworkView* view =
        ObservedScript(gClient, "Receiver", FuzzNetworkScripts::Networked::StaticClass(), kViewNumber, &script);
    GameObject& receiver = view->GetGameObject();
    scene.objects[0] = IDOf(&receiver);
    scene.objects[1] = IDOf(view);
    scene.objects[2] = IDOf(script);
    SetManagerInContext(ManagerContext::kNetworkManager, gClient);
    scene.objects[3] = IDOf(AddScript(receiver, FuzzNetworkScripts::Networked::StaticClass()));
    SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
    view = ObservedScript(gServer, "Sender", FuzzNetworkScripts::Networked::StaticClass(), kViewNumber, &script);
    scene.objects[4] = IDOf(&view->GetGameObject());
    scene.objects[5] = IDOf(view);
    scene.objects[6] = IDOf(script);
    gServerView = IDOf(view);
}

// The callback's side picks the object: the client's for the call and the read, the
// server's for the write.
void SetOrder(const uint8_t* bytes, const NetworkScene& scene)
{
    DestructionFuzzing::Order& order = DestructionFuzzing::CurrentOrder();
    const int callback = bytes[1] % 0x80 % kCallbackCount;
    order.callback = kCallbacks[callback];
    order.target = callback == 2 ? scene.objects[kClientObjects + bytes[0] % kServerObjects]
                                 : scene.objects[bytes[0] % kClientObjects];
    order.deferred = (bytes[1] & 0x80) != 0;
}

bool Alive(int32_t id)
{
    return Object::IDToPointer(id) != nullptr;
}

void Call(const char* name, uint32_t number)
{
    RakNet::BitStream bits;
    ::NetworkViewID id;
    id.SetAllocatedID(number);
    id.Write(bits);
    uint8_t mode = 0;
    bits.WriteBits(&mode, 3, true);
    gServer->SendRPCToOthers(name, bits, RakNet::HIGH_PRIORITY, RakNet::UNASSIGNED_SYSTEM_ADDRESS, nullptr, 0);
}

// One frame: the call and the mark, then steps until the mark is in and each side that
// still can has serialized.
void RunFrame(const NetworkScene& scene)
{
    gProgress = FrameProgress();
    Call("Hit", kViewNumber);
    Call("Mark", kMarkViewNumber);
    for (int step = 0; step < kMaxSteps; ++step) {
        Step();
        const bool reader = Alive(scene.objects[1]) && Alive(scene.objects[2]);
        const bool writer = Alive(scene.objects[5]) && Alive(scene.objects[6]);
        if (gProgress.marks > 0 && (gRead >= gSent || !reader) && (gProgress.writes > 0 || !writer))
            return;
    }
}

void DestroyScene(const NetworkScene& scene)
{
    const struct
    {
        int32_t id;
        NetworkManager* manager;
    } roots[] = {{scene.objects[0], gClient}, {scene.objects[4], gServer}};
    for (const auto& root : roots) {
        SetManagerInContext(ManagerContext::kNetworkManager, root.manager);
        if (Object* object = Object::IDToPointer(root.id))
            DestroyObjectImmediate(object);
    }
    SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    // Objects are freed when their batch is flushed, not when a thread gets to them.
    DeleteBatchesInPlace();
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    FinishMessageRegistration();
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    if (!StartManagedTestDomain("vorla-fuzz-network", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    SetRealClockSource(&DestructionFuzzing::FakeClock);
    auto* time = static_cast<TimeManager*>(
        CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    ::NetworkView::RegisterRPCName("Hit");
    ::NetworkView::RegisterRPCName("Mark");
    gServer = NewManager();
    gClient = NewManager();
    if (gServer->InitializeServer(4, 0) != 0 || gClient->Connect("127.0.0.1", gServer->GetPort(), "") != 0) {
        std::fprintf(stderr, "The fuzz target could not start its peers on 127.0.0.1\n");
        std::abort();
    }
    int step = 0;
    for (; step < kMaxSteps && !(gClient->IsClient() && gServer->GetConnectionCount() == 1); ++step)
        Step();
    if (step == kMaxSteps) {
        std::fprintf(stderr, "The fuzz target's client did not connect to its server\n");
        std::abort();
    }
    Component* marker = nullptr;
    gMarkRoot =
        IDOf(&ObservedScript(gClient, "Marks", FuzzNetworkScripts::Marker::StaticClass(), kMarkViewNumber, &marker)
                  ->GetGameObject());
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        DestructionFuzzing::WriteSeeds(seeds, kClientObjects, kCallbacks, kCallbackCount, kMaxFrames);
    return 0;
}

namespace {

// One run of the input on a new scene; the teardown order it gave.
std::vector<int> RunInput(const uint8_t* data, size_t size)
{
    DestructionFuzzing::TornDown().clear();
    gSent = gRead = 0;
    NetworkScene scene;
    BuildScene(scene);
    DestructionFuzzing::ListenForTeardown(scene.objects, kObjectCount);
    for (size_t at = 0, frame = 0; at + 2 <= size && frame < kMaxFrames; at += 2, ++frame) {
        SetOrder(data + at, scene);
        RunFrame(scene);
        DestructionFuzzing::EndFrame(frame);
    }
    DestructionFuzzing::CurrentOrder() = DestructionFuzzing::Order();
    DestroyScene(scene);
    // What is still on its way for the destroyed views arrives and is dropped here.
    gProgress = FrameProgress();
    Call("Mark", kMarkViewNumber);
    for (int step = 0; step < kMaxSteps && gProgress.marks == 0; ++step)
        Step();
    return DestructionFuzzing::TornDown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<int> first = RunInput(data, size);
    DestructionFuzzing::CompareRuns(first, RunInput(data, size));
    return 0;
}
