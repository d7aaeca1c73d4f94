// Scripts destroying the texts of an overlay canvas and the fonts and glyph textures they
// draw with, through the player loop on the recording device and a clock the target
// advances. Two texts share a dynamic font (DejaVu Sans at 16), a third has one of its own
// (at 24); every frame each text is given new characters, so the fonts add glyphs and
// rebuild their textures while the texts mesh. A mesh effect on the first and the third
// text hears the graphic pass, a script on the canvas the update and the late update.
// Deletion runs on the main thread when a batch is flushed, and every input runs twice:
// both runs must tear the scene's objects down in the same order at the same frames. The
// input is read two bytes a frame (up to eight frames): the first picks the object
// (kObjectCount of them: the canvas, each text's GameObject and text, both fonts, their
// textures, the mesh effects and the canvas's script), the second the callback and, in its
// top bit, a deferred destruction (Object.Destroy) instead of an immediate one. With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes one seed per pair, both ways, the pair
// given for every frame.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/DestructionFuzzing.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/UI/graphics/BaseMeshEffect.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

using DestructionFuzzing::Heard;

namespace {

// New callbacks go at the end: a seed's second byte names its callback by index.
const char* const kCallbacks[] = {"Update", "LateUpdate", "ModifyMesh", "ModifyMeshOwnFont"};
const int kCallbackCount = static_cast<int>(sizeof(kCallbacks) / sizeof(kCallbacks[0]));
const int kObjectCount = 14;
const int kMaxFrames = 8;

int32_t gOwnFontEffect = 0;

} // namespace

namespace FuzzTextScripts {

// Hears the graphic pass of the text on its object.
class MeshHearer final : public VorlaEngine::UI::BaseMeshEffect
{
    TARNIC_CLASS(MeshHearer, VorlaEngine::UI::BaseMeshEffect)

public:
    void ModifyMesh(Ref<VorlaEngine::UI::VertexHelper>) override
    {
        Heard(GetInstanceID() == gOwnFontEffect ? "ModifyMeshOwnFont" : "ModifyMesh");
    }
    using BaseMeshEffect::ModifyMesh;
};

class Hearer : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Hearer, VorlaEngine::ScriptBehaviour)

public:
    void Update() { Heard("Update"); }
    void LateUpdate() { Heard("LateUpdate"); }
};

} // namespace FuzzTextScripts

TARNIC_DEFINE_CLASS(FuzzTextScripts::MeshHearer, "FuzzTextScripts", "MeshHearer", [](TarnicClassBuilder&) {})
TARNIC_DEFINE_CLASS(FuzzTextScripts::Hearer, "FuzzTextScripts", "Hearer", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FuzzTextScripts::Hearer, Update);
    TARNIC_METHOD(b, FuzzTextScripts::Hearer, LateUpdate);
})

