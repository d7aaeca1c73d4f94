// Edits an input field on a small overlay canvas (event system, input module, raycaster, the
// field with its label) through the player loop, as the shell's frames drive it. The input
// is a list of operations, each an operation byte followed by its arguments: text typed on
// the touch keyboard and its Return, Escape and Backspace keys; key events (key, modifiers,
// character) and command events for the GUI queue; the composition string; the clipboard;
// the text setter; caret, anchor and focus positions; content kind, character limit, line
// mode, input kind, read-only and keyboard-line flags; the platform (this device or a desktop
// editing in place); selection, deselection and taps on the field; and frames. After every
// frame both caret indices must lie in the text. Strings are UTF-16 units from the input
// (lone surrogates and control characters included). With VORLA_FUZZ_WRITE_SEEDS=<folder>
// the start-up writes the seeds there (typing, paste, composition, masked, many lines).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/InputSources.h"
#include "Classes/ScreenManagerIPhone.h"
#include "Classes/ShellFlags.h"
#include "Classes/TouchInput.h"
#include "Classes/UI/Keyboard/Keyboard.h"
#include "Classes/UI/VorlaView.h"
#include "Classes/VorlaAppController.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/uikit/UIKit.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/recording/GfxDeviceRecording.h"
#include "Runtime/foundation/log/LogEntry.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/EngineInitialization.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/InputEvent.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/text-and-ui/canvas/Canvas.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/widgets/InputField.h"
#include "Scripting/VorlaEngine/IMGUI/GUIUtility.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace {

using VorlaEngine::UI::InputField;

enum Operation : uint8_t
{
    kKeyboardText = 0, // n, n UTF-16 units (two bytes each)
    kKeyboardKey = 1,  // 0 Return, 1 Escape, 2 Backspace
    kKeyEvent = 2,     // key pick, modifiers, character (two bytes)
    kCommandEvent = 3, // 0 validate or 1 execute, 0 "SelectAll" or another name
    kComposition = 4,  // n, n units
    kClipboard = 5,    // n, n units
    kSetText = 6,      // n, n units
    kCaret = 7,        // position (int8)
    kAnchor = 8,       // position (int8)
    kFocus = 9,        // position (int8)
    kContentKind = 10, // kind (0-10, 10 beyond the presets)
    kLimit = 11,       // limit (int8, negatives too)
    kLineMode = 12,    // mode (0-2)
    kPlatform = 13,    // 0 this device, 1 a desktop
    kFieldAction = 14, // 0 select, 1 deselect, 2 tap, 3 read-only, 4 keyboard line, 5 masked, 6 drag
    kFrames = 15,      // 1-4 frames
    kOperationCount = 16,
};

// Keys the field handles, then characters it may take.
const uint16_t kKeys[] = {8, 13, 271, 27, 97, 99, 118, 120, 127, 273, 274, 275, 276, 278, 279, 9, 0, 65, 32, 300};
constexpr size_t kMaxFrames = 96;

GfxDeviceRecording* gDevice = nullptr;
InputManager* gInput = nullptr;
dynamic_array<int32_t> gKeptObjects(kMemLabelTempAlloc);

struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    bool More() const { return at < size; }
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    Ref<System::String> Units()
    {
        const int32_t n = Byte() % 24;
        std::vector<char16_t> units;
        for (int32_t i = 0; i < n && More(); ++i) {
            const uint8_t low = Byte();
            units.push_back(static_cast<char16_t>(low | (Byte() << 8)));
        }
        return tarnic_string_new_utf16(units.data(), static_cast<int32_t>(units.size()));
    }
};

template <class T> Ref<T> AddScript(GameObject& object)
{
    auto* behaviour = static_cast<::ScriptBehaviour*>(AddComponent(object, 114, T::StaticClass(), nullptr));
    return behaviour != nullptr ? TarnicCast<T>(static_cast<TarnicObject*>(behaviour->GetInstance())) : nullptr;
}

Ref<VorlaEngine::RectTransform> RectOf(GameObject& object)
{
    return TarnicCast<VorlaEngine::RectTransform>(static_cast<TarnicObject*>(GetManagedWrapper(object.GetTransform())));
}

GameObject* MakeRect(const char* name, GameObject* parent, float w, float h)
{
    GameObject* object = CreateGameObject(name, "RectTransform", nullptr);
    if (parent != nullptr)
        object->GetTransform()->SetParent(parent->GetTransform(), false);
    RectOf(*object)->set_sizeDelta(VorlaEngine::Vector2(w, h));
    return object;
}

