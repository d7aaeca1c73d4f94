// Script-field discovery, command lists, type trees and the stream transfers, over a table
// of test script classes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Runtime/foundation/memory/BaseAllocator.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/ScriptingThreadGuard.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/ISerializationCallbackReceiver.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/LayerMask.h"
#include "Scripting/VorlaEngine/math/Rect.h"

namespace FieldScripts {
enum class WideEnum : int64_t
{
    One = 1
};
}
TARNIC_ENUM(FieldScripts::WideEnum)

namespace FieldScripts {

using VorlaEngine::ScriptBehaviour;

class RulesBase : public ScriptBehaviour
{
    TARNIC_CLASS(RulesBase, ScriptBehaviour)
    int32_t m_BaseValue;
};

struct RulesStatics
{
    int32_t s_Static;
};

class Rules : public RulesBase
{
    TARNIC_CLASS(Rules, RulesBase)
    int32_t m_ReadOnly;
    int32_t m_Skipped;
    int32_t m_Hidden;
    int32_t m_Kept;
    Ref<System::String> m_Text;
    Ref<System::MulticastDelegate> m_Handler;
    int32_t m_Dotted;
    Ref<Rules> m_Self;
    WideEnum m_Wide;
};

class Secretive : public ScriptBehaviour
{
    TARNIC_CLASS(Secretive, ScriptBehaviour)
    int32_t m_Secret;
};

class Loop;
class LoopBack : public System::Object
{
    TARNIC_CLASS(LoopBack, System::Object)
    Ref<Loop> m_Back;
    VorlaEngine::Vector3 m_Point;
    Ref<System::String> m_Label;
    Ref<Array<int32_t>> m_Numbers;
};

class Loop : public System::Object
{
    TARNIC_CLASS(Loop, System::Object)
    Ref<LoopBack> m_Next;
    Ref<Loop> m_Self; // own class, not an engine object: never serialized
};

class Looping : public ScriptBehaviour
{
    TARNIC_CLASS(Looping, ScriptBehaviour)
    Ref<Loop> m_Start;
};

class Plain : public System::Object
{
    TARNIC_CLASS(Plain, System::Object)
    int32_t m_Value;
};

class Item : public System::Object
{
    TARNIC_CLASS(Item, System::Object)
    int32_t m_Value;
    Ref<System::String> m_Name;
};

class Collections : public ScriptBehaviour
{
    TARNIC_CLASS(Collections, ScriptBehaviour)
    Ref<System::Collections::Generic::List<Ref<Plain>>> m_Plain;
    Ref<Array<Ref<Item>>> m_Items;
};

class Texture2D : public VorlaEngine::Object
{
    TARNIC_CLASS(Texture2D, VorlaEngine::Object)
};

// Referenced by one script class only, whose type tree no other test makes.
class Decal : public VorlaEngine::Object
{
    TARNIC_CLASS(Decal, VorlaEngine::Object)
};

class DecalHolder : public ScriptBehaviour
{
    TARNIC_CLASS(DecalHolder, ScriptBehaviour)
    Ref<Decal> m_Decal;
};

class Shapes : public ScriptBehaviour
{
    TARNIC_CLASS(Shapes, ScriptBehaviour)
    bool m_Flag;
    char16_t m_Letter;
    Ref<System::String> m_Text;
    Ref<Array<uint8_t>> m_Bytes;
    Ref<Array<int8_t>> m_SignedBytes;
    Ref<Array<int32_t>> m_Ints;
    Ref<System::Collections::Generic::List<VorlaEngine::Vector3>> m_PointList;
    Ref<Array<VorlaEngine::Vector3>> m_PointArray;
    Ref<Texture2D> m_Texture;
    VorlaEngine::Rect m_Area;
    VorlaEngine::Color32 m_Tint;
    VorlaEngine::LayerMask m_Layers;
};

class Stored : public ScriptBehaviour
{
    TARNIC_CLASS(Stored, ScriptBehaviour)
    int32_t m_Int;
    int16_t m_Short;
    Ref<Array<uint8_t>> m_Bytes;
    Ref<System::String> m_Text;
    VorlaEngine::Vector3 m_Point;
    Ref<VorlaEngine::Object> m_Reference;
    Ref<Item> m_Nested;
};

class Hooked : public ScriptBehaviour, public virtual VorlaEngine::ISerializationCallbackReceiver
{
    TARNIC_CLASS(Hooked, ScriptBehaviour)
    void OnBeforeSerialize() override { ++m_Before; }
    void OnAfterDeserialize() override { ++m_After; }
    int32_t m_Value;
    int32_t m_Before;
    int32_t m_After;
};

} // namespace FieldScripts

