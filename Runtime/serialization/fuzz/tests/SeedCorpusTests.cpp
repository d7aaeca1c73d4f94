// Seed corpus of the serialized-file fuzzer and its header fix-up. The seeds are written
// here: run this program with --gtest_also_run_disabled_tests --gtest_filter=*WriteSeedCorpus
// to rewrite corpus/ReadSerializedFile after a change of the format.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <type_traits>
#include <vector>

#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/camera/QualitySettings.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/input/InputManager.h"
#include "Runtime/settings/BuildSettings.h"
#include "Runtime/settings/PlayerSettings.h"
#include "Runtime/serialization/bundles/AssetBundle.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/testing/LogCapture.h"
#include "Runtime/testing/SeedCorpus.h"

// An older layout of FuzzNode, stored under its class id and type name: its stored tree
// differs from the running one, so loading reads it with the checked reader (type
// conversions, a removed field, a missing field, an array of another element type). Only
// written, never registered: the running class of its id is FuzzNode.
class OlderFuzzNode : public EditorExtension
{
    VORLA_OBJECT_CLASS(OlderFuzzNode, EditorExtension, 7)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    OlderFuzzNode(MemoryLabel label, CreationMode mode) : EditorExtension(label, mode) {}

    EngineString m_Name;
    float m_Value = 0.0f;
    int32_t m_Removed = 0;
    bool m_Flag = false;
    FuzzRef m_Parent;
    dynamic_array<int32_t> m_Shorts;
};

VORLA_IMPLEMENT_OBJECT_CLASS(OlderFuzzNode)

template <class TransferFunction> void OlderFuzzNode::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Name, "m_Name");
    transfer.Transfer(m_Value, "m_Value");
    transfer.Transfer(m_Removed, "m_Removed");
    transfer.Transfer(m_Flag, "m_Flag");
    transfer.Align();
    transfer.Transfer(m_Parent, "m_Parent");
    transfer.Transfer(m_Shorts, "m_Shorts");
}

void OlderFuzzNode::Transfer(StreamWriteTransfer& transfer)
{
    TransferFields(transfer);
}
void OlderFuzzNode::Transfer(StreamReadTransfer& transfer)
{
    TransferFields(transfer);
}
void OlderFuzzNode::Transfer(PPtrRemapTransfer& transfer)
{
    TransferFields(transfer);
}
void OlderFuzzNode::Transfer(TypeTreeGenerator& transfer)
{
    TransferObjectRoot(*this, transfer, "FuzzNode");
}
void OlderFuzzNode::Transfer(SwappedStreamReadTransfer& transfer)
{
    TransferFields(transfer);
}
void OlderFuzzNode::Transfer(CheckedReadTransfer& transfer)
{
    TransferObjectRoot(*this, transfer, "FuzzNode");
}

