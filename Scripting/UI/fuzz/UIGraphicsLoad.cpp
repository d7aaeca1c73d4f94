// Loads a level whose overlay canvas holds a text, an image and a raw image whose stored
// fields (rect sizes, the text, the image's type, fill method, amount, origin and flags, its
// sprite's size, pixels per unit and border, the raw image's uv rect) come from the input.
// The level is written by the serialized-file writer, loaded as the player loads a scene
// (the persistent manager, then the awake queue) and rebuilt by two frames of the player
// loop on the null device. Inputs shorter than the record keep the rest of the first seed
// (the UI sample's panel, gauge and raw image). With VORLA_FUZZ_WRITE_SEEDS=<folder> the
// start-up writes the seeds there.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "Platform/tarnic/TarnicException.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneLoadMode.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/RawImage.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace {

using VorlaEngine::UI::FillMethod;
using VorlaEngine::UI::Image;
using VorlaEngine::UI::ImageType;
using VorlaEngine::UI::RawImage;

// The input, field by field in this order (native byte order).
struct Record
{
    float imageWidth, imageHeight;
    int32_t type, fillMethod;
    float fillAmount;
    int32_t fillOrigin;
    uint8_t flags;                     // 1 preserve aspect, 2 fill centre, 4 clockwise
    uint8_t spriteWidth, spriteHeight; // texels, 1..64
    float pixelsPerUnit;
    float border[4];
    float rawWidth, rawHeight;
    float uvRect[4];
    char text[12];
};

// The UI sample's three graphics: a sliced 120 x 40 panel of a 32 x 32 sprite with 8 px
// borders, and the raw image's right half.
const Record kSample = {120,          40, 1, 4, 1.0f, 0, 2 | 4, 32, 32, 100, {8, 8, 8, 8}, 100, 50, {0.5f, 0, 0.5f, 1},
                        "Sample Text"};

std::string gLevelPath;
GfxDeviceRecording* gDevice = nullptr;

Record Decode(const uint8_t* data, size_t size)
{
    Record record = kSample;
    std::memcpy(&record, data, std::min(size, sizeof(Record)));
    record.text[sizeof(record.text) - 1] = '\0';
    record.spriteWidth = static_cast<uint8_t>(std::clamp<int>(record.spriteWidth, 1, 64));
    record.spriteHeight = static_cast<uint8_t>(std::clamp<int>(record.spriteHeight, 1, 64));
    return record;
}

template <class T> T* Managed(Object* object)
{
    return dynamic_cast<T*>(static_cast<TarnicObject*>(GetManagedWrapper(object)));
}

// A UI object under the canvas with a canvas renderer and the script T.
struct Written
{
    std::vector<Object*> objects;                      // in file order
    std::vector<std::pair<Object*, Object*>> scripted; // behaviour, its script asset
};

template <class T> T* AddGraphic(Written& out, GameObject& canvas, const char* name, float w, float h)
{
    GameObject* object = CreateGameObject(name, "RectTransform", nullptr);
    object->GetTransform()->SetParent(canvas.GetTransform(), false);
    Managed<VorlaEngine::RectTransform>(object->GetTransform())->set_sizeDelta(VorlaEngine::Vector2(w, h));
    Object* renderer = AddComponent(*object, UI::CanvasRenderer::kClassID);
    Object* script = CreateScriptAssetForClass(T::StaticClass());
    EngineString error;
    auto* behaviour =
        static_cast<::ScriptBehaviour*>(AddComponentUnchecked(*object, ::ScriptBehaviour::kClassID, nullptr, &error));
    behaviour->SetScript(script->GetInstanceID());
    out.objects.insert(out.objects.end(), {object, object->GetTransform(), renderer, script, behaviour});
    out.scripted.emplace_back(behaviour, script);
    return dynamic_cast<T*>(static_cast<TarnicObject*>(behaviour->GetInstance()));
}

