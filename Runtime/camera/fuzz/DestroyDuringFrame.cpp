// Scripts destroying objects of a small scene from the frame's callbacks, through the player
// loop on the recording device. Deletion runs on the main thread when a batch is flushed (no
// deletion thread), and every input runs twice: both runs must tear the scene's objects down
// in the same order at the same frames. The input is read two bytes a frame (up to eight frames):
// the first picks the object (kObjectCount of them: the camera, its GameObject, its scripts
// and filters, a mesh renderer's GameObject, renderer, mesh, material, shader, a child and the
// renderer's script; a sprite renderer and its sprite, a skinned renderer, its mesh and a bone,
// a texture, a render texture, a second camera drawing into it, a second receiver of the
// message the renderer's script sends by name; an overlay canvas, its GameObject, a panel's
// GameObject, rect transform, canvas group and script, the child's script), the second the
// callback (kCallbackCount of them: the render callbacks, a coroutine's step, a message sent
// by name, a delayed call, the parent, dimension and canvas-group messages and OnGUI, each
// frame driven by a reparented child, a resized panel, a faded group and a queued GUI event
// of the frame's type) and, in its top bit, a deferred
// destruction (Object.Destroy) instead of an immediate one. With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes one seed per pair, both ways.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/Renderer.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/meshes/Mesh.h"
#include "Runtime/meshes/MeshFilter.h"
#include "Runtime/meshes/MeshRenderer.h"
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/meshes/skinning/SkinnedMeshRenderer.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/BatchDelete.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/testing/StandInClass.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputEvent.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/testing/DestructionFuzzing.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/text-and-ui/RectTransform.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasGroup.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/render/RenderTexture.h"
#include "Runtime/textures/render/RenderTexturePool.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/ImageEffectAttributes.h"

namespace {

// New callbacks go at the end: a seed's second byte names its callback by index.
const char* const kCallbacks[] = {"OnPreCull",     "OnPreRender",        "OnPostRender",       "OnRenderObject",
                                  "OnRenderImage", "OnRenderImageFinal", "OnWillRenderObject", "OnBecameVisible",
                                  "Update",        "LateUpdate",         "Coroutine",          "Message",
                                  "Delayed",       "ParentChanged",      "Dimensions",         "CanvasGroupChanged",
                                  "OnGUI"};
const int kCallbackCount = static_cast<int>(sizeof(kCallbacks) / sizeof(kCallbacks[0]));
const int kObjectCount = 28;
const int kMaxFrames = 8;

using DestructionFuzzing::Heard;

// The skinned renderer has no class id of its own yet: the target gives it one no engine
// class uses, as the skinning tests do.
typedef StandIn<320, Renderer::kClassID, SkinnedMeshRenderer> FuzzSkinnedMeshRenderer;

// A coroutine that hears its callback at every step.
TarnicCoroutine Spin()
{
    for (;;) {
        Heard("Coroutine");
        co_yield nullptr;
    }
}

} // namespace

template <> const char* FuzzSkinnedMeshRenderer::s_Name = "FuzzSkinnedMeshRenderer";

namespace FuzzFrameScripts {

class CameraScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(CameraScript, VorlaEngine::ScriptBehaviour)
    void OnPreCull() { Heard("OnPreCull"); }
    void OnPreRender() { Heard("OnPreRender"); }
    void OnPostRender() { Heard("OnPostRender"); }
    void OnRenderObject() { Heard("OnRenderObject"); }
};

class FinalFilter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(FinalFilter, VorlaEngine::ScriptBehaviour)
    void OnRenderImage(Ref<VorlaEngine::RenderTexture>, Ref<VorlaEngine::RenderTexture>)
    {
        Heard(IsOpaque() ? "OnRenderImage" : "OnRenderImageFinal");
    }
    virtual bool IsOpaque() const { return false; }
};