// A font of fixed glyphs for codes 32-126, 10 units wide, lines 20 high.
TextRenderingPrivate::Font* MakeFont()
{
    auto* font = static_cast<TextRenderingPrivate::Font*>(
        CreateObjectByClassID(TextRenderingPrivate::Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    font->Reset();
    font->SetFontSize(14);
    for (int code = 32; code < 127; ++code) {
        CharacterInfo info;
        info.index = static_cast<uint32_t>(code);
        info.vert = Rectf(0.0f, 10.0f, 10.0f, -10.0f);
        info.uv = Rectf(0.0f, 0.0f, 0.01f, 0.01f);
        info.advance = 10.0f;
        font->GetCharacterRects().push_back(info);
    }
    font->RebuildCharacterCache();
    font->SetLineMetrics(10.0f, 0.0f, 20.0f);
    return font;
}

struct FieldScene
{
    GameObject* canvas = nullptr;
    GameObject* events = nullptr;
    Ref<InputField> field;
};

FieldScene BuildScene()
{
    FieldScene scene;
    scene.canvas = CreateGameObject("Canvas", "RectTransform", nullptr);
    static_cast<UI::Canvas*>(AddComponent(*scene.canvas, UI::Canvas::kClassID))
        ->SetRenderMode(UI::Canvas::kScreenSpaceOverlay);
    AddScript<VorlaEngine::UI::GraphicRaycaster>(*scene.canvas);
    scene.events = CreateGameObject("Events", "RectTransform", nullptr);
    AddScript<VorlaEngine::EventSystems::EventSystem>(*scene.events);
    AddScript<VorlaEngine::EventSystems::StandaloneInputModule>(*scene.events);
    GameObject* object = MakeRect("Field", scene.canvas, 200, 60);
    AddComponent(*object, UI::CanvasRenderer::kClassID);
    AddScript<VorlaEngine::UI::Image>(*object);
    GameObject* labelObject = MakeRect("Label", object, 180, 40);
    AddComponent(*labelObject, UI::CanvasRenderer::kClassID);
    Ref<VorlaEngine::UI::Text> label = AddScript<VorlaEngine::UI::Text>(*labelObject);
    label->set_font(TarnicCast<VorlaEngine::Font>(static_cast<TarnicObject*>(GetManagedWrapper(MakeFont()))));
    label->set_fontSize(14);
    scene.field = AddScript<InputField>(*object);
    scene.field->set_textLabel(label);
    scene.field->set_enabled(false);
    scene.field->set_enabled(true);
    return scene;
}

void Frame()
{
    ShellUpdateTouches();
    PlayerLoop();
    ShellRepaintHook();
    gDevice->ClearEntries();
}

void CheckIndices(const Ref<InputField>& field)
{
    const int32_t length = field->get_text() ? field->get_text()->get_Length() : 0;
    if (field->m_CaretIndex < 0 || field->m_CaretIndex > length || field->m_SelectionEndIndex < 0 ||
        field->m_SelectionEndIndex > length) {
        std::fprintf(stderr, "caret %d or selection end %d outside the text of %d units\n", field->m_CaretIndex,
                     field->m_SelectionEndIndex, length);
        std::abort();
    }
}

void QueueGUIEvent(int32_t type, uint16_t keyCode, char16_t character, int32_t modifiers, const char* command)
{
    InputEvent event;
    event.type = type;
    event.keyCode = keyCode;
    event.character = character;
    event.modifiers = modifiers;
    if (command != nullptr)
        event.SetCommandName(command);
    GetGUIEventManager().QueueEvent(event);
}

void FieldAction(FieldScene& scene, uint8_t action, size_t& frames)
{
    Ref<InputField> field = scene.field;
    Ref<VorlaEngine::EventSystems::EventSystem> system = VorlaEngine::EventSystems::EventSystem::get_current();
    switch (action % 7) {
    case 0:
        if (system)
            system->SetSelectedGameObject(field->get_gameObject());
        break;
    case 1:
        if (system)
            system->SetSelectedGameObject(nullptr);
        break;
    case 2: // the field is at the screen's centre (375 x 667 points)
        ShellInputTouch(1, 0, 187.5, 333.5);
        Frame();
        ++frames;
        ShellInputTouch(1, 3, 187.5, 333.5);
        break;
    case 3:
        field->set_readOnly(!field->get_readOnly());
        break;
    case 4:
        field->set_hideMobileInput(!field->get_hideMobileInput());
        break;
    case 5:
        field->set_inputType(field->get_inputType() == InputField::InputKind::Masked ? InputField::InputKind::Normal
                                                                                     : InputField::InputKind::Masked);
        break;
    default: // a drag from the field's centre out past its left edge
        ShellInputTouch(2, 0, 187.5, 333.5);
        Frame();
        ShellInputTouch(2, 1, 120.0, 333.5);
        Frame();
        ShellInputTouch(2, 1, 20.0, 333.5);
        Frame();
        frames += 3;
        ShellInputTouch(2, 3, 20.0, 333.5);
        break;
    }
}

void Run(FieldScene& scene, Reader& in, size_t& frames)
{
    Ref<InputField> field = scene.field;
    switch (in.Byte() % kOperationCount) {
    case kKeyboardText: {
        Ref<System::String> text = in.Units();
        ShellKeyboardTypeText(tarnic_string_to_utf8(text.Get()).c_str());
        break;
    }
    case kKeyboardKey: {
        const uint8_t key = in.Byte() % 3;
        ShellKeyboardPressKey(key == 0   ? kShellKeyboardReturn
                              : key == 1 ? kShellKeyboardEscape
                                         : kShellKeyboardBackspace);
        break;
    }
    case kKeyEvent: {
        const uint8_t pick = in.Byte();
        const uint8_t modifiers = in.Byte();
        const uint8_t low = in.Byte();
        const char16_t character = static_cast<char16_t>(low | (in.Byte() << 8));
        // Most picks name a handled key; the rest are key codes themselves.
        constexpr size_t kKeyCount = sizeof(kKeys) / sizeof(kKeys[0]);
        const uint16_t key = pick < kKeyCount * 8 ? kKeys[pick % kKeyCount] : pick;
        QueueGUIEvent(4, key, character, modifiers & 15, nullptr);
        break;
    }
    case kCommandEvent: {
        const uint8_t kind = in.Byte();
        QueueGUIEvent((kind & 1) ? 14 : 13, 0, 0, 0, (kind & 2) ? "Copy" : "SelectAll");
        break;
    }
    case kComposition:
        gInput->m_CompositionString = tarnic_string_to_utf8(in.Units().Get()).c_str();
        break;
    case kClipboard:
        VorlaEngine::GUIUtility::set_systemCopyBuffer(in.Units());
        break;
    case kSetText:
        field->set_text(in.Units());
        break;
    case kCaret:
        field->set_caretPosition(static_cast<int8_t>(in.Byte()));
        break;
    case kAnchor:
        field->set_selectionAnchorPosition(static_cast<int8_t>(in.Byte()));
        break;
    case kFocus:
        field->set_selectionFocusPosition(static_cast<int8_t>(in.Byte()));
        break;
    case kContentKind:
        field->set_contentKind(static_cast<InputField::ContentKind>(in.Byte() % 11));
        break;
    case kLimit:
        field->set_characterLimit(static_cast<int8_t>(in.Byte()));
        break;
    case kLineMode:
        field->set_lineMode(static_cast<InputField::LineMode>(in.Byte() % 3));
        break;
    case kPlatform:
        InputField::GetStatics().s_PlatformOverride = (in.Byte() & 1) ? 2 : -1;
        break;
    case kFieldAction:
        FieldAction(scene, in.Byte(), frames);
        break;
    default: {
        const int count = 1 + in.Byte() % 4;
        for (int i = 0; i < count && frames < kMaxFrames; ++i, ++frames) {
            Frame();
            CheckIndices(field);
        }
        break;
    }
    }
    CheckIndices(field);
}

void ForgetScene(FieldScene& scene)
{
    scene.field = nullptr;
    DestroyObjectImmediate(scene.canvas);
    DestroyObjectImmediate(scene.events);
    dynamic_array<int32_t> ids(kMemLabelTempAlloc);
    FindInstanceIDsOfType(Object::kClassID, ids, true);
    for (int32_t id : ids) {
        if (std::binary_search(gKeptObjects.begin(), gKeptObjects.end(), id))
            continue;
        if (Object* object = Object::IDToPointer(id))
            DestroyObjectImmediate(object);
    }
}

// One seed: operations as bytes.
struct Seed
{
    const char* name;
    std::vector<uint8_t> bytes;
};

std::vector<uint8_t> Units(const char* ascii)
{
    std::vector<uint8_t> out{static_cast<uint8_t>(std::char_traits<char>::length(ascii))};
    for (const char* c = ascii; *c != 0; ++c)
        out.insert(out.end(), {static_cast<uint8_t>(*c), 0});
    return out;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

void WriteSeeds(const std::string& folder)
{
    const std::vector<uint8_t> select = {kFieldAction, 0, kFrames, 1};
    const Seed seeds[] = {
        {"typing", Join({{kContentKind, 5, kLimit, 12},
                         select,
                         {kKeyboardText},
                         Units("john smith"),
                         {kFrames, 1, kKeyboardKey, 0, kFrames, 2}})},
        {"paste", Join({{kPlatform, 1, kClipboard},
                        Units("a\x01"
                              "b\tc"),
                        select,
                        {kKeyEvent, 6, 2, 'v', 0},
                        {kKeyEvent, 0, 0, 0, 0, kKeyEvent, 12, 1, 0, 0, kKeyEvent, 7, 2, 'x', 0, kFrames, 2}})},
        {"composition", Join({{kPlatform, 1, kSetText},
                              Units("abcd"),
                              select,
                              {kAnchor, 1, kFocus, 4, kComposition},
                              Units("xyz"),
                              {kKeyEvent, 0, 0, 0, 0, kKeyEvent, 8, 0, 0, 0, kFrames, 2}})},
        {"masked", Join({{kContentKind, 7, kFieldAction, 4},
                         select,
                         {kKeyboardText},
                         Units("secret"),
                         {kFrames, 1, kPlatform, 1, kKeyEvent, 5, 2, 'c', 0, kKeyboardKey, 1, kFrames, 2}})},
        {"many-lines",
         Join({{kLineMode, 2, kPlatform, 1, kSetText},
               Units("one\ntwo\nthree four five"),
               select,
               {kKeyEvent, 9, 0,         0, 0,         kKeyEvent, 10,           1, 0,       0, kKeyEvent, 1, 0,
                '\r',      0, kLineMode, 1, kPlatform, 0,         kFieldAction, 1, kFrames, 1},
               select,
               {kKeyboardText},
               Units("x\ny"),
               {kFrames, 3}})},
    };
    for (const Seed& seed : seeds) {
        FILE* file = std::fopen((folder + "/" + seed.name).c_str(), "wb");
        if (file == nullptr || std::fwrite(seed.bytes.data(), 1, seed.bytes.size(), file) != seed.bytes.size())
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
        if (file != nullptr)
            std::fclose(file);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    InitializeEngine();
    SetStackTraceLogTypeForAll(kStackTraceLogNone);
    FinishMessageRegistration();
    gDevice = new GfxDeviceRecording();
    SetGfxDevice(gDevice);
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    if (!StartManagedTestDomain("vorla-fuzz-input-field", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    auto* time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);
    // The shell as the player starts it: the phone's screen, input manager, view and touches.
    RegisterVorlaAppController();
    UIDevice::Current().systemVersion = "9.3";
    DetectIOSVersionFlags();
    ResetScreenManagerIPhoneState();
    InstallScreenManagerIPhone();
    InitScreenManager();
    gInput = static_cast<InputManager*>(
        CreateObjectByClassID(InputManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    SetManagerInContext(ManagerContext::kInputManager, gInput);
    auto* controller = static_cast<VorlaAppController*>(ObjCCreateInstance(ObjCGetClass("VorlaAppController")));
    ObjCSend(controller, "init");
    controller->_vorlaView = CreateVorlaViewFromMainScreen();
    ShellSetScreenSize(750, 1334);
    ShellInitTouchInput();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        WriteSeeds(seeds);
    FindInstanceIDsOfType(Object::kClassID, gKeptObjects, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FieldScene scene = BuildScene();
    Reader in{data, size};
    size_t frames = 0;
    while (in.More() && frames < kMaxFrames)
        Run(scene, in, frames);
    Frame();
    CheckIndices(scene.field);
    InputField::GetStatics().s_PlatformOverride = -1;
    gInput->m_CompositionString = "";
    KeyboardDelegateDestroy();
    ShellInputReset();
    ResetTouches();
    GetGUIEventManager().Clear();
    Frame();
    ForgetScene(scene);
    // Keyboards other code dropped free their native records in their finalizers.
    tarnic_gc_collect();
    tarnic_gc_wait_for_pending_finalizers();
    if (gDevice->IsInsideFrame())
        gDevice->EndFrame();
    return 0;
}