bool WriteLevel(const std::string& path, const Record& record)
{
    Written out;
    GameObject* canvas = CreateGameObject("Canvas", "RectTransform", nullptr);
    auto* canvasComponent = static_cast<UI::Canvas*>(AddComponent(*canvas, UI::Canvas::kClassID));
    canvasComponent->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    out.objects.insert(out.objects.end(), {canvas, canvas->GetTransform(), canvasComponent});

    Ref<VorlaEngine::Texture2D> texture =
        TarnicNew<VorlaEngine::Texture2D>(record.spriteWidth, record.spriteHeight, 5, false, false);
    Ref<VorlaEngine::Sprite> sprite;
    try {
        VorlaEngine::Rect rect(0, 0, record.spriteWidth, record.spriteHeight);
        VorlaEngine::Vector2 pivot(0.5f, 0.5f);
        VorlaEngine::Vector4 border(record.border[0], record.border[1], record.border[2], record.border[3]);
        sprite = VorlaEngine::Sprite::INTERNAL_CALL_Create(texture, rect, pivot, record.pixelsPerUnit, 0, 1, border);
    } catch (const TarnicExceptionWrapper&) {
        sprite = nullptr; // a refused sprite: the image draws without one
    }

    VorlaEngine::UI::Text* text = AddGraphic<VorlaEngine::UI::Text>(out, *canvas, "Text", 160, 30);
    Image* image = AddGraphic<Image>(out, *canvas, "Image", record.imageWidth, record.imageHeight);
    RawImage* raw = AddGraphic<RawImage>(out, *canvas, "Raw Image", record.rawWidth, record.rawHeight);
    bool written = text != nullptr && image != nullptr && raw != nullptr;
    if (written) {
        text->m_Text = tarnic_string_new(record.text);
        image->m_Sprite = sprite;
        image->m_Type = static_cast<ImageType>(record.type);
        image->m_FillMethod = static_cast<FillMethod>(record.fillMethod);
        image->m_FillAmount = record.fillAmount;
        image->m_FillOrigin = record.fillOrigin;
        image->m_PreserveAspect = (record.flags & 1) != 0;
        image->m_FillCenter = (record.flags & 2) != 0;
        image->m_FillClockwise = (record.flags & 4) != 0;
        raw->m_Texture = texture;
        raw->m_UVRect = VorlaEngine::Rect(record.uvRect[0], record.uvRect[1], record.uvRect[2], record.uvRect[3]);
    }
    out.objects.push_back(static_cast<Object*>(texture->GetNativeObjectPtr()));
    if (VorlaEngine::Object::op_Implicit(sprite))
        out.objects.push_back(static_cast<Object*>(sprite->GetNativeObjectPtr()));

    SerializedFileWriter writer(false, false);
    for (size_t i = 0; i < out.objects.size(); ++i)
        writer.MapInstanceID(out.objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
    for (size_t i = 0; i < out.objects.size() && written; ++i) {
        LocalSerializedObjectIdentifier script{-1, 0};
        for (const auto& [behaviour, asset] : out.scripted)
            if (behaviour == out.objects[i])
                script = LocalSerializedObjectIdentifier{
                    0, static_cast<int64_t>(std::find(out.objects.begin(), out.objects.end(), asset) -
                                            out.objects.begin() + 1)};
        written = writer.AddObject(static_cast<int64_t>(i + 1), *out.objects[i], script);
    }
    written = written && writer.WriteToFile(path.c_str());
    DestroyObjectImmediate(canvas);
    for (const auto& entry : out.scripted)
        DestroyObjectImmediate(entry.second);
    if (VorlaEngine::Object::op_Implicit(sprite))
        VorlaEngine::Object::DestroyImmediate(sprite);
    VorlaEngine::Object::DestroyImmediate(texture);
    return written;
}

void WriteSeeds(const std::string& folder)
{
    Record gauge = kSample;
    gauge.type = static_cast<int32_t>(ImageType::Filled);
    gauge.imageWidth = gauge.imageHeight = 100;
    gauge.fillAmount = 0.25f;
    Record tiled = kSample;
    tiled.type = static_cast<int32_t>(ImageType::Tiled);
    tiled.pixelsPerUnit = 1e6f; // tiny tiles
    Record half = gauge;
    half.fillMethod = static_cast<int32_t>(FillMethod::Radial180);
    half.fillOrigin = -1;
    half.fillAmount = 0.6f;
    const struct
    {
        const char* name;
        Record record;
    } seeds[] = {{"sample-panel", kSample}, {"sample-gauge", gauge}, {"tiny-tiles", tiled}, {"half-fill", half}};
    for (const auto& seed : seeds) {
        FILE* file = std::fopen((folder + "/" + seed.name).c_str(), "wb");
        if (file == nullptr || std::fwrite(&seed.record, sizeof(Record), 1, file) != 1)
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
        if (file != nullptr)
            std::fclose(file);
    }
}

// The objects alive before any input (the managers, the domain's): kept.
dynamic_array<int32_t> gKeptObjects(kMemLabelTempAlloc);

void ForgetLevel(Scene* scene)
{
    if (scene != nullptr)
        scene->DestroyAllRoots();
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    FindInstanceIDsOfType(Object::kClassID, ids, true);
    for (int32_t id : ids) {
        if (std::binary_search(gKeptObjects.begin(), gKeptObjects.end(), id))
            continue;
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->UnloadAllScenesForSingleLoad();
    DestroyPersistentManager();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    FinishMessageRegistration();
    gDevice = new GfxDeviceRecording();
    SetGfxDevice(gDevice);
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    if (!StartManagedTestDomain("vorla-fuzz-ui-graphics", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    TimeManager* time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);

    const std::string& file = FuzzFilePath();
    gLevelPath = file.substr(0, file.rfind('/')) + "/vorla-fuzz-ui-" + std::to_string(static_cast<long>(getpid()));
    CreatePersistentManager();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        WriteSeeds(seeds);
    DestroyPersistentManager();
    FindInstanceIDsOfType(Object::kClassID, gKeptObjects, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Record record = Decode(data, size);
    CreatePersistentManager();
    Scene* scene = nullptr;
    if (WriteLevel(gLevelPath, record)) {
        // The written objects are gone: the load reads them back from the file.
        scene = GetSceneManager()->LoadScene("Assets/level0.scene", gLevelPath.c_str(),
                                             (gLevelPath + ".sharedassets").c_str(), SceneLoadToken{}, 1,
                                             kSceneLoadAdditive);
        PlayerLoop();
        PlayerLoop();
    }
    ForgetLevel(scene);
    std::remove(gLevelPath.c_str());
    return 0;
}
