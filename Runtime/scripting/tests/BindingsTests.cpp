// Internal calls through the engine API's wrappers, the text asset's calls and stored form,
// and the script object's stored form.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <unistd.h>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptingThreadGuard.h"
#include "Runtime/scripting/TextAsset.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/Hash128.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/TextAsset.h"
#include "Scripting/VorlaEngine/VorlaException.h"

namespace BindingTests {

// Wrappers over calls the engine does not register, or registers here for the test.
class Calls : public System::Object
{
    TARNIC_CLASS(Calls, System::Object)
    static void Missing()
    {
        typedef void (*Native)();
        TARNIC_ICALL(Native, "BindingTests.Calls::Missing()")();
    }
    static int32_t TwiceInt(int32_t value)
    {
        typedef int32_t (*Native)(int32_t);
        return TARNIC_ICALL(Native, "BindingTests.Calls::Twice(System.Int32)")(value);
    }
    static int32_t TwiceFloat(int32_t value)
    {
        typedef int32_t (*Native)(int32_t);
        return TARNIC_ICALL(Native, "BindingTests.Calls::Twice(System.Single)")(value);
    }
    static VorlaEngine::Vector3 get_nothing()
    {
        VorlaEngine::Vector3 value = {};
        typedef void (*Native)(VorlaEngine::Vector3*);
        TARNIC_ICALL(Native, "BindingTests.Calls::INTERNAL_get_nothing(VorlaEngine.Vector3&)")(&value);
        return value;
    }
    static int32_t Racy()
    {
        typedef int32_t (*Native)();
        return TARNIC_ICALL(Native, "BindingTests.Calls::Racy()")();
    }
};

} // namespace BindingTests

TARNIC_DEFINE_CLASS(BindingTests::Calls, "BindingTests", "Calls", TarnicNoMembers)

namespace {

int32_t Twice(int32_t value)
{
    return value * 2;
}
void WritesNothing(VorlaEngine::Vector3*) {}
int32_t Racy()
{
    return 5;
}

struct RegisterTestCalls
{
    RegisterTestCalls()
    {
        RegisterInternalCall("BindingTests.Calls::Twice", reinterpret_cast<const void*>(&Twice));
        RegisterInternalCall("BindingTests.Calls::INTERNAL_get_nothing", reinterpret_cast<const void*>(&WritesNothing));
        RegisterInternalCall("BindingTests.Calls::Racy", reinterpret_cast<const void*>(&Racy));
    }
};

// Runs the managed code and gives back the exception it raised (null when none).
template <class F> System::Exception* Raised(F code)
{
    try {
        code();
    } catch (const TarnicExceptionWrapper& wrapper) {
        return wrapper.GetException();
    }
    return nullptr;
}

std::string MessageOf(System::Exception* exception)
{
    return exception != nullptr ? ManagedStringToUtf8(exception->m_Message.Get()).c_str() : "<none>";
}

template <class Native> Native Resolve(const char* name)
{
    return reinterpret_cast<Native>(const_cast<void*>(tarnic_codegen_resolve_icall(name)));
}

TEST(InternalCalls, TransformAndComponentCallsReachTheEngineAndRefuseMissingObjects)
{
    GameObject& gameObject = *CreateGameObjectWithTransform("bound");
    Transform& transform = *gameObject.GetTransform();
    auto* managedTransform = static_cast<VorlaEngine::Transform*>(GetManagedWrapper(&transform));
    managedTransform->set_localPosition(VorlaEngine::Vector3{1.0f, 2.0f, 3.0f});
    EXPECT_EQ(transform.GetLocalPosition().y, 2.0f);
    EXPECT_EQ(managedTransform->get_localPosition().z, 3.0f);

    TestCamera& camera = *static_cast<TestCamera*>(AddComponent(gameObject, TestCamera::kClassID, nullptr, nullptr));
    auto* managedCamera = static_cast<VorlaEngine::Component*>(GetManagedWrapper(&camera));
    EXPECT_EQ(managedCamera->get_transform().Get(), managedTransform);

    // A null receiver (as a wrapper passes it) and a destroyed one.
    typedef void (*SetPosition)(ScriptingObjectPtr, const Vector3f*);
    typedef ScriptingObjectPtr (*GetTransform)(ScriptingObjectPtr);
    auto setPosition = Resolve<SetPosition>("VorlaEngine.Transform::INTERNAL_set_localPosition(VorlaEngine.Vector3&)");
    auto getTransform = Resolve<GetTransform>("VorlaEngine.Component::get_transform()");
    const Vector3f position(4.0f, 5.0f, 6.0f);
    DestroyObjectImmediate(&gameObject, true);
    for (ScriptingObjectPtr receiver :
         {static_cast<ScriptingObjectPtr>(nullptr), static_cast<ScriptingObjectPtr>(managedTransform)}) {
        System::Exception* set = Raised([&] { setPosition(receiver, &position); });
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->m_Class, System::NullReferenceException::StaticClass());
        EXPECT_EQ(MessageOf(set), "");
    }
    for (ScriptingObjectPtr receiver :
         {static_cast<ScriptingObjectPtr>(nullptr), static_cast<ScriptingObjectPtr>(managedCamera)}) {
        System::Exception* get = Raised([&] { getTransform(receiver); });
        ASSERT_NE(get, nullptr);
        EXPECT_EQ(get->m_Class, System::NullReferenceException::StaticClass());
        EXPECT_EQ(MessageOf(get), "");
    }