namespace {
const uint16_t kPublic = kTarnicFieldPublic;
const uint16_t kPrivate = kTarnicFieldPrivate;
const uint32_t kSerializable = 0x2000;
} // namespace

TARNIC_DEFINE_ENUM(FieldScripts::WideEnum, "FieldScripts", "WideEnum", TARNIC_ENUM_VALUE(FieldScripts::WideEnum, One))
TARNIC_DEFINE_CLASS(FieldScripts::RulesBase, "FieldScripts", "RulesBase",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, FieldScripts::RulesBase, m_BaseValue); })
TARNIC_DEFINE_CLASS(FieldScripts::Rules, "FieldScripts", "Rules", [](TarnicClassBuilder& b) {
    b.Statics<FieldScripts::RulesStatics>();
    TARNIC_STATIC_FIELD(b, FieldScripts::RulesStatics, s_Static);
    b.Field("m_ReadOnly", &FieldScripts::Rules::m_ReadOnly, kPublic | 0x20);
    b.Field("m_Skipped", &FieldScripts::Rules::m_Skipped, kPublic | kTarnicFieldNotSerialized);
    b.Field("m_Hidden", &FieldScripts::Rules::m_Hidden, kPrivate);
    b.Field("m_Kept", &FieldScripts::Rules::m_Kept, kPrivate);
    b.FieldAttribute(
        "m_Kept", +[]() -> TarnicClass* { return tarnic_class_from_name("VorlaEngine", "SerializeField"); });
    TARNIC_FIELD(b, FieldScripts::Rules, m_Text);
    TARNIC_FIELD(b, FieldScripts::Rules, m_Handler);
    b.Field("m_Dotted.value", &FieldScripts::Rules::m_Dotted);
    TARNIC_FIELD(b, FieldScripts::Rules, m_Self);
    TARNIC_FIELD(b, FieldScripts::Rules, m_Wide);
})
TARNIC_DEFINE_CLASS(FieldScripts::Secretive, "FieldScripts", "Secretive", [](TarnicClassBuilder& b) {
    b.Attribute(+[]() -> TarnicClass* { return tarnic_class_from_name("VorlaEngine", "SerializePrivateVariables"); });
    b.Field("m_Secret", &FieldScripts::Secretive::m_Secret, kPrivate);
})
TARNIC_DEFINE_CLASS(FieldScripts::LoopBack, "FieldScripts", "LoopBack", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_FIELD(b, FieldScripts::LoopBack, m_Back);
    TARNIC_FIELD(b, FieldScripts::LoopBack, m_Point);
    TARNIC_FIELD(b, FieldScripts::LoopBack, m_Label);
    TARNIC_FIELD(b, FieldScripts::LoopBack, m_Numbers);
})
TARNIC_DEFINE_CLASS(FieldScripts::Loop, "FieldScripts", "Loop", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_FIELD(b, FieldScripts::Loop, m_Next);
    TARNIC_FIELD(b, FieldScripts::Loop, m_Self);
})
TARNIC_DEFINE_CLASS(FieldScripts::Looping, "FieldScripts", "Looping",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, FieldScripts::Looping, m_Start); })
TARNIC_DEFINE_CLASS(FieldScripts::Plain, "FieldScripts", "Plain",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, FieldScripts::Plain, m_Value); })
TARNIC_DEFINE_CLASS(FieldScripts::Item, "FieldScripts", "Item", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializable);
    TARNIC_FIELD(b, FieldScripts::Item, m_Value);
    TARNIC_FIELD(b, FieldScripts::Item, m_Name);
})
TARNIC_DEFINE_CLASS(FieldScripts::Collections, "FieldScripts", "Collections", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, FieldScripts::Collections, m_Plain);
    TARNIC_FIELD(b, FieldScripts::Collections, m_Items);
})
TARNIC_DEFINE_CLASS(FieldScripts::Texture2D, "FieldScripts", "Texture2D", TarnicNoMembers)
TARNIC_DEFINE_CLASS(FieldScripts::Decal, "FieldScripts", "Decal", TarnicNoMembers)
TARNIC_DEFINE_CLASS(FieldScripts::DecalHolder, "FieldScripts", "DecalHolder",
                    [](TarnicClassBuilder& b) { TARNIC_FIELD(b, FieldScripts::DecalHolder, m_Decal); })
