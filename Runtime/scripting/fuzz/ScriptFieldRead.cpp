// Feeds a damaged level file whose GameObject holds two script components (or one holding
// GUI styles and a rect offset that refer to a stored texture and font) to the player's
// scene load: the file is read through the persistent manager, the scripts are bound and
// their fields read by the stream, byte-swapped or checked reader as the file asks (an
// older layout of a class goes through the checked reader's conversions), the awake queue
// runs, then one frame of the player loop. The header's size and checksum are fixed up as
// in the serialized-file target. With VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes
// the seeds there: without type trees, with them in both byte orders, and older layouts.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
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
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/testing/ScriptLevelFile.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/fuzz/SerializedFileFuzzing.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/text-and-ui/imgui/GUIStyle.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/textures/Texture2D.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/text/Font.h"

namespace FuzzScripts {

using System::Collections::Generic::List;
using VorlaEngine::ScriptBehaviour;

class Cargo : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Cargo, System::Object)
    Cargo() : m_Weight(5) {}
    int32_t m_Weight;
    Ref<System::String> m_Label;
};

// The layouts the reading program has.
class Ship : public ScriptBehaviour
{
    TARNIC_CLASS(Ship, ScriptBehaviour)
    int32_t m_Lives;
    float m_Speed;
    Ref<System::String> m_Callsign;
    VorlaEngine::Vector3 m_Where;
    Ref<Array<int32_t>> m_Slots;
    Ref<List<float>> m_Route;
    Ref<Cargo> m_Cargo;
    Ref<VorlaEngine::Object> m_Target;
};

class Gun : public ScriptBehaviour
{
    TARNIC_CLASS(Gun, ScriptBehaviour)
    int16_t m_Small;
    VorlaEngine::Color32 m_Tint;
    Ref<Array<uint8_t>> m_Bytes;
    double m_Heat;
    Ref<Array<Ref<System::String>>> m_Names;
};

// Older layouts of the two, written under the current classes' names: m_Lives was a float
// and m_Speed an int, m_Where a Vector2, m_Route an array; the gun's m_Small an int, its
// m_Heat a float, and a field that went.
class ShipOld : public ScriptBehaviour
{
    TARNIC_CLASS(ShipOld, ScriptBehaviour)
    float m_Lives;
    int32_t m_Speed;
    VorlaEngine::Vector2 m_Where;
    Ref<Array<float>> m_Route;
    int32_t m_Dropped;
    Ref<Cargo> m_Cargo;
};

class GunOld : public ScriptBehaviour
{
    TARNIC_CLASS(GunOld, ScriptBehaviour)
    int32_t m_Small;
    float m_Heat;
    Ref<Array<int32_t>> m_Bytes;
    Ref<System::String> m_Gone;
};

// Styles, an array of them and an offset: the style bodies and their references.
class Panel : public ScriptBehaviour
{
    TARNIC_CLASS(Panel, ScriptBehaviour)
    Ref<VorlaEngine::GUIStyle> m_Style;
    Ref<Array<Ref<VorlaEngine::GUIStyle>>> m_Styles;
    Ref<VorlaEngine::RectOffset> m_Offset;
};

} // namespace FuzzScripts

using namespace FuzzScripts;

namespace {
const uint32_t kSerializableClass = 0x2000;
}

TARNIC_DEFINE_CLASS(FuzzScripts::Cargo, "FuzzScripts", "Cargo", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializableClass);
    TARNIC_FIELD(b, Cargo, m_Weight);
    TARNIC_FIELD(b, Cargo, m_Label);
})
TARNIC_DEFINE_CLASS(FuzzScripts::Ship, "FuzzScripts", "Ship", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Ship, m_Lives);
    TARNIC_FIELD(b, Ship, m_Speed);
    TARNIC_FIELD(b, Ship, m_Callsign);
    TARNIC_FIELD(b, Ship, m_Where);
    TARNIC_FIELD(b, Ship, m_Slots);
    TARNIC_FIELD(b, Ship, m_Route);
    TARNIC_FIELD(b, Ship, m_Cargo);
    TARNIC_FIELD(b, Ship, m_Target);
})
TARNIC_DEFINE_CLASS(FuzzScripts::Gun, "FuzzScripts", "Gun", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Gun, m_Small);
    TARNIC_FIELD(b, Gun, m_Tint);
    TARNIC_FIELD(b, Gun, m_Bytes);
    TARNIC_FIELD(b, Gun, m_Heat);
    TARNIC_FIELD(b, Gun, m_Names);
})
TARNIC_DEFINE_CLASS(FuzzScripts::Panel, "FuzzScripts", "Panel", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, Panel, m_Style);
    TARNIC_FIELD(b, Panel, m_Styles);
    TARNIC_FIELD(b, Panel, m_Offset);
})
TARNIC_DEFINE_CLASS(FuzzScripts::ShipOld, "FuzzScripts", "ShipOld", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ShipOld, m_Lives);
    TARNIC_FIELD(b, ShipOld, m_Speed);
    TARNIC_FIELD(b, ShipOld, m_Where);
    TARNIC_FIELD(b, ShipOld, m_Route);
    TARNIC_FIELD(b, ShipOld, m_Dropped);
    TARNIC_FIELD(b, ShipOld, m_Cargo);
})
TARNIC_DEFINE_CLASS(FuzzScripts::GunOld, "FuzzScripts", "GunOld", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GunOld, m_Small);
    TARNIC_FIELD(b, GunOld, m_Heat);
    TARNIC_FIELD(b, GunOld, m_Bytes);
    TARNIC_FIELD(b, GunOld, m_Gone);
})