namespace {
::testing::Environment* const gEnvironment = SeedCorpusEnvironment::Add(SeedCorpusEnvironment::kNullDevice);

const std::filesystem::path kCorpusFolder = SeedCorpusFolder("ReadSerializedFile");
const size_t kMaxSeedSize = 4096;

template <class T> T* NewObject()
{
    return static_cast<T*>(CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
}

struct Seed
{
    std::string name;
    std::vector<uint8_t> bytes;
};

struct SeedLayout
{
    const char* name;
    bool typeTrees;
    bool otherByteOrder;
    bool external;
    bool olderLayout;
    bool scene;
    bool managers = false;
};

// An older-layout node: made directly (its class id names FuzzNode in the registry).
OlderFuzzNode* NewOlderNode()
{
    void* memory = AllocateObjectMemory(sizeof(OlderFuzzNode), alignof(OlderFuzzNode), kMemLabelBaseObject);
    OlderFuzzNode* node = new (memory) OlderFuzzNode(kMemLabelBaseObject, kCreateUnregistered);
    node->AllocateInstanceID();
    return node;
}

// Three nodes referring to each other (one of them later in the file), optionally a
// reference into another file; in the older layout or the current one.
template <class Node> void FillNodes(Node* nodes[3], SerializedFileWriter& writer, const SeedLayout& layout)
{
    const char* names[3] = {"root node with a name past the inline buffer", "child", ""};
    for (int i = 0; i < 3; ++i) {
        nodes[i]->m_Name = names[i];
        nodes[i]->m_Value = static_cast<decltype(nodes[i]->m_Value)>(-17 + i * 1000);
        nodes[i]->m_Flag = i != 1;
        if constexpr (std::is_same_v<Node, FuzzNode>) {
            nodes[i]->m_Small = static_cast<int16_t>(-300 * i - 1);
            nodes[i]->m_Weight = 0.25 + i;
            nodes[i]->m_Big = 0x0102030405060708ll * (i + 1);
            for (int k = 0; k < i * 2; ++k)
                nodes[i]->m_Shorts.push_back(static_cast<int16_t>(k * 4099));
        } else {
            nodes[i]->m_Removed = 99;
            for (int k = 0; k < 3; ++k)
                nodes[i]->m_Shorts.push_back(70000 * k - 5);
        }
        writer.MapInstanceID(nodes[i]->GetInstanceID(), 0, 10 + i);
    }
    if constexpr (std::is_same_v<Node, FuzzNode>) {
        nodes[0]->m_Children.push_back(FuzzRef{nodes[1]->GetInstanceID()});
        nodes[0]->m_Children.push_back(FuzzRef{nodes[2]->GetInstanceID()});
    }
    nodes[1]->m_Parent.instanceID = nodes[0]->GetInstanceID();
    nodes[2]->m_Parent.instanceID = nodes[0]->GetInstanceID();
    if (layout.external) {
        ExternalFileReference reference;
        reference.pathName = "library/shared.asset";
        for (int i = 0; i < 16; ++i)
            reference.guid[i] = static_cast<uint8_t>(0xA0 + i);
        reference.type = 2;
        const int32_t fileID = writer.AddExternalReference(reference);
        // An instance id of no live object, standing for an object of the other file.
        const int32_t foreign = 0x7FFF0001;
        writer.MapInstanceID(foreign, fileID, 42);
        nodes[2]->m_Parent.instanceID = foreign;
    }
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(writer.AddObject(10 + i, *nodes[i]));
    for (Node* node : {nodes[0], nodes[1], nodes[2]})
        DestroySingleObject(node);
}

// A game object with a transform and a child game object, and a time manager: the engine's
// own classes, as a level stores them.
void AddScene(SerializedFileWriter& writer)
{
    GameObject* gameObjects[2];
    Transform* transforms[2];
    for (int i = 0; i < 2; ++i) {
        gameObjects[i] = NewObject<GameObject>();
        gameObjects[i]->Reset();
        gameObjects[i]->SetName(i == 0 ? "Level root" : "Child");
        gameObjects[i]->SetSelfActiveFlag(true);
        transforms[i] = NewObject<Transform>();
        transforms[i]->Reset();
        gameObjects[i]->AttachComponentNoNotify(*transforms[i]);
        writer.MapInstanceID(gameObjects[i]->GetInstanceID(), 0, 30 + 2 * i);
        writer.MapInstanceID(transforms[i]->GetInstanceID(), 0, 31 + 2 * i);
    }
    transforms[0]->AwakeAfterLoad(4);
    transforms[1]->AwakeAfterLoad(4);
    EXPECT_TRUE(transforms[1]->SetParent(transforms[0], false));
    TimeManager* time = NewObject<TimeManager>();
    time->Reset();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(writer.AddObject(30 + 2 * i, *gameObjects[i]));
        EXPECT_TRUE(writer.AddObject(31 + 2 * i, *transforms[i]));
    }
    EXPECT_TRUE(writer.AddObject(40, *time));
    transforms[1]->RemoveFromParent(1);
    for (int i = 1; i >= 0; --i) {
        gameObjects[i]->UnlinkFromActiveList();
        DestroySingleObject(transforms[i]);
        DestroySingleObject(gameObjects[i]);
    }
    DestroySingleObject(time);
}

// The settings managers a "globalgamemanagers" file holds, each as it starts, beside a
// texture and an asset bundle: the classes the player reads from its first files.
void AddManagersAndAssets(SerializedFileWriter& writer)
{
    const int32_t classIDs[] = {InputManager::kClassID,     TimeManager::kClassID,       TagManager::kClassID,
                                GraphicsSettings::kClassID, QualitySettings::kClassID,   BuildSettings::kClassID,
                                PlayerSettings::kClassID,   DelayedCallManager::kClassID};
    std::vector<Object*> objects;
    for (int32_t classID : classIDs) {
        Object* manager = CreateObjectByClassID(classID, 0, kMemLabelBaseObject, kCreateAndRegister);
        manager->Reset();
        objects.push_back(manager);
    }
    static_cast<InputManager*>(objects[0])
        ->AddAxis(InputAxis::Make("Horizontal", kInputAxisKeyOrButton, "left", "right", "a", "d"));
    Texture2D* texture = NewObject<Texture2D>();
    texture->Reset();
    texture->SetName("Seed texture");
    texture->InitTexture(2, 2, kTexFormatRGBA32, 0, 1, 1, 0);
    objects.push_back(texture);
    AssetBundle* bundle = NewObject<AssetBundle>();
    bundle->Reset();
    bundle->SetAssetBundleName("seed");
    objects.push_back(bundle);
    for (size_t i = 0; i < objects.size(); ++i)
        writer.MapInstanceID(objects[i]->GetInstanceID(), 0, 50 + static_cast<int64_t>(i));
    for (size_t i = 0; i < objects.size(); ++i)
        EXPECT_TRUE(writer.AddObject(50 + static_cast<int64_t>(i), *objects[i]));
    for (Object* object : objects)
        DestroySingleObject(object);
}

Seed WriteSeed(const SeedLayout& layout)
{
    SerializedFileWriter writer(layout.typeTrees, layout.otherByteOrder);
    if (layout.olderLayout) {
        OlderFuzzNode* nodes[3] = {NewOlderNode(), NewOlderNode(), NewOlderNode()};
        FillNodes(nodes, writer, layout);
    } else {
        FuzzNode* nodes[3] = {NewObject<FuzzNode>(), NewObject<FuzzNode>(), NewObject<FuzzNode>()};
        FillNodes(nodes, writer, layout);
    }
    if (layout.scene)
        AddScene(writer);
    if (layout.managers)
        AddManagersAndAssets(writer);
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    EXPECT_TRUE(writer.WriteToMemory(bytes));
    return Seed{layout.name, std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

std::vector<Seed> MakeSeeds()
{
    const SeedLayout layouts[] = {
        {"trees-native", true, false, false, false, false},
        {"trees-swapped", true, true, false, false, false},
        {"plain-native", false, false, false, false, false},
        {"plain-swapped", false, true, false, false, false},
        {"external-trees", true, false, true, false, false},
        {"external-plain-swapped", false, true, true, false, false},
        {"older-layout-native", true, false, false, true, false},
        {"older-layout-swapped", true, true, true, true, false},
        {"scene-trees", true, false, false, false, true},
        {"scene-plain-swapped", false, true, false, false, true},
        {"managers-plain-native", false, false, false, false, false, true},
        {"managers-plain-swapped", false, true, false, false, false, true},
        {"managers-trees", true, false, false, false, false, true},
    };
    std::vector<Seed> seeds;
    for (const SeedLayout& layout : layouts)
        seeds.push_back(WriteSeed(layout));
    return seeds;
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the object localID of the file into a fresh FuzzNode and reports whether the
// checked reader was used (the stored tree differs from FuzzNode's).
bool ReadsWithCheckedReader(const std::vector<uint8_t>& bytes, int64_t localID, std::string& name)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(bytes.data(), bytes.data() + bytes.size());
    MemoryCacheReader source(data);
    SerializedFile* file = VorlaNew<SerializedFile>(kMemLabelSerialization);
    bool typeChanged = false;
    if (file->InitializeRead(source, 0) == kSerializedFileOpened) {
        FuzzNode* node = NewObject<FuzzNode>();
        file->ReadObject(localID, 1, false, nullptr, &typeChanged, *node);
        name = node->m_Name.c_str();
        DestroySingleObject(node);
    }
    file->Release();
    return typeChanged;
}

int OpenQuietly(const std::vector<uint8_t>& bytes)
{
    LogCapture capture;
    return FuzzSerializedFile(bytes.data(), bytes.size());
}
} // namespace

// Every seed the generator makes is checked in, small, opens without the fix-up's help
// and reads all of its objects without an error or a warning.
TEST(SerializedFileSeedCorpus, CheckedInSeedsOpenAndReadCleanly)
{
    for (const Seed& seed : MakeSeeds()) {
        SCOPED_TRACE(seed.name);
        const std::vector<uint8_t> stored = ReadFileBytes(kCorpusFolder / seed.name);
        ASSERT_FALSE(stored.empty()) << "missing seed; rerun the disabled WriteSeedCorpus test";
        // The type trees of every settings manager take most of that seed.
        EXPECT_LT(stored.size(), seed.name == "managers-trees" ? 4 * kMaxSeedSize : kMaxSeedSize);
        std::vector<uint8_t> unfixed = stored;
        unfixed[kFuzzKeepHeaderByte] |= 1;
        LogCapture capture;
        EXPECT_EQ(kSerializedFileOpened, FuzzSerializedFile(unfixed.data(), unfixed.size()));
        EXPECT_EQ(kSerializedFileOpened, FuzzSerializedFile(seed.bytes.data(), seed.bytes.size()));
        for (const std::string& message : capture.Problems())
            ADD_FAILURE() << message;
        std::string name;
        const bool older = seed.name.find("older") != std::string::npos;
        EXPECT_EQ(older, ReadsWithCheckedReader(stored, 10, name));
        EXPECT_EQ("root node with a name past the inline buffer", name);
    }
}

TEST(SerializedFileSeedCorpus, HeaderFixUpLetsChangedFilesThroughUnlessTheInputOptsOut)
{
    using namespace SerializedFileFormat;
    const std::vector<uint8_t> seed = MakeSeeds()[0].bytes;
    const auto optOut = [](std::vector<uint8_t>& b) { b[kFuzzKeepHeaderByte] |= 1; };
    const auto extend = [](std::vector<uint8_t>& b) { b.insert(b.end(), 16, 0); };
    const auto changeMetadata = [](std::vector<uint8_t>& b) { b[kHeaderSize + 4] ^= 0x01; };
    const struct
    {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> change;
        int expected;
    } cases[] = {
        {"extended", extend, kSerializedFileOpened},
        {"metadata changed", changeMetadata, kSerializedFileOpened},
        {"extended and metadata changed",
         [&](auto& b) {
             extend(b);
             changeMetadata(b);
         },
         kSerializedFileOpened},
        {"extended, opted out",
         [&](auto& b) {
             extend(b);
             optOut(b);
         },
         kSerializedFileFailed},
        {"metadata changed, opted out",
         [&](auto& b) {
             changeMetadata(b);
             optOut(b);
         },
         kSerializedFileFailed},
        {"metadata size past the end", [](auto& b) { WriteBigEndian32(b.data() + kMetadataSizeOffset, 0xFFFFFFFFu); },
         kSerializedFileFailed},
        {"metadata size of the whole rest",
         [](auto& b) { WriteBigEndian32(b.data() + kMetadataSizeOffset, static_cast<uint32_t>(b.size() - 40)); },
         kSerializedFileFailed},
        {"shorter than a header", [](auto& b) { b.resize(kHeaderSize - 1); }, kSerializedFileFailed},
        {"empty", [](auto& b) { b.clear(); }, kSerializedFileFailed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = seed;
        c.change(bytes);
        EXPECT_EQ(c.expected, OpenQuietly(bytes));
    }
}

// Rewrites the checked-in seeds from the writer.
TEST(SerializedFileSeedCorpus, DISABLED_WriteSeedCorpus)
{
    std::filesystem::create_directories(kCorpusFolder);
    for (const Seed& seed : MakeSeeds()) {
        std::ofstream out(kCorpusFolder / seed.name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
        ASSERT_TRUE(out.good()) << seed.name;
    }
}