TARNIC_DEFINE_CLASS(FieldScripts::Shapes, "FieldScripts", "Shapes", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Flag);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Letter);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Text);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Bytes);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_SignedBytes);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Ints);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_PointList);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_PointArray);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Texture);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Area);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Tint);
    TARNIC_FIELD(b, FieldScripts::Shapes, m_Layers);
})
TARNIC_DEFINE_CLASS(FieldScripts::Hooked, "FieldScripts", "Hooked", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, FieldScripts::Hooked, VorlaEngine::ISerializationCallbackReceiver);
    TARNIC_VIRTUAL_METHOD(b, FieldScripts::Hooked, OnBeforeSerialize);
    TARNIC_VIRTUAL_METHOD(b, FieldScripts::Hooked, OnAfterDeserialize);
    TARNIC_FIELD(b, FieldScripts::Hooked, m_Value);
    b.Field("m_Before", &FieldScripts::Hooked::m_Before, kPublic | kTarnicFieldNotSerialized);
    b.Field("m_After", &FieldScripts::Hooked::m_After, kPublic | kTarnicFieldNotSerialized);
})
TARNIC_DEFINE_CLASS(FieldScripts::Stored, "FieldScripts", "Stored", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, FieldScripts::Stored, m_Int);
    TARNIC_FIELD(b, FieldScripts::Stored, m_Short);
    TARNIC_FIELD(b, FieldScripts::Stored, m_Bytes);
    TARNIC_FIELD(b, FieldScripts::Stored, m_Text);
    TARNIC_FIELD(b, FieldScripts::Stored, m_Point);
    TARNIC_FIELD(b, FieldScripts::Stored, m_Reference);
    TARNIC_FIELD(b, FieldScripts::Stored, m_Nested);
})

namespace script_field_tests {

using namespace FieldScripts;

namespace {

std::vector<std::string> CommandNames(ScriptingClassPtr klass, uint16_t key = kTransferKeyStreamWrite)
{
    TransferCommandList list;
    BuildTransferCommands(klass, key, list);
    std::vector<std::string> names;
    for (const TransferCommand& command : list.commands)
        names.push_back(command.name != nullptr ? command.name : "<callback>");
    return names;
}

TEST(ScriptFields, WhichFieldsGetCommands)
{
    LogCapture capture;
    // The script assemblies the nested-class test accepts.
    auto& manager = static_cast<ScriptAssemblyManager&>(*GetScriptingManager());
    if (manager.GetAssemblyIndex(ManagedClassGetImage(Item::StaticClass())) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(Item::StaticClass())));