namespace {

std::string gLevelPath;

ScriptingClassPtr ClassOf(const char* name)
{
    return ManagedClassFromNamespaceAndName("FuzzScripts", name);
}

// Field values for the seeds: every field set, the references between the two.
void FillSeed(ScriptingObjectPtr instance, int index)
{
    if (ManagedObjectGetClass(instance) == ClassOf("Ship")) {
        Ship* ship = static_cast<Ship*>(instance);
        ship->m_Lives = 3;
        ship->m_Speed = 2.5f;
        ship->m_Callsign = tarnic_string_new("Vorla One");
        ship->m_Where = {1.0f, 2.0f, 3.0f};
        ship->m_Slots = Array<int32_t>::New(3);
        for (int i = 0; i < 3; ++i)
            ship->m_Slots[i] = 100 + i;
        ship->m_Route = TarnicNew<List<float>>();
        ship->m_Route->Add(0.5f);
        ship->m_Route->Add(-4.0f);
        ship->m_Cargo = Ref<Cargo>(static_cast<Cargo*>(ManagedObjectNew(ClassOf("Cargo"))));
        ship->m_Cargo->m_Weight = 70;
        ship->m_Cargo->m_Label = tarnic_string_new("crates");
    } else if (ManagedObjectGetClass(instance) == ClassOf("Gun")) {
        Gun* gun = static_cast<Gun*>(instance);
        gun->m_Small = -300;
        gun->m_Tint = {1, 2, 3, 4};
        gun->m_Bytes = Array<uint8_t>::New(5);
        for (int i = 0; i < 5; ++i)
            gun->m_Bytes[i] = static_cast<uint8_t>(i + 1);
        gun->m_Heat = 1.0 / 3.0;
        gun->m_Names = Array<Ref<System::String>>::New(2);
        gun->m_Names[0] = tarnic_string_new("left");
        gun->m_Names[1] = tarnic_string_new("right");
    } else if (ManagedObjectGetClass(instance) == ClassOf("ShipOld")) {
        ShipOld* ship = static_cast<ShipOld*>(instance);
        ship->m_Lives = 2.75f;
        ship->m_Speed = 9;
        ship->m_Where = {5.0f, 6.0f};
        ship->m_Route = Array<float>::New(2);
        ship->m_Route[0] = 1.5f;
        ship->m_Route[1] = 2.5f;
        ship->m_Dropped = 99;
    } else if (ManagedObjectGetClass(instance) == ClassOf("GunOld")) {
        GunOld* gun = static_cast<GunOld*>(instance);
        gun->m_Small = 70000;
        gun->m_Heat = 0.25f;
        gun->m_Bytes = Array<int32_t>::New(2);
        gun->m_Bytes[0] = 7;
        gun->m_Bytes[1] = 300;
        gun->m_Gone = tarnic_string_new("gone");
    }
    (void)index;
}

// A panel's styles with a background on the texture and the font, and its offset.
void FillPanel(ScriptingObjectPtr instance, Object* texture, Object* font)
{
    Panel* panel = static_cast<Panel*>(instance);
    panel->m_Style = TarnicNew<VorlaEngine::GUIStyle>();
    panel->m_Style->set_name(tarnic_string_new("Panel"));
    panel->m_Style->set_fontSize(12);
    panel->m_Style->set_wordWrap(true);
    panel->m_Style->get_padding()->set_left(2);
    panel->m_Style->set_font(static_cast<VorlaEngine::Font*>(GetManagedWrapper(font)));
    static_cast<::GUIStyle*>(panel->m_Style->m_Ptr)->m_Hover.m_Background = PPtr<::Texture2D>(texture->GetInstanceID());
    panel->m_Styles = Array<Ref<VorlaEngine::GUIStyle>>::New(2);
    panel->m_Styles[0] = TarnicNew<VorlaEngine::GUIStyle>(panel->m_Style);
    panel->m_Styles[1] = TarnicNew<VorlaEngine::GUIStyle>();
    panel->m_Offset = TarnicNew<VorlaEngine::RectOffset>();
    panel->m_Offset->set_top(3);
}

void WriteStyleSeeds(const std::string& folder)
{
    Object* texture = CreateObjectByClassID(::Texture2D::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    static_cast<::Texture2D*>(texture)->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1, 0);
    Object* font =
        CreateObjectByClassID(TextRenderingPrivate::Font::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    const struct
    {
        const char* name;
        bool typeTrees;
        bool otherByteOrder;
    } forms[] = {{"styles-plain-native", false, false},
                 {"styles-trees-native", true, false},
                 {"styles-trees-swapped", true, true}};
    for (const auto& form : forms) {
        LoadedLevelOptions options;
        options.fill = [&](ScriptingObjectPtr instance, int) { FillPanel(instance, texture, font); };
        options.typeTrees = form.typeTrees;
        options.otherByteOrder = form.otherByteOrder;
        options.stored = {texture, font};
        if (!WriteScriptLevelFile(folder + "/" + form.name, {ClassOf("Panel")}, true, options))
            std::fprintf(stderr, "The seed '%s' could not be written\n", form.name);
    }
    DestroyObjectImmediate(texture);
    DestroyObjectImmediate(font);
}

void WriteSeeds(const std::string& folder)
{
    WriteStyleSeeds(folder);
    const struct
    {
        const char* name;
        bool typeTrees;
        bool otherByteOrder;
        bool older;
    } forms[] = {{"plain-native", false, false, false},
                 {"trees-native", true, false, false},
                 {"trees-swapped", true, true, false},
                 {"older-layout-native", true, false, true},
                 {"older-layout-swapped", true, true, true}};
    for (const auto& form : forms) {
        LoadedLevelOptions options;
        options.fill = &FillSeed;
        options.typeTrees = form.typeTrees;
        options.otherByteOrder = form.otherByteOrder;
        if (form.older)
            options.readClasses = {ClassOf("Ship"), ClassOf("Gun")};
        const std::vector<ScriptingClassPtr> classes =
            form.older ? std::vector<ScriptingClassPtr>{ClassOf("ShipOld"), ClassOf("GunOld")}
                       : std::vector<ScriptingClassPtr>{ClassOf("Ship"), ClassOf("Gun")};
        if (!WriteScriptLevelFile(folder + "/" + form.name, classes, true, options))
            std::fprintf(stderr, "The seed '%s' could not be written\n", form.name);
    }
}

// The objects alive before any input (the managers, the domain's): kept.
dynamic_array<int32_t> gKeptObjects(kMemLabelTempAlloc);

// Everything the load left (the scene's hierarchies, the file's other objects, what their
// repair made), then the scene records and the persistent manager.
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
    ManagedTestDomainOptions options;
    options.delayedCallManager = true;
    if (!StartManagedTestDomain("vorla-fuzz-scripts", options)) {
        std::fprintf(stderr, "The fuzz target could not start its managed domain\n");
        std::abort();
    }
    std::atexit(&RemoveManagedTestDomainFolder);
    RegisterAllConverters();
    // The nested class is serialized from a script assembly: this program's is one.
    ScriptAssemblyManager& manager = GetManagedTestDomainManager();
    if (manager.GetAssemblyIndex(ManagedClassGetImage(Cargo::StaticClass())) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(Cargo::StaticClass())));
    TimeManager* time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
    time->Reset();
    time->ResetTime(true);
    SetManagerInContext(ManagerContext::kTimeManager, time);

    const std::string& file = FuzzFilePath();
    gLevelPath = file.substr(0, file.rfind('/')) + "/vorla-fuzz-level-" + std::to_string(static_cast<long>(getpid()));
    CreatePersistentManager();
    if (const char* seeds = std::getenv("VORLA_FUZZ_WRITE_SEEDS"))
        WriteSeeds(seeds);
    DestroyPersistentManager();
    FindInstanceIDsOfType(Object::kClassID, gKeptObjects, true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    bytes.AssignRange(data, data + size);
    FixSerializedFileHeader(bytes.data(), bytes.size());
    FILE* out = std::fopen(gLevelPath.c_str(), "wb");
    if (out == nullptr)
        return 0;
    const bool written = bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    std::fclose(out);
    if (!written)
        return 0;
    CreatePersistentManager();
    Scene* scene =
        GetSceneManager()->LoadScene("Assets/level0.scene", gLevelPath.c_str(), (gLevelPath + ".sharedassets").c_str(),
                                     SceneLoadToken{}, 1, kSceneLoadAdditive);
    PlayerLoop();
    ForgetLevel(scene);
    std::remove(gLevelPath.c_str());
    return 0;
}