class OpaqueFilter : public FinalFilter
{
    TARNIC_CLASS(OpaqueFilter, FinalFilter)
    bool IsOpaque() const override { return true; }
};

class RendererScript : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(RendererScript, VorlaEngine::ScriptBehaviour)
    void OnWillRenderObject() { Heard("OnWillRenderObject"); }
    void OnBecameVisible() { Heard("OnBecameVisible"); }
    // A coroutine Start: the engine runs it without a managed handle on its record.
    Ref<System::Collections::IEnumerator> Start() { return Spin(); }
    // After its step, sends a message by name to its GameObject's components (itself and a
    // listener after it) and asks for a delayed call, unless the step destroyed it.
    void Update()
    {
        Heard("Update");
        if (GetInstanceID() == 0)
            return;
        get_gameObject()->SendMessage(tarnic_string_new("OnFuzzMessage"), nullptr,
                                      VorlaEngine::kSendMessageDontRequireReceiver);
        if (GetInstanceID() != 0)
            Invoke(tarnic_string_new("Delayed"), 0.0f);
    }
    void LateUpdate() { Heard("LateUpdate"); }
    void OnFuzzMessage() { Heard("Message"); }
    void Delayed() { Heard("Delayed"); }
};

// The panel's and the child's receiver of the hierarchy, layout and GUI messages.
class Receiver : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Receiver, VorlaEngine::ScriptBehaviour)
    void OnTransformParentChanged() { Heard("ParentChanged"); }
    void OnRectTransformDimensionsChange() { Heard("Dimensions"); }
    void OnCanvasGroupChanged() { Heard("CanvasGroupChanged"); }
    void OnGUI() { Heard("OnGUI"); }
};

class Listener : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Listener, VorlaEngine::ScriptBehaviour)
    void OnFuzzMessage() { Heard("Message"); }
};

} // namespace FuzzFrameScripts

TARNIC_DEFINE_CLASS(FuzzFrameScripts::CameraScript, "FuzzFrameScripts", "CameraScript", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FuzzFrameScripts::CameraScript, OnPreCull);
    TARNIC_METHOD(b, FuzzFrameScripts::CameraScript, OnPreRender);
    TARNIC_METHOD(b, FuzzFrameScripts::CameraScript, OnPostRender);
    TARNIC_METHOD(b, FuzzFrameScripts::CameraScript, OnRenderObject);
})
TARNIC_DEFINE_CLASS(FuzzFrameScripts::FinalFilter, "FuzzFrameScripts", "FinalFilter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, FuzzFrameScripts::FinalFilter, OnRenderImage); })
TARNIC_DEFINE_CLASS(FuzzFrameScripts::OpaqueFilter, "FuzzFrameScripts", "OpaqueFilter",
                    [](TarnicClassBuilder& b) { b.Attribute(&VorlaEngine::ImageEffectOpaque::StaticClass); })
TARNIC_DEFINE_CLASS(FuzzFrameScripts::RendererScript, "FuzzFrameScripts", "RendererScript", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FuzzFrameScripts::RendererScript, OnWillRenderObject);
    TARNIC_METHOD(b, FuzzFrameScripts::RendererScript, OnBecameVisible);
    TARNIC_METHOD(b, FuzzFrameScripts::RendererScript, Start);
    TARNIC_METHOD(b, FuzzFrameScripts::RendererScript, Update);
    TARNIC_METHOD(b, FuzzFrameScripts::RendererScript, LateUpdate);
    TARNIC_METHOD(b, FuzzFrameScripts::RendererScript, OnFuzzMessage);
    TARNIC_METHOD(b, FuzzFrameScripts::RendererScript, Delayed);
})
TARNIC_DEFINE_CLASS(FuzzFrameScripts::Receiver, "FuzzFrameScripts", "Receiver", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, FuzzFrameScripts::Receiver, OnTransformParentChanged);
    TARNIC_METHOD(b, FuzzFrameScripts::Receiver, OnRectTransformDimensionsChange);
    TARNIC_METHOD(b, FuzzFrameScripts::Receiver, OnCanvasGroupChanged);
    TARNIC_METHOD(b, FuzzFrameScripts::Receiver, OnGUI);
})
TARNIC_DEFINE_CLASS(FuzzFrameScripts::Listener, "FuzzFrameScripts", "Listener",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, FuzzFrameScripts::Listener, OnFuzzMessage); })