    const struct
    {
        ScriptingClassPtr klass;
        std::vector<std::string> names;
    } cases[] = {
        {Rules::StaticClass(), {"m_BaseValue", "m_Kept", "m_Text", "m_Self"}},
        {Secretive::StaticClass(), {"m_Secret"}},
        // The list of a class without the serializable flag gets nothing; the array of Item
        // gets one command and Item's fields.
        {Collections::StaticClass(), {"m_Items", "m_Value", "m_Name"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CommandNames(c.klass), c.names) << ManagedClassGetName(c.klass);
    ASSERT_EQ(capture.messages.size(), 1u);
    EXPECT_EQ(capture.messages[0], "Unsupported enum type 'Int64' used for field 'm_Wide' in class 'Rules'");
    // References only: nothing of a script without references.
    EXPECT_EQ(CommandNames(Secretive::StaticClass(), kTransferKeyRemap), std::vector<std::string>());
    EXPECT_EQ(CommandNames(Rules::StaticClass(), kTransferKeyRemap), std::vector<std::string>({"m_Self"}));
}

TEST(ScriptFields, ACompositionCycleStopsAtDepthEightWithOneWarning)
{
    LogCapture capture;
    const std::vector<std::string> names = CommandNames(Looping::StaticClass());
    ASSERT_EQ(capture.messages.size(), 1u);
    const std::string& warning = capture.messages[0];
    EXPECT_EQ(warning.rfind("Serialization depth limit 7 exceeded at 'FieldScripts::LoopBack.m_Back'.", 0), 0u)
        << warning;
    for (int line = 8; line >= 0; --line)
        EXPECT_NE(warning.find("\n" + std::to_string(line) + ": FieldScripts::"), std::string::npos) << line;
    EXPECT_EQ(warning.find("\n9: "), std::string::npos);
    // The serializable classes alternate: LoopBack at depths 2, 4, 6 and 8. At depth 8 its
    // Vector3 and string are kept, its int array and its class field refused.
    EXPECT_EQ(std::count(names.begin(), names.end(), "m_Point"), 4);
    EXPECT_EQ(std::count(names.begin(), names.end(), "m_Label"), 4);
    EXPECT_EQ(std::count(names.begin(), names.end(), "m_Numbers"), 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), "m_Back"), 3);
    EXPECT_EQ(std::count(names.begin(), names.end(), "m_Self"), 0);
}

struct Node
{
    std::string name;
    std::string type;
    int32_t byteSize;
    uint32_t flags;
    int16_t version;
    bool isArray;
    int level;
};

std::vector<Node> TreeOf(ScriptingClassPtr klass, ScriptingObjectPtr object)
{
    TypeTree tree;
    TypeTreeGenerator generator(0, tree, nullptr, 0);
    generator.BeginField("Base", "ScriptBehaviour", nullptr, 0);
    TransferScriptObject(generator, object, klass, nullptr);
    generator.EndField();
    std::vector<Node> nodes;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i) {
        TypeTreeIterator it(&tree, i);
        const TypeTreeNode& n = it.GetNode();
        nodes.push_back({it.Name(), it.Type(), n.m_ByteSize, n.m_MetaFlag, n.m_Version, n.m_IsArray != 0, n.m_Level});
    }
    return nodes;
}

const Node* Find(const std::vector<Node>& nodes, const std::string& name, size_t from = 0)
{
    for (size_t i = from; i < nodes.size(); ++i)
        if (nodes[i].name == name)
            return &nodes[i];
    return nullptr;
}

size_t IndexOf(const std::vector<Node>& nodes, const std::string& name)
{
    return static_cast<size_t>(Find(nodes, name) - nodes.data());
}