namespace {

using TextRenderingPrivate::Font;

GfxDeviceRecording* gDevice = nullptr;
std::vector<uint8_t> gFontData;

int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

::ScriptBehaviour* AddScript(GameObject& gameObject, ScriptingClassPtr scriptClass)
{
    auto* script = static_cast<::ScriptBehaviour*>(AddComponent(gameObject, 114, scriptClass, nullptr));
    if (script != nullptr)
        script->SetEnabled(true);
    return script;
}

// A dynamic font of the file's face at the size, drawing into a texture of its own.
Font* MakeFont(int32_t size, Texture2D** texture)
{
    auto* font = static_cast<Font*>(CreateObjectByClassID(Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    font->Reset();
    *texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    (*texture)->Reset();
    font->SetConvertCase(Font::kDynamicFont);
    font->SetFontSize(size);
    font->GetFontData().AssignRange(gFontData.data(), gFontData.data() + gFontData.size());
    font->GetFontNames().push_back(EngineString("Arial"));
    font->SetTexture(PPtr<Texture>((*texture)->GetInstanceID()));
    font->AwakeAfterLoad(0);
    return font;
}

Ref<VorlaEngine::UI::Text> TextOf(int32_t id)
{
    auto* script = dynamic_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
    return script != nullptr ? TarnicCast<VorlaEngine::UI::Text>(static_cast<TarnicObject*>(script->GetInstance()))
                             : nullptr;
}

struct TextScene
{
    int32_t objects[kObjectCount] = {};
    int32_t texts[3] = {};
    std::vector<int32_t> assets;
};

void BuildScene(TextScene& scene)
{
    GameObject* canvasObject = CreateGameObject("Canvas", "RectTransform", nullptr);
    auto* canvas = static_cast<UI::Canvas*>(AddComponent(*canvasObject, UI::Canvas::kClassID));
    if (canvas != nullptr)
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    scene.objects[0] = IDOf(canvasObject);
    scene.objects[13] = IDOf(AddScript(*canvasObject, FuzzTextScripts::Hearer::StaticClass()));
    Texture2D* sharedTexture = nullptr;
    Texture2D* ownTexture = nullptr;
    Font* shared = MakeFont(16, &sharedTexture);
    Font* own = MakeFont(24, &ownTexture);
    scene.objects[7] = IDOf(shared);
    scene.objects[8] = IDOf(own);
    scene.objects[9] = IDOf(sharedTexture);
    scene.objects[10] = IDOf(ownTexture);
    scene.assets = {IDOf(shared), IDOf(own), IDOf(sharedTexture), IDOf(ownTexture)};
    for (int i = 0; i < 3; ++i) {
        GameObject* object = CreateGameObject("Text", "RectTransform", nullptr);
        object->GetTransform()->SetParent(canvasObject->GetTransform(), false);
        AddComponent(*object, UI::CanvasRenderer::kClassID);
        ::ScriptBehaviour* script = AddScript(*object, VorlaEngine::UI::Text::StaticClass());
        scene.objects[1 + i * 2] = IDOf(object);
        scene.objects[2 + i * 2] = IDOf(script);
        scene.texts[i] = IDOf(script);
        if (Ref<VorlaEngine::UI::Text> text = TextOf(scene.texts[i])) {
            Font* font = i < 2 ? shared : own;
            text->set_font(TarnicCast<VorlaEngine::Font>(static_cast<TarnicObject*>(GetManagedWrapper(font))));
            text->set_text(tarnic_string_new("Score"));
            auto rect = TarnicCast<VorlaEngine::RectTransform>(
                static_cast<TarnicObject*>(GetManagedWrapper(object->GetTransform())));
            if (rect != nullptr)
                rect->set_sizeDelta(VorlaEngine::Vector2(300.0f, 60.0f));
        }
        if (i != 1) {
            ::ScriptBehaviour* effect = AddScript(*object, FuzzTextScripts::MeshHearer::StaticClass());
            scene.objects[i == 0 ? 11 : 12] = IDOf(effect);
            if (i == 2)
                gOwnFontEffect = IDOf(effect);
        }
    }
}

// The frame's drive: each text still there shows characters it has not shown before.
void DriveFrame(const TextScene& scene, size_t frame)
{
    for (int i = 0; i < 3; ++i) {
        Ref<VorlaEngine::UI::Text> text = TextOf(scene.texts[i]);
        if (text == nullptr)
            continue;
        static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        std::string shown = "Wave " + std::to_string(frame);
        for (size_t k = 0; k < 6; ++k)
            shown += kLetters[(frame * 6 + k + static_cast<size_t>(i) * 3) % 52];
        text->set_text(tarnic_string_new(shown.c_str()));
    }
}

void Step()
{
    DestructionFuzzing::AdvanceClock(1.0 / 30.0);
    PlayerLoop();
    gDevice->ClearEntries();
}

void DestroyScene(const TextScene& scene)
{
    if (Object* canvas = Object::IDToPointer(scene.objects[0]))
        DestroyObjectImmediate(canvas);
    for (int32_t id : scene.assets) {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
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
    if (!StartManagedTestDomain("vorla-fuzz-text", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    const std::string path = FindSystemFont("DejaVu Sans", false, false).filePath;
    std::ifstream in(path, std::ios::binary);
    gFontData.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (gFontData.empty()) {
        std::fprintf(stderr, "The fuzz target found no DejaVu Sans (fonts-dejavu-core)\n");
        std::abort();
    }
    SetRealClockSource(&DestructionFuzzing::FakeClock);
    auto* time = static_cast<TimeManager*>(
        CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    gDevice = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    SetGfxDevice(gDevice);
    GetScreenManager().SetResolutionImmediate(320, 240, true, 0);
    for (int i = 0; i < 3; ++i)
        Step();
    if (gDevice->IsInsideFrame())
        gDevice->EndFrame();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        DestructionFuzzing::WriteSeeds(seeds, kObjectCount, kCallbacks, kCallbackCount, kMaxFrames);
    return 0;
}

namespace {

// One run of the input on a new scene; the teardown order it gave.
std::vector<int> RunInput(const uint8_t* data, size_t size)
{
    DestructionFuzzing::TornDown().clear();
    TextScene scene;
    BuildScene(scene);
    DestructionFuzzing::ListenForTeardown(scene.objects, kObjectCount);
    // A first frame lays the texts out and meshes them, the same way in every run.
    Step();
    for (size_t at = 0, frame = 0; at + 2 <= size && frame < kMaxFrames; at += 2, ++frame) {
        DestructionFuzzing::SetOrder(data + at, scene.objects, kObjectCount, kCallbacks, kCallbackCount);
        DriveFrame(scene, frame);
        Step();
        DestructionFuzzing::EndFrame(frame);
    }
    DestructionFuzzing::CurrentOrder() = DestructionFuzzing::Order();
    DestroyScene(scene);
    Step();
    if (gDevice->IsInsideFrame())
        gDevice->EndFrame();
    return DestructionFuzzing::TornDown();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<int> first = RunInput(data, size);
    DestructionFuzzing::CompareRuns(first, RunInput(data, size));
    return 0;
}