namespace {

const char kShaderText[] =
    "Shader \"Vorla/FuzzFlat\" {\n"
    "  Properties { _Color (\"Color\", Color) = (1, 1, 1, 1) _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader { Tags { \"Queue\" = \"Transparent\" } Pass { } }\n"
    "}\n";

GfxDeviceRecording* gDevice = nullptr;

Component* AddScript(GameObject& gameObject, ScriptingClassPtr scriptClass)
{
    auto* script = static_cast<::ScriptBehaviour*>(AddComponent(gameObject, 114, scriptClass, nullptr));
    if (script != nullptr)
        script->SetEnabled(true);
    return script;
}

// The scene, its objects in the order the input picks them, and the roots and assets to
// destroy at the end.
struct FrameScene
{
    int32_t objects[kObjectCount] = {};
    // The objects the frames drive: the child reparented, the panel resized, the group faded.
    int32_t child = 0, quadTransform = 0, panel = 0, group = 0;
    std::vector<int32_t> roots;
    std::vector<int32_t> assets;
};

int32_t IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

void BuildScene(FrameScene& scene)
{
    GameObject* eye = CreateGameObjectWithTransform("Eye");
    eye->GetTransform()->SetPosition(Vector3f(0, 0, -10));
    auto* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
    if (camera != nullptr)
        camera->SetClearFlags(Camera::kClearSolidColor);
    scene.objects[0] = IDOf(camera);
    scene.objects[1] = IDOf(eye);
    scene.objects[2] = IDOf(AddScript(*eye, FuzzFrameScripts::CameraScript::StaticClass()));
    scene.objects[3] = IDOf(AddScript(*eye, FuzzFrameScripts::OpaqueFilter::StaticClass()));
    scene.objects[4] = IDOf(AddScript(*eye, FuzzFrameScripts::FinalFilter::StaticClass()));
    scene.roots.push_back(IDOf(eye));

    auto* shader =
        static_cast<Shader*>(CreateObjectByClassID(Shader::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    shader->SetText(EngineString(kShaderText));
    Material* material = Material::CreateMaterial(shader, 0);
    auto* mesh = static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    const Vector3f positions[] = {Vector3f(-1, -1, 0), Vector3f(1, -1, 0), Vector3f(1, 1, 0), Vector3f(-1, 1, 0)};
    mesh->SetVertices(positions, 4);
    const uint16_t indices[] = {0, 2, 1, 0, 3, 2};
    mesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
    mesh->RecalculateBounds();
    GameObject* quad = CreateGameObjectWithTransform("Quad");
    auto* filter = static_cast<MeshFilter*>(AddComponent(*quad, MeshFilter::kClassID));
    if (filter != nullptr)
        filter->SetSharedMesh(mesh->GetInstanceID());
    auto* renderer = static_cast<MeshRenderer*>(AddComponent(*quad, MeshRenderer::kClassID));
    if (renderer != nullptr) {
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(0, material->GetInstanceID());
    }
    GameObject* child = CreateGameObjectWithTransform("Child");
    child->GetTransform()->SetParent(quad->GetTransform());
    scene.objects[5] = IDOf(quad);
    scene.objects[6] = IDOf(renderer);
    scene.objects[7] = IDOf(mesh);
    scene.objects[8] = IDOf(material);
    scene.objects[9] = IDOf(shader);
    scene.objects[10] = IDOf(child);
    scene.objects[11] = IDOf(AddScript(*quad, FuzzFrameScripts::RendererScript::StaticClass()));
    scene.objects[19] = IDOf(AddScript(*quad, FuzzFrameScripts::Listener::StaticClass()));
    scene.roots.push_back(IDOf(quad));
    scene.assets = {IDOf(material), IDOf(mesh), IDOf(shader)};

    // A texture the material and a sprite show.
    auto* texture =
        static_cast<Texture2D*>(CreateObjectByClassID(Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    texture->Reset();
    texture->InitTexture(4, 4, kTexFormatRGBA32, 0, 1, -1, 0);
    texture->UploadAsIs();
    material->SetTexture(FastPropertyName("_MainTex").GetIndex(), texture);
    auto* sprite =
        static_cast<Sprite*>(CreateObjectByClassID(Sprite::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    sprite->Reset();
    sprite->Create(texture, Rectf(0, 0, 4, 4), Vector2f(0.5f, 0.5f), 0, kSpriteMeshTypeFullRect, Vector4f(), false,
                   4.0f, -1.0f);
    sprite->AwakeAfterLoad(4);
    GameObject* ship = CreateGameObjectWithTransform("Ship");
    auto* spriteRenderer = static_cast<SpriteRenderer*>(AddComponent(*ship, SpriteRenderer::kClassID));
    if (spriteRenderer != nullptr) {
        spriteRenderer->SetMaterialCount(1);
        spriteRenderer->SetMaterial(0, material->GetInstanceID());
        spriteRenderer->SetSprite(sprite->GetInstanceID());
    }
    scene.objects[12] = IDOf(spriteRenderer);
    scene.objects[13] = IDOf(sprite);
    scene.roots.push_back(IDOf(ship));

    // A render texture a second camera draws into (before the first) and the skinned
    // renderer's material shows.
    auto* target = static_cast<RenderTexture*>(
        CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    target->Reset();
    target->AwakeAfterLoad(4);
    target->SetWidth(16);
    target->SetHeight(16);
    target->Create();
    GameObject* mirror = CreateGameObjectWithTransform("Mirror");
    mirror->GetTransform()->SetPosition(Vector3f(0, 0, -10));
    auto* mirrorCamera = static_cast<Camera*>(AddComponent(*mirror, Camera::kClassID));
    if (mirrorCamera != nullptr) {
        mirrorCamera->SetDepth(-1);
        mirrorCamera->SetTargetTexture(target);
    }
    Material* skinMaterial = Material::CreateMaterial(shader, 0);
    skinMaterial->SetTexture(FastPropertyName("_MainTex").GetIndex(), target);
    scene.objects[16] = IDOf(texture);
    scene.objects[17] = IDOf(target);
    scene.objects[20] = IDOf(mirrorCamera);
    scene.roots.push_back(IDOf(mirror));

    // A skinned quad of two bones, children of its GameObject.
    auto* skinMesh =
        static_cast<Mesh*>(CreateObjectByClassID(Mesh::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    skinMesh->ResizeVertices(4, 1u << kShaderChannelVertex, 0, kDefaultChannelFormats, kSkinnedStreamLayout);
    const ChannelPointer skinPositions = skinMesh->GetVertexData().GetChannelPointer(kShaderChannelVertex, 0);
    for (int v = 0; v < 4 && skinPositions.pointer != nullptr; ++v)
        std::memcpy(skinPositions.pointer + v * skinPositions.stride, &positions[v], sizeof(Vector3f));
    skinMesh->SetChannelsDirty(1u << kShaderChannelVertex, false);
    skinMesh->SetSubMeshCount(1, false);
    skinMesh->SetTriangles(indices, 6, 0, kMeshTopologyTriangles, Mesh::kIndices16Bit);
    BoneInfluence skin[4];
    for (int v = 0; v < 4; ++v) {
        skin[v].weight[0] = 1.0f;
        skin[v].boneIndex[0] = v / 2;
    }
    const Matrix4x4f poses[2]; // identities
    skinMesh->SetBindPoses(poses, 2);
    skinMesh->SetBoneWeights(skin, 4);
    skinMesh->RecalculateBounds();
    GameObject* skinned = CreateGameObjectWithTransform("Skinned");
    int32_t boneIDs[2] = {};
    for (int32_t& boneID : boneIDs) {
        GameObject* bone = CreateGameObjectWithTransform("Bone");
        bone->GetTransform()->SetParent(skinned->GetTransform());
        boneID = IDOf(bone->GetTransform());
    }
    auto* skinnedRenderer =
        static_cast<SkinnedMeshRenderer*>(AddComponent(*skinned, FuzzSkinnedMeshRenderer::kClassID));
    if (skinnedRenderer != nullptr) {
        skinnedRenderer->SetMesh(skinMesh->GetInstanceID());
        skinnedRenderer->SetMaterialCount(1);
        skinnedRenderer->SetMaterial(0, skinMaterial->GetInstanceID());
        skinnedRenderer->SetBones(boneIDs, 2);
        skinnedRenderer->SetInSkinnedList(true);
    }
    scene.objects[14] = IDOf(skinnedRenderer);
    scene.objects[15] = IDOf(skinMesh);
    scene.objects[18] = IDOf(Object::IDToPointer(boneIDs[1]) != nullptr
                                 ? static_cast<Transform*>(Object::IDToPointer(boneIDs[1]))->GetGameObjectPtr()
                                 : nullptr);
    scene.roots.push_back(IDOf(skinned));
    scene.assets.insert(scene.assets.end(),
                        {IDOf(sprite), IDOf(texture), IDOf(skinMaterial), IDOf(skinMesh), IDOf(target)});

    // An overlay canvas with a panel that hears the layout and GUI messages, and the quad's
    // child with the same receiver.
    GameObject* canvasObject = CreateGameObject("Canvas", "RectTransform", nullptr);
    auto* canvas = static_cast<UI::Canvas*>(AddComponent(*canvasObject, UI::Canvas::kClassID));
    if (canvas != nullptr)
        canvas->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    GameObject* panel = CreateGameObject("Panel", "RectTransform", nullptr);
    panel->GetTransform()->SetParent(canvasObject->GetTransform(), false);
    auto* group = static_cast<UI::CanvasGroup*>(AddComponent(*panel, UI::CanvasGroup::kClassID));
    Component* receiver = AddScript(*panel, FuzzFrameScripts::Receiver::StaticClass());
    if (receiver != nullptr)
        static_cast<::ScriptBehaviour*>(receiver)->SetUseGUILayout(false);
    scene.objects[21] = IDOf(canvas);
    scene.objects[22] = IDOf(canvasObject);
    scene.objects[23] = IDOf(panel);
    scene.objects[24] = IDOf(panel->GetTransform());
    scene.objects[25] = IDOf(group);
    scene.objects[26] = IDOf(receiver);
    scene.objects[27] = IDOf(AddScript(*child, FuzzFrameScripts::Receiver::StaticClass()));
    scene.roots.push_back(IDOf(canvasObject));
    // The child is a root on the frames that take it from the quad.
    scene.roots.push_back(IDOf(child));
    scene.child = IDOf(child->GetTransform());
    scene.quadTransform = IDOf(quad->GetTransform());
    scene.panel = IDOf(panel->GetTransform());
    scene.group = IDOf(group);
    Renderer::ProcessPendingUpdates(true);
}

// The frame's drive of the hierarchy, layout and GUI messages, each on what is left of it.
void DriveFrame(const FrameScene& scene, size_t frame)
{
    if (auto* child = dynamic_cast<Transform*>(Object::IDToPointer(scene.child))) {
        auto* quad = dynamic_cast<Transform*>(Object::IDToPointer(scene.quadTransform));
        child->SetParent(frame % 2 == 0 ? nullptr : quad);
    }
    if (auto* panel = dynamic_cast<UI::RectTransform*>(Object::IDToPointer(scene.panel)))
        panel->SetSizeDelta(Vector2f(10.0f + static_cast<float>(frame), 20.0f));
    if (auto* group = dynamic_cast<UI::CanvasGroup*>(Object::IDToPointer(scene.group)))
        group->SetAlpha(frame % 2 == 0 ? 0.5f : 1.0f);
    static const int32_t kEventTypes[] = {kInputEventMouseDown, kInputEventMouseUp,     kInputEventMouseDrag,
                                          kInputEventKeyDown,   kInputEventKeyUp,       kInputEventScrollWheel,
                                          kInputEventMouseMove, kInputEventContextClick};
    InputEvent event(0);
    event.type = kEventTypes[frame % (sizeof(kEventTypes) / sizeof(kEventTypes[0]))];
    event.position[0] = 5.0f;
    event.position[1] = 5.0f;
    GetGUIEventManager().QueueEvent(event);
}

void DestroyScene(const FrameScene& scene)
{
    for (int32_t id : scene.roots) {
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
    for (int32_t id : scene.assets) {
        if (Object* object = Object::IDToPointer(id))
            DestroySingleObject(object);
    }
    Renderer::ProcessPendingUpdates(true);
    if (GetRenderTexturePoolPtr() != nullptr)
        GetRenderTexturePool().ReleaseAll();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    FuzzSkinnedMeshRenderer::RegisterUnlessImplemented();
    InitializeEngine();
    // Objects are freed when their batch is flushed, not when a thread gets to them.
    DeleteBatchesInPlace();
    // Every input logs the scene's warnings; symbolising a stack trace for each would make
    // the seeds alone take minutes.
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    FinishMessageRegistration();
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    if (!StartManagedTestDomain("vorla-fuzz-frame", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    // Frames on a clock the target advances: deferred destruction and delayed calls come at the
    // same frame in every run (on the machine's clock they came a frame earlier or later).
    SetRealClockSource(&DestructionFuzzing::FakeClock);
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    gDevice = VorlaNew<GfxDeviceRecording>(kMemLabelGfxDevice);
    SetGfxDevice(gDevice);
    // The second camera's target: the recording device draws into any format it is told of.
    GetGraphicsCapabilities().renderTextureFormatSupported[0] = true;
    RenderTexturePool::InitializeClass();
    GetScreenManager().SetResolutionImmediate(64, 64, true, 0);
    // The time manager's first frames after its reset step differently from the later ones:
    // every input starts after them.
    for (int i = 0; i < 3; ++i) {
        DestructionFuzzing::AdvanceClock(1.0 / 30.0);
        PlayerLoop();
        gDevice->ClearEntries();
    }
    if (gDevice->IsInsideFrame())
        gDevice->EndFrame();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        DestructionFuzzing::WriteSeeds(seeds, kObjectCount, kCallbacks, kCallbackCount);
    return 0;
}

namespace {

// One run of the input on a new scene; the teardown order it gave.
std::vector<int> RunInput(const uint8_t* data, size_t size)
{
    DestructionFuzzing::TornDown().clear();
    FrameScene scene;
    BuildScene(scene);
    DestructionFuzzing::ListenForTeardown(scene.objects, kObjectCount);
    for (size_t at = 0, frame = 0; at + 2 <= size && frame < kMaxFrames; at += 2, ++frame) {
        DestructionFuzzing::SetOrder(data + at, scene.objects, kObjectCount, kCallbacks, kCallbackCount);
        DriveFrame(scene, frame);
        DestructionFuzzing::AdvanceClock(1.0 / 30.0);
        PlayerLoop();
        // The recording device keeps what it was asked: start each frame from none.
        gDevice->ClearEntries();
        DestructionFuzzing::EndFrame(frame);
    }
    DestructionFuzzing::CurrentOrder() = DestructionFuzzing::Order();
    DestroyScene(scene);
    GetGUIEventManager().Clear();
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