    // A component on no game object.
    Object* detached = CreateObjectByClassID(TestCamera::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    auto* managedDetached = static_cast<VorlaEngine::Component*>(GetManagedWrapper(detached));
    System::Exception* notAttached = Raised([&] { managedDetached->get_transform(); });
    ASSERT_NE(notAttached, nullptr);
    EXPECT_EQ(notAttached->m_Class, VorlaEngine::VorlaException::StaticClass());
    EXPECT_EQ(MessageOf(notAttached), "The component is not attached to any game object!");
    DestroySingleObject(detached);
}

// Destroying objects from scripts, creating script objects, and the receiver checks of the
// coroutine calls.
TEST(InternalCalls, ObjectAndManagedAssetCallsAndTheCoroutineCallsReceiverChecks)
{
    typedef void (*DestroyImmediate)(ScriptingObjectPtr, int32_t);
    typedef void (*Destroy)(ScriptingObjectPtr, float);
    typedef ScriptingObjectPtr (*CreateInstance)(ScriptingStringPtr);
    typedef ScriptingObjectPtr (*StartAuto)(ScriptingObjectPtr, ScriptingObjectPtr);
    typedef void (*StopAuto)(ScriptingObjectPtr, ScriptingObjectPtr);
    auto destroyImmediate =
        Resolve<DestroyImmediate>("VorlaEngine.Object::DestroyImmediate(VorlaEngine.Object,System.Boolean)");
    auto destroy = Resolve<Destroy>("VorlaEngine.Object::Destroy(VorlaEngine.Object,System.Single)");
    auto createInstance = Resolve<CreateInstance>("VorlaEngine.ManagedAsset::CreateInstance(System.String)");
    auto startAuto =
        Resolve<StartAuto>("VorlaEngine.ScriptBehaviour::StartCoroutine_Auto(System.Collections.IEnumerator)");
    auto stopAuto = Resolve<StopAuto>("VorlaEngine.ScriptBehaviour::StopCoroutine_Auto(VorlaEngine.Coroutine)");
    ASSERT_NE(nullptr, destroyImmediate);
    ASSERT_NE(nullptr, destroy);
    ASSERT_NE(nullptr, createInstance);
    ASSERT_NE(nullptr, Resolve<Destroy>("VorlaEngine.Object::DestroyObject(VorlaEngine.Object,System.Single)"));
    ASSERT_NE(nullptr, Resolve<CreateInstance>("VorlaEngine.ManagedAsset::CreateInstanceFromType(System.Type)"));
    ASSERT_NE(nullptr, Resolve<CreateInstance>(
                           "VorlaEngine.ManagedAsset::Internal_CreateManagedAsset(VorlaEngine.ManagedAsset)"));
    ASSERT_NE(nullptr, startAuto);
    ASSERT_NE(nullptr, stopAuto);

    GameObject& gameObject = *CreateGameObjectWithTransform("doomed");
    const int32_t id = gameObject.GetInstanceID();
    ScriptingObjectPtr wrapper = GetManagedWrapper(&gameObject);
    ScriptingObjectPtr transform = GetManagedWrapper(gameObject.GetTransform());
    // The coroutine calls on a receiver that is not a script component, or without routine.
    System::Exception* notScript = Raised([&] { startAuto(transform, transform); });
    ASSERT_NE(nullptr, notScript);
    EXPECT_EQ(notScript->m_Class, System::ArgumentException::StaticClass());
    EXPECT_EQ("Coroutines can only be started from a ScriptBehaviour", MessageOf(notScript));
    for (System::Exception* noRoutine :
         {Raised([&] { startAuto(transform, nullptr); }), Raised([&] { stopAuto(transform, nullptr); })}) {
        ASSERT_NE(nullptr, noRoutine);
        EXPECT_EQ(noRoutine->m_Class, System::NullReferenceException::StaticClass());
        EXPECT_EQ("(null)", MessageOf(noRoutine));
    }
    // Null and destroyed objects are ignored; a live one goes.
    destroy(nullptr, 0.0f);
    destroyImmediate(nullptr, 1);
    destroyImmediate(wrapper, 1);
    EXPECT_EQ(nullptr, Object::IDToPointer(id));
    destroy(wrapper, 0.0f);
    destroyImmediate(wrapper, 0);

    LogCapture log;
    EXPECT_EQ(nullptr, createInstance(ManagedStringFromUtf8Bytes("Nowhere", 7)));
    EXPECT_TRUE(log.Contains("Instance of Nowhere couldn't be created because there is no script with that name."));
}

// The quality setters change the current level with its clamps, and do nothing while no
// quality manager is loaded.
TEST(InternalCalls, QualitySettersReachTheCurrentLevel)
{
    auto setDistance = Resolve<void (*)(float)>("VorlaEngine.QualitySettings::set_shadowDistance(System.Single)");
    auto setResolution =
        Resolve<void (*)(int32_t)>("VorlaEngine.QualitySettings::set_shadowResolution(VorlaEngine.ShadowResolution)");
    auto setSlice = Resolve<void (*)(int32_t)>("VorlaEngine.QualitySettings::set_asyncUploadTimeSlice(System.Int32)");
    setDistance(3.0f);
    QualitySettings* quality = static_cast<QualitySettings*>(
        CreateObjectByClassID(QualitySettings::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    quality->Reset();
    SetManagerInContext(ManagerContext::kQualitySettings, quality);
    setDistance(-5.0f);
    setResolution(7);
    setSlice(100);
    EXPECT_EQ(quality->GetCurrentShadowDistance(), 0.0f);
    EXPECT_EQ(quality->GetCurrent().shadowResolution, 3);
    EXPECT_EQ(quality->GetCurrent().asyncUploadTimeSlice, 33);
    SetManagerInContext(ManagerContext::kQualitySettings, nullptr);
    DestroySingleObject(quality);
}

TEST(InternalCalls, ConventionsOfArgumentsResolutionAndEngineExceptions)
{
    static RegisterTestCalls registered;
    // A null string argument reaches the engine as an empty string.
    ScriptingStringPtr nullString = nullptr;
    EXPECT_TRUE(ManagedStringRefToUtf8(&nullString).empty());
    EXPECT_TRUE(ManagedBoolean(2));
    EXPECT_FALSE(ManagedBoolean(0));

    const std::string longText(6000, 'x');
    System::Exception* cut = Raised([&] { ThrowVorlaException("%s", longText.c_str()); });
    ASSERT_NE(cut, nullptr);
    EXPECT_EQ(MessageOf(cut), std::string(5119, 'x'));

    // Unregistered: every call throws, naming the full name.
    for (int attempt = 0; attempt < 2; ++attempt) {
        System::Exception* missing = Raised([] { BindingTests::Calls::Missing(); });
        ASSERT_NE(missing, nullptr);
        EXPECT_EQ(missing->m_Class, System::MissingMethodException::StaticClass());
        EXPECT_EQ(MessageOf(missing), "BindingTests.Calls::Missing()");
    }
    // One registration serves both overloads; a native that writes nothing leaves zero.
    EXPECT_EQ(BindingTests::Calls::TwiceInt(4), 8);
    EXPECT_EQ(BindingTests::Calls::TwiceFloat(5), 10);
    const VorlaEngine::Vector3 nothing = BindingTests::Calls::get_nothing();
    EXPECT_EQ(nothing.x, 0.0f);
    EXPECT_EQ(nothing.y, 0.0f);
    EXPECT_EQ(nothing.z, 0.0f);

    // Concurrent first calls resolve without a race.
    std::atomic<int> sum{0};
    std::thread a([&] {
        ScriptingThreadGuard guard;
        sum += BindingTests::Calls::Racy();
    });
    std::thread b([&] {
        ScriptingThreadGuard guard;
        sum += BindingTests::Calls::Racy();
    });
    a.join();
    b.join();
    EXPECT_EQ(sum.load(), 10);
}

TEST(TextAssets, TextEndsAtTheFirstZeroByteAndBytesKeepEverything)
{
    struct Case
    {
        std::string content;
        std::string text;
    } cases[] = {{std::string("ab\0cd", 5), "ab"}, {"", ""}, {"plain", "plain"}};
    for (const Case& c : cases) {
        TextAsset* asset = static_cast<TextAsset*>(
            CreateObjectByClassID(TextAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        asset->SetScriptText(EngineString(c.content.data(), c.content.size()));
        auto* managed = static_cast<VorlaEngine::TextAsset*>(GetManagedWrapper(asset));
        ASSERT_NE(managed, nullptr);
        EXPECT_EQ(ManagedStringToUtf8(managed->get_text().Get()).c_str(), c.text);
        Ref<Array<uint8_t>> bytes = managed->get_bytes();
        ASSERT_TRUE(bytes);
        ASSERT_EQ(static_cast<size_t>(bytes->GetLength()), c.content.size());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(
                                  ManagedArrayElementAddress(reinterpret_cast<ScriptingArrayPtr>(bytes.Get()), 0, 1)),
                              c.content.size()),
                  c.content);
        DestroySingleObject(asset);
        EXPECT_EQ(Raised([&] { managed->get_text(); })->m_Class, System::NullReferenceException::StaticClass());
    }
}

TEST(TextAssets, TextAndScriptAssetsReadBackFromAStoredFileWithTypeTrees)
{
    TextAsset* text =
        static_cast<TextAsset*>(CreateObjectByClassID(TextAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    text->SetName("notes");
    text->SetScriptText(EngineString("first line\nsecond", 17));
    text->SetPathName("Assets/notes.txt");
    ScriptAsset* script = static_cast<ScriptAsset*>(
        CreateObjectByClassID(ScriptAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    script->Init(EngineString(), "Ship", "ScriptTests", "Game.dll", false);
    script->SetName("Ship");

    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("vorla-script-assets-" + std::to_string(getpid()));
    {
        SerializedFileWriter writer(true, false);
        writer.MapInstanceID(text->GetInstanceID(), 0, 1);
        writer.MapInstanceID(script->GetInstanceID(), 0, 2);
        ASSERT_TRUE(writer.AddObject(1, *text));
        ASSERT_TRUE(writer.AddObject(2, *script));
        dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
        ASSERT_TRUE(writer.WriteToMemory(bytes));
        FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    const bool own = GetPersistentManagerPtr() == nullptr;
    if (own)
        CreatePersistentManager();
    PersistentManager& manager = GetPersistentManager();
    ASSERT_EQ(0, manager.LoadWholeFileAndIntegrate(path.c_str()));
    auto* loadedText =
        static_cast<TextAsset*>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(path.c_str(), 1)));
    auto* loadedScript =
        static_cast<ScriptAsset*>(Object::IDToPointer(manager.PathAndLocalIDToInstanceID(path.c_str(), 2)));
    ASSERT_NE(loadedText, nullptr);
    ASSERT_NE(loadedScript, nullptr);
    EXPECT_STREQ(loadedText->GetName(), "notes");
    EXPECT_EQ(loadedText->GetScript(), text->GetScript());
    EXPECT_EQ(loadedText->GetPathName(), text->GetPathName());
    EXPECT_STREQ(loadedScript->GetName(), "Ship");
    EXPECT_EQ(loadedScript->GetClassNameString(), "Ship");
    EXPECT_EQ(loadedScript->GetNamespace(), "ScriptTests");
    EXPECT_EQ(loadedScript->GetAssemblyName(), "Game.dll");
    // Woken after the load: the class is resolved.
    EXPECT_EQ(loadedScript->GetClass(), ManagedClassFromNamespaceAndName("ScriptTests", "Ship"));
    // Loaded objects go before their manager, whose instance ids a later manager hands out again.
    DestroySingleObject(loadedText);
    DestroySingleObject(loadedScript);
    if (own)
        DestroyPersistentManager();
    std::filesystem::remove(path);
    for (Object* object : {static_cast<Object*>(text), static_cast<Object*>(script)})
        DestroySingleObject(object);
}

} // namespace

namespace {

// A script object as data of version 1 stored it: the assembly as an identifier.
struct VersionOneScript
{
    EngineString m_Name;
    int32_t m_ExecutionOrder = 0;
    Hash128 m_PropertiesHash;
    EngineString m_ClassName;
    EngineString m_Namespace;
    EngineString m_AssemblyIdentifier;
    bool m_IsEditorScript = false;

    static const char* GetTypeString() { return "ScriptAsset"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", 0x10);
        transfer.Transfer(m_PropertiesHash, "m_PropertiesHash", 0x10);
        transfer.Transfer(m_ClassName, "m_ClassName", 0x10);
        transfer.Transfer(m_Namespace, "m_Namespace", 0x10);
        transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier", 0x10);
        transfer.Transfer(m_IsEditorScript, "m_IsEditorScript", 0x1);
    }
};

TEST(TextAssets, VersionOneScriptsNameTheirAssemblyByIdentifier)
{
    const struct
    {
        const char* identifier;
        const char* assembly;
        const char* nameSpace;
    } cases[] = {{"Vorla Engine Special", "VorlaEngine.dll", "VorlaEngine"},
                 {"Vorla Editor Special", "VorlaEditor.dll", "VorlaEditor"},
                 {"Game", "Assembly - Game.dll", "Stored"}};
    for (const auto& c : cases) {
        VersionOneScript old;
        old.m_Name = "Old";
        old.m_ClassName = "Ship";
        old.m_Namespace = "Stored";
        old.m_AssemblyIdentifier = c.identifier;
        TypeTree stored;
        {
            TypeTreeGenerator generator(0, stored, &old, sizeof(old));
            generator.BeginField("Base", "ScriptAsset", &old, 0);
            generator.SetVersion(1);
            old.Transfer(generator);
            generator.EndField();
        }
        dynamic_array<uint8_t> data(kMemLabelTempAlloc);
        {
            MemoryCacheWriter sink(data);
            StreamWriteTransfer writer(0);
            writer.GetCacheWriter().InitWrite(sink);
            old.Transfer(writer);
            writer.GetCacheWriter().CompleteWriting();
        }
        ScriptAsset* script = static_cast<ScriptAsset*>(
            CreateObjectByClassID(ScriptAsset::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        MemoryCacheReader source(data);
        CheckedReadTransfer transfer;
        BufferedCacheReader& reader =
            transfer.Setup(0, kMemLabelTempAlloc, 0, static_cast<int32_t>(data.size()), stored.Root());
        reader.InitRead(source, 0, data.size());
        script->Transfer(transfer);
        EXPECT_FALSE(reader.HasFailed());
        reader.EndRead();
        EXPECT_EQ(script->GetClassNameString(), "Ship") << c.identifier;
        EXPECT_EQ(script->GetAssemblyName(), c.assembly) << c.identifier;
        EXPECT_EQ(script->GetNamespace(), c.nameSpace) << c.identifier;
        DestroySingleObject(script);
    }
}

} // namespace