TEST(ScriptFields, TypeTreeShapes)
{
    const std::vector<Node> nodes = TreeOf(Shapes::StaticClass(), nullptr);
    const Node& flag = *Find(nodes, "m_Flag");
    EXPECT_EQ(flag.type, "UInt8");
    EXPECT_EQ(flag.byteSize, 1);
    EXPECT_EQ(flag.flags, 0x900u | 0x4000u);
    EXPECT_NE(nodes[0].flags & 0x8000u, 0u);
    EXPECT_EQ(Find(nodes, "m_Letter")->type, "UInt16");
    EXPECT_EQ(Find(nodes, "m_Letter")->flags & ~0x4000u, 0x2000800u);

    const size_t text = IndexOf(nodes, "m_Text");
    EXPECT_EQ(nodes[text].type, "string");
    EXPECT_EQ(nodes[text].byteSize, -1);
    EXPECT_EQ(nodes[text].flags, 0x8800u);
    EXPECT_EQ(nodes[text + 1].name, "Array");
    EXPECT_TRUE(nodes[text + 1].isArray);
    EXPECT_EQ(nodes[text + 1].flags, 0x4801u);
    EXPECT_EQ(nodes[text + 2].name, "size");
    EXPECT_EQ(nodes[text + 2].type, "int");
    EXPECT_EQ(nodes[text + 2].flags, 0x801u);
    EXPECT_EQ(nodes[text + 3].name, "data");
    EXPECT_EQ(nodes[text + 3].type, "char");
    EXPECT_EQ(nodes[text + 3].flags, 0x801u);

    const struct
    {
        const char* field;
        const char* element;
        bool arrayAligned;
        bool vectorAligned;
    } arrays[] = {
        {"m_Bytes", "UInt8", true, true}, {"m_SignedBytes", "SInt8", false, true}, {"m_Ints", "int", false, false}};
    for (const auto& a : arrays) {
        const size_t at = IndexOf(nodes, a.field);
        EXPECT_EQ(nodes[at].type, "vector") << a.field;
        EXPECT_EQ(nodes[at + 1].name, "Array");
        EXPECT_EQ(nodes[at + 3].name, "data");
        EXPECT_EQ(nodes[at + 3].type, a.element);
        EXPECT_EQ((nodes[at + 1].flags & 0x4000u) != 0, a.arrayAligned) << a.field;
        EXPECT_EQ((nodes[at].flags & 0x4000u) != 0, a.vectorAligned) << a.field;
    }
    // A list of Vector3 has the nodes of an array of Vector3.
    const size_t list = IndexOf(nodes, "m_PointList");
    const size_t array = IndexOf(nodes, "m_PointArray");
    ASSERT_EQ(array - list, 7u);
    for (size_t i = 1; i < 7; ++i) {
        EXPECT_EQ(nodes[list + i].name, nodes[array + i].name);
        EXPECT_EQ(nodes[list + i].type, nodes[array + i].type);
        EXPECT_EQ(nodes[list + i].flags, nodes[array + i].flags);
    }
    EXPECT_EQ(nodes[list + 3].type, "Vector3f");

    const Node& texture = *Find(nodes, "m_Texture");
    EXPECT_EQ(texture.type, "PPtr<$Texture2D>");
    EXPECT_EQ(texture.byteSize, 12);
    EXPECT_EQ(Find(nodes, "m_Area")->type, "Rectf");
    EXPECT_EQ(Find(nodes, "m_Area")->version, 2);
    EXPECT_EQ(Find(nodes, "m_Tint")->type, "ColorRGBA");
    EXPECT_EQ(Find(nodes, "m_Tint")->version, 2);
    EXPECT_EQ(Find(nodes, "rgba")->byteSize, 4);
    EXPECT_EQ(Find(nodes, "m_Layers")->type, "BitField");
    EXPECT_EQ(Find(nodes, "m_Layers")->version, 2);
    EXPECT_EQ(Find(nodes, "m_Bits")->flags, 0x400801u);
}

// The tree pools its own copy of a reference field's type name: making the tree leaves
// nothing behind in the global heap once the tree is gone. The heap is shared with worker
// threads that may still free memory of earlier tests, so the check is that several trees
// leave the heap no larger (a leaked name would add one allocation per tree).
TEST(ScriptFields, TypeTreeOfAReferenceFieldKeepsNothingAfterTheTree)
{
    const BaseAllocator& heap = *GetMemoryManager().GetAllocator(kMemLabelNewDelete);
    EXPECT_EQ(Find(TreeOf(DecalHolder::StaticClass(), nullptr), "m_Decal")->type, "PPtr<$Decal>");
    const size_t before = heap.GetAllocatedMemorySize();
    const int32_t allocations = heap.GetNumberOfAllocations();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Find(TreeOf(DecalHolder::StaticClass(), nullptr), "m_Decal")->type, "PPtr<$Decal>");
    EXPECT_LE(heap.GetAllocatedMemorySize(), before);
    EXPECT_LE(heap.GetNumberOfAllocations(), allocations);
}

dynamic_array<uint8_t> Write(ScriptingObjectPtr object, ScriptingClassPtr klass)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer(0);
    transfer.GetCacheWriter().InitWrite(sink);
    TransferScriptObject(transfer, object, klass, nullptr);
    transfer.GetCacheWriter().CompleteWriting();
    return data;
}

bool Read(ScriptingObjectPtr object, ScriptingClassPtr klass, const dynamic_array<uint8_t>& data)
{
    MemoryCacheReader source(data);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    TransferScriptObject(transfer, object, klass, nullptr);
    const bool failed = transfer.GetCacheReader().HasFailed();
    transfer.GetCacheReader().EndRead();
    return !failed;
}

