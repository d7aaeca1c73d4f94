// Scripts destroying the owners of web requests' waits from the requests' completion,
// through the player loop on a clock the target advances. A web server the target starts on
// 127.0.0.1 answers every request at once; every frame, each of three scripts (two on one
// GameObject, one on another) starts a request and waits for it as a coroutine does, and
// the completion calls the script's "OnRequestDone". A frame runs the player loop until
// every wait of the frame has ended (resumed, or dropped with its owner), at most kMaxSteps
// steps, so every run of an input sees the same completions in the same frames. Deletion
// runs on the main thread when a batch is flushed, and every input runs twice: both runs
// must tear the scene's objects down in the same order at the same frames. The input is read
// two bytes a frame (up to eight frames): the first picks the object (both GameObjects and
// the three scripts), the second the completion (whose script's) and, in its top bit, a
// deferred destruction (Object.Destroy) instead of an immediate one. With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes one seed per pair, both ways, the pair
// given for every frame.
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/network/web/WWW.h"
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
#include "Runtime/testing/LocalWebServer.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

using DestructionFuzzing::Heard;

namespace {

// New callbacks go at the end: a seed's second byte names its callback by index.
const char* const kCallbacks[] = {"DoneA", "DoneB", "DoneC"};
const int kCallbackCount = static_cast<int>(sizeof(kCallbacks) / sizeof(kCallbacks[0]));
// The first GameObject, its two scripts, the second GameObject and its script.
const int kObjectCount = 5;
const int kScriptIndexes[3] = {1, 2, 4};
const int kMaxFrames = 8;
const int kMaxSteps = 4000;

int32_t gScripts[3] = {};
// The waits of this frame that have not ended.
int gWaiting = 0;

} // namespace

namespace FuzzRequestScripts {

class Requester : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Requester, VorlaEngine::ScriptBehaviour)

public:
    void OnRequestDone()
    {
        for (int i = 0; i < 3; ++i) {
            if (gScripts[i] == GetInstanceID())
                Heard(kCallbacks[i]);
        }
        // What the script holds may be gone now: it asks again, as a game's script does.
        if (GetInstanceID() != 0)
            (void)get_gameObject();
    }
};

} // namespace FuzzRequestScripts

TARNIC_DEFINE_CLASS(FuzzRequestScripts::Requester, "FuzzRequestScripts", "Requester",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, FuzzRequestScripts::Requester, OnRequestDone); })

namespace {

LocalWebServer* gServer = nullptr;

int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

// The completion: the coroutine's step on the owner.
void Resume(Object* owner, void*)
{
    if (auto* script = dynamic_cast<::ScriptBehaviour*>(owner))
        script->CallMethodInactive("OnRequestDone");
}

void Ended(void*)
{
    --gWaiting;
}

Component* AddScript(GameObject& gameObject)
{
    auto* script = static_cast<::ScriptBehaviour*>(
        AddComponent(gameObject, 114, FuzzRequestScripts::Requester::StaticClass(), nullptr));
    if (script != nullptr)
        script->SetEnabled(true);
    return script;
}

struct RequestScene
{
    int32_t objects[kObjectCount] = {};
    std::vector<int32_t> roots;
};

void BuildScene(RequestScene& scene)
{
    GameObject* first = CreateGameObjectWithTransform("Downloader");
    GameObject* second = CreateGameObjectWithTransform("Uploader");
    scene.objects[0] = IDOf(first);
    scene.objects[1] = IDOf(AddScript(*first));
    scene.objects[2] = IDOf(AddScript(*first));
    scene.objects[3] = IDOf(second);
    scene.objects[4] = IDOf(AddScript(*second));
    scene.roots = {scene.objects[0], scene.objects[3]};
    for (int i = 0; i < 3; ++i)
        gScripts[i] = scene.objects[kScriptIndexes[i]];
}

void Step()
{
    DestructionFuzzing::AdvanceClock(1.0 / 30.0);
    PlayerLoop();
}

// One frame: a request and its wait per script still there, then steps until every wait
// has ended.
void RunFrame(size_t frame)
{
    gWaiting = 0;
    for (int32_t id : gScripts) {
        Object* owner = Object::IDToPointer(id);
        if (owner == nullptr)
            continue;
        const std::string url = gServer->Base() + "/frame" + std::to_string(frame);
        WWW* request = WWW::Create(url.c_str(), nullptr, 0, WWWHeaderMap());
        ++gWaiting;
        WWW::WaitThenResume(request, &Resume, owner, nullptr, &Ended);
        WWW::Release(request);
    }
    for (int step = 0; step < kMaxSteps && gWaiting > 0; ++step) {
        Step();
        std::this_thread::sleep_for(std::chrono::microseconds(250));
    }
}

void DestroyScene(const RequestScene& scene)
{
    for (int32_t id : scene.roots) {
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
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
    if (!StartManagedTestDomain("vorla-fuzz-request", options)) {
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
    // Kept to the end of the process: its thread stops with it.
    static LocalWebServer server([](const ReceivedRequest&) { return LocalWebServer::Answer(200, "OK", "done"); });
    gServer = &server;
    for (int i = 0; i < 3; ++i)
        Step();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        DestructionFuzzing::WriteSeeds(seeds, kObjectCount, kCallbacks, kCallbackCount, kMaxFrames);
    return 0;
}

namespace {

// One run of the input on a new scene; the teardown order it gave.
std::vector<int> RunInput(const uint8_t* data, size_t size)
{
    DestructionFuzzing::TornDown().clear();
    RequestScene scene;
    BuildScene(scene);
    DestructionFuzzing::ListenForTeardown(scene.objects, kObjectCount);
    for (size_t at = 0, frame = 0; at + 2 <= size && frame < kMaxFrames; at += 2, ++frame) {
        DestructionFuzzing::SetOrder(data + at, scene.objects, kObjectCount, kCallbacks, kCallbackCount);
        RunFrame(frame);
        DestructionFuzzing::EndFrame(frame);
    }
    DestructionFuzzing::CurrentOrder() = DestructionFuzzing::Order();
    DestroyScene(scene);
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