TEST(ScriptFields, StreamWriteAndReadBack)
{
    auto& manager = static_cast<ScriptAssemblyManager&>(*GetScriptingManager());
    if (manager.GetAssemblyIndex(ManagedClassGetImage(Item::StaticClass())) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(Item::StaticClass())));
    GameObject& target = *CreateGameObjectWithTransform("target");

    auto* stored = static_cast<Stored*>(ManagedObjectNew(Stored::StaticClass()));
    stored->m_Int = 1;
    stored->m_Short = 2;
    stored->m_Bytes = static_cast<Array<uint8_t>*>(
        reinterpret_cast<TarnicArray*>(ManagedArrayNew(GetScriptingManager()->GetCommonClasses().byteClass, 5)));
    for (int i = 0; i < 5; ++i)
        (*stored->m_Bytes)[i] = static_cast<uint8_t>(10 + i);
    stored->m_Text = ManagedStringFromUtf8("ab");
    stored->m_Point = {1.0f, 2.0f, 3.0f};
    stored->m_Reference = static_cast<VorlaEngine::Object*>(GetManagedWrapper(&target));

    // The nested field is null: written as a default instance.
    const dynamic_array<uint8_t> data = Write(stored, Stored::StaticClass());
    const size_t expected = 4 + (2 + 2) + (4 + 5 + 3) + (4 + 2 + 2) + 12 + (4 + 8) + (4 + 4);
    EXPECT_EQ(data.size(), expected);

    auto* loaded = static_cast<Stored*>(ManagedObjectNew(Stored::StaticClass()));
    ASSERT_TRUE(Read(loaded, Stored::StaticClass(), data));
    EXPECT_EQ(loaded->m_Int, 1);
    EXPECT_EQ(loaded->m_Short, 2);
    ASSERT_TRUE(loaded->m_Bytes);
    ASSERT_EQ(loaded->m_Bytes->GetLength(), 5);
    EXPECT_EQ((*loaded->m_Bytes)[4], 14);
    EXPECT_EQ(ManagedStringToUtf8(loaded->m_Text.Get()), "ab");
    EXPECT_EQ(loaded->m_Point.z, 3.0f);
    EXPECT_EQ(loaded->m_Reference.Get(), stored->m_Reference.Get());
    ASSERT_TRUE(loaded->m_Nested);
    EXPECT_EQ(loaded->m_Nested->m_Value, 0);
    EXPECT_EQ(Write(loaded, Stored::StaticClass()).size(), expected);

    // A count past the data fails the read, logged, and allocates nothing.
    dynamic_array<uint8_t> broken = data;
    const int32_t huge = 1 << 30;
    std::memcpy(broken.data() + 8, &huge, 4);
    LogCapture capture;
    auto* other = static_cast<Stored*>(ManagedObjectNew(Stored::StaticClass()));
    EXPECT_FALSE(Read(other, Stored::StaticClass(), broken));
    EXPECT_FALSE(other->m_Bytes);
    EXPECT_FALSE(capture.messages.empty());
    DestroyObjectImmediate(&target, true);
}

TEST(ScriptFields, SerializationCallbacksRunBeforeWritesAndAfterReadsOnly)
{
    auto* hooked = static_cast<Hooked*>(ManagedObjectNew(Hooked::StaticClass()));
    hooked->m_Value = 9;
    const dynamic_array<uint8_t> data = Write(hooked, Hooked::StaticClass());
    EXPECT_EQ(data.size(), 4u);
    ASSERT_TRUE(Read(hooked, Hooked::StaticClass(), data));
    TreeOf(Hooked::StaticClass(), hooked);
    EXPECT_EQ(hooked->m_Before, 1);
    EXPECT_EQ(hooked->m_After, 1);
    EXPECT_EQ(hooked->m_Value, 9);
}

TEST(ScriptFields, ThreadsTransferringTheFirstObjectsShareOneTable)
{
    ScriptAssetCache* cache = ScriptAssetCache::BuildMessageTable(Item::StaticClass(), nullptr);
    const TransferCommandList* seen[2] = {};
    std::thread threads[2];
    for (int t = 0; t < 2; ++t) {
        threads[t] = std::thread([&, t] {
            ScriptingThreadGuard guard;
            seen[t] = GetCachedTransferCommands(cache, kTransferKeyStreamWrite);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0], GetCachedTransferCommands(cache, kTransferKeyStreamWrite));
    EXPECT_EQ(GetCachedTransferCommands(cache, kTransferKeySwappedRead), nullptr);
    cache->Release();
}

} // namespace

} // namespace script_field_tests
