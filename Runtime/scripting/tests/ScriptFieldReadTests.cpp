// Script fields read from data of an older layout of the class (checked read) and from data
// of the other byte order (swapped read).
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/serialization/TransferCommandTable.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/files/ByteSwapByTypeTree.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/GenerateIDFunctor.h"
#include "Runtime/serialization/transfer/PPtrRemapTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamWriteTransfer.h"
#include "Runtime/serialization/transfer/TransferFlags.h"
#include "Runtime/serialization/transfer/TypeTreeGenerator.h"
#include "Runtime/serialization/typetree/TypeTree.h"
#include "Scripting/VorlaEngine/EngineObjects.h"
#include "Scripting/VorlaEngine/math/Color32.h"

namespace ReadScripts {

using System::Collections::Generic::List;
using VorlaEngine::ScriptBehaviour;

class Inner : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Inner, System::Object)
    Inner() : m_Value(5) {}
    int32_t m_Value;
};

// The layout the data was written with.
class Before : public ScriptBehaviour
{
    TARNIC_CLASS(Before, ScriptBehaviour)
    int32_t m_Count;
    float m_Speed;
    VorlaEngine::Vector2 m_Where;
    int32_t m_Removed;
    Ref<Array<int32_t>> m_Reuse;
    Ref<Array<int32_t>> m_Replace;
    Ref<Array<int32_t>> m_Items;
    Ref<VorlaEngine::Object> m_Target;
};

// The running layout: m_Count became a float, m_Where a Vector3, m_Removed went, m_Added,
// m_Name and m_Inner came, m_Items became a list.
class After : public ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(After, ScriptBehaviour)
    After() : m_Added(42) {}
    float m_Count;
    float m_Speed;
    VorlaEngine::Vector3 m_Where;
    int32_t m_Added;
    Ref<System::String> m_Name;
    Ref<Array<int32_t>> m_Reuse;
    Ref<Array<int32_t>> m_Replace;
    Ref<List<int32_t>> m_Items;
    Ref<Inner> m_Inner;
    Ref<VorlaEngine::Object> m_Target;
};

class Packed : public ScriptBehaviour
{
    TARNIC_CLASS(Packed, ScriptBehaviour)
    int32_t m_Number;
    int16_t m_Small;
    VorlaEngine::Color32 m_Tint;
    Ref<Array<uint8_t>> m_Bytes;
    double m_Precise;
};

class Flags : public ScriptBehaviour
{
    TARNIC_CLASS(Flags, ScriptBehaviour)
    bool m_On;
    Ref<Array<bool>> m_Many;
};

} // namespace ReadScripts

namespace {
const uint32_t kSerializableClass = 0x2000;
}

TARNIC_DEFINE_CLASS(ReadScripts::Inner, "ReadScripts", "Inner", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializableClass);
    TARNIC_FIELD(b, ReadScripts::Inner, m_Value);
})
TARNIC_DEFINE_CLASS(ReadScripts::Before, "ReadScripts", "Before", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ReadScripts::Before, m_Count);
    TARNIC_FIELD(b, ReadScripts::Before, m_Speed);
    TARNIC_FIELD(b, ReadScripts::Before, m_Where);
    TARNIC_FIELD(b, ReadScripts::Before, m_Removed);
    TARNIC_FIELD(b, ReadScripts::Before, m_Reuse);
    TARNIC_FIELD(b, ReadScripts::Before, m_Replace);
    TARNIC_FIELD(b, ReadScripts::Before, m_Items);
    TARNIC_FIELD(b, ReadScripts::Before, m_Target);
})
TARNIC_DEFINE_CLASS(ReadScripts::After, "ReadScripts", "After", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ReadScripts::After, m_Count);
    TARNIC_FIELD(b, ReadScripts::After, m_Speed);
    TARNIC_FIELD(b, ReadScripts::After, m_Where);
    TARNIC_FIELD(b, ReadScripts::After, m_Added);
    TARNIC_FIELD(b, ReadScripts::After, m_Name);
    TARNIC_FIELD(b, ReadScripts::After, m_Reuse);
    TARNIC_FIELD(b, ReadScripts::After, m_Replace);
    TARNIC_FIELD(b, ReadScripts::After, m_Items);
    TARNIC_FIELD(b, ReadScripts::After, m_Inner);
    TARNIC_FIELD(b, ReadScripts::After, m_Target);
})
TARNIC_DEFINE_CLASS(ReadScripts::Packed, "ReadScripts", "Packed", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ReadScripts::Packed, m_Number);
    TARNIC_FIELD(b, ReadScripts::Packed, m_Small);
    TARNIC_FIELD(b, ReadScripts::Packed, m_Tint);
    TARNIC_FIELD(b, ReadScripts::Packed, m_Bytes);
    TARNIC_FIELD(b, ReadScripts::Packed, m_Precise);
})
TARNIC_DEFINE_CLASS(ReadScripts::Flags, "ReadScripts", "Flags", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ReadScripts::Flags, m_On);
    TARNIC_FIELD(b, ReadScripts::Flags, m_Many);
})

namespace script_field_read_tests {

using namespace ReadScripts;

namespace {

ScriptingObjectPtr Construct(ScriptingClassPtr klass)
{
    ScriptingObjectPtr object = ManagedObjectNew(klass);
    ScriptingObjectPtr exception = nullptr;
    ManagedObjectRunDefaultConstructor(object, &exception);
    return object;
}

struct Written
{
    dynamic_array<uint8_t> data{kMemLabelTempAlloc};
    TypeTree tree;
};

void Write(ScriptingObjectPtr object, ScriptingClassPtr klass, Written& out, bool otherByteOrder)
{
    TypeTreeGenerator generator(0, out.tree, nullptr, 0);
    generator.BeginField("Base", "ScriptBehaviour", nullptr, 0);
    TransferScriptObject(generator, object, klass, nullptr);
    generator.EndField();
    MemoryCacheWriter sink(out.data);
    StreamWriteTransfer writer(0);
    writer.GetCacheWriter().InitWrite(sink);
    TransferScriptObject(writer, object, klass, nullptr);
    writer.GetCacheWriter().CompleteWriting();
    if (otherByteOrder) {
        ASSERT_TRUE(ByteSwapByTypeTree(out.data.data(), out.data.size(), out.tree));
    }
}

// Checked read of the data into the object; false when the read failed.
bool ReadChecked(const Written& written, ScriptingObjectPtr object, ScriptingClassPtr klass, bool otherByteOrder)
{
    MemoryCacheReader source(written.data);
    CheckedReadTransfer transfer;
    BufferedCacheReader& reader =
        transfer.Setup(otherByteOrder ? kTransferSwapEndianess : 0, kMemLabelTempAlloc, 0,
                       static_cast<int64_t>(written.data.size()), TypeTreeIterator(&written.tree, 0));
    reader.InitRead(source, 0, written.data.size());
    transfer.BeginField("Base", "ScriptBehaviour", nullptr, false);
    TransferScriptObject(transfer, object, klass, nullptr);
    transfer.EndField();
    const bool ok = !reader.HasFailed();
    reader.EndRead();
    return ok;
}

} // namespace

TEST(ScriptFieldReads, ChangedLayoutsKeepWhatTheDataDoesNotHold)
{
    RegisterAllConverters();
    // Nested classes are serialized from the script assemblies: this program's is one.
    auto& manager = static_cast<ScriptAssemblyManager&>(*GetScriptingManager());
    if (manager.GetAssemblyIndex(ManagedClassGetImage(Inner::StaticClass())) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(Inner::StaticClass())));
    for (bool otherByteOrder : {false, true}) {
        SCOPED_TRACE(otherByteOrder ? "other byte order" : "native byte order");
        Ref<Before> before(static_cast<Before*>(Construct(Before::StaticClass())));
        before->m_Count = 7;
        before->m_Speed = 1.5f;
        before->m_Where = {3.0f, 4.0f};
        before->m_Removed = 99;
        before->m_Reuse = Array<int32_t>::New(3);
        before->m_Replace = Array<int32_t>::New(3);
        before->m_Items = Array<int32_t>::New(2);
        for (int i = 0; i < 3; ++i) {
            before->m_Reuse[i] = 10 + i;
            before->m_Replace[i] = 20 + i;
        }
        before->m_Items[0] = 1;
        before->m_Items[1] = 2;
        Written written;
        Write(before.Get(), Before::StaticClass(), written, otherByteOrder);

        Ref<After> after(static_cast<After*>(Construct(After::StaticClass())));
        after->m_Where = {0.0f, 0.0f, 9.0f};
        Ref<Array<int32_t>> reused = Array<int32_t>::New(3);
        after->m_Reuse = reused;
        after->m_Replace = Array<int32_t>::New(5);
        after->m_Target = Ref<VorlaEngine::Object>(static_cast<VorlaEngine::Object*>(Construct(After::StaticClass())));
        ASSERT_TRUE(ReadChecked(written, after.Get(), After::StaticClass(), otherByteOrder));

        EXPECT_EQ(7.0f, after->m_Count) << "int to float through the converter";
        EXPECT_EQ(1.5f, after->m_Speed);
        EXPECT_EQ(3.0f, after->m_Where.x);
        EXPECT_EQ(4.0f, after->m_Where.y);
        EXPECT_EQ(9.0f, after->m_Where.z) << "a stored Vector2f lacks z";
        EXPECT_EQ(42, after->m_Added) << "added since: the constructor's value";
        EXPECT_EQ(nullptr, after->m_Name.Get()) << "an absent string stays null";
        EXPECT_EQ(reused.Get(), after->m_Reuse.Get());
        EXPECT_EQ(12, after->m_Reuse[2]);
        ASSERT_EQ(3, after->m_Replace->get_Length());
        EXPECT_EQ(22, after->m_Replace[2]);
        ASSERT_NE(nullptr, after->m_Items.Get()) << "a null list gets a new one";
        EXPECT_EQ(2, after->m_Items->get_Count());
        EXPECT_EQ(2, after->m_Items->get_Item(1));
        ASSERT_NE(nullptr, after->m_Inner.Get()) << "an absent null nested field gets a default instance";
        EXPECT_EQ(5, after->m_Inner->m_Value);
        EXPECT_EQ(nullptr, after->m_Target.Get()) << "instance id 0 reads as null";
    }
}

TEST(ScriptFieldReads, TheOtherByteOrderReadsBackEveryWidth)
{
    Ref<Packed> packed(static_cast<Packed*>(Construct(Packed::StaticClass())));
    packed->m_Number = 1;
    packed->m_Small = 2;
    packed->m_Tint = {1, 2, 3, 4};
    packed->m_Bytes = Array<uint8_t>::New(5);
    for (int i = 0; i < 5; ++i)
        packed->m_Bytes[i] = static_cast<uint8_t>(i + 1);
    packed->m_Precise = 1.0 / 3.0;
    Written written;
    Write(packed.Get(), Packed::StaticClass(), written, true);
    // 4 + (2 padded to 4) + 4 + (4 + 5 padded to 12) + 8.
    EXPECT_EQ(4u + 4u + 4u + 12u + 8u, written.data.size());
    // The double's eight bytes are reversed in the other byte order.
    double stored = 0.0;
    std::memcpy(&stored, written.data.data() + written.data.size() - 8, 8);
    EXPECT_EQ(__builtin_bswap64(*reinterpret_cast<const uint64_t*>(&packed->m_Precise)),
              *reinterpret_cast<const uint64_t*>(&stored));

    Ref<Packed> back(static_cast<Packed*>(Construct(Packed::StaticClass())));
    MemoryCacheReader source(written.data);
    SwappedStreamReadTransfer reader(kTransferSwapEndianess, kMemLabelTempAlloc);
    reader.GetCacheReader().InitRead(source, 0, written.data.size());
    TransferScriptObject(reader, back.Get(), Packed::StaticClass(), nullptr);
    EXPECT_FALSE(reader.GetCacheReader().HasFailed());
    EXPECT_EQ(written.data.size(), reader.GetCacheReader().EndRead());
    EXPECT_EQ(1, back->m_Number);
    EXPECT_EQ(2, back->m_Small);
    EXPECT_EQ(0, std::memcmp(&packed->m_Tint, &back->m_Tint, 4)) << "a Color32 keeps its four bytes";
    ASSERT_EQ(5, back->m_Bytes->get_Length());
    EXPECT_EQ(5, back->m_Bytes[4]);
    EXPECT_EQ(packed->m_Precise, back->m_Precise);
}

TEST(ScriptFieldReads, StoredBoolBytesOtherThanZeroOrOneReadAsTrue)
{
    // A bool may hold only 0 or 1; data gives any byte, so the read makes it one of the two.
    Ref<Flags> flags(static_cast<Flags*>(Construct(Flags::StaticClass())));
    flags->m_On = true;
    flags->m_Many = Array<bool>::New(3);
    flags->m_Many[0] = true;
    flags->m_Many[2] = true;
    Written written;
    Write(flags.Get(), Flags::StaticClass(), written, false);
    // m_On (padded to 4), the count, then the three elements.
    ASSERT_EQ(4u + 4u + 4u, written.data.size());
    written.data[0] = 17;
    written.data[8] = 0x80;
    written.data[10] = 2;
    for (bool checked : {false, true}) {
        Ref<Flags> back(static_cast<Flags*>(Construct(Flags::StaticClass())));
        if (checked) {
            ASSERT_TRUE(ReadChecked(written, back.Get(), Flags::StaticClass(), false));
        } else {
            MemoryCacheReader source(written.data);
            StreamReadTransfer reader(0, kMemLabelTempAlloc);
            reader.GetCacheReader().InitRead(source, 0, written.data.size());
            TransferScriptObject(reader, back.Get(), Flags::StaticClass(), nullptr);
            ASSERT_FALSE(reader.GetCacheReader().HasFailed());
            reader.GetCacheReader().EndRead();
        }
        uint8_t raw = 0;
        std::memcpy(&raw, &back->m_On, 1);
        EXPECT_EQ(1, raw) << (checked ? "checked" : "stream");
        ASSERT_EQ(3, back->m_Many->get_Length());
        const uint8_t expected[] = {1, 0, 1};
        for (int i = 0; i < 3; ++i) {
            std::memcpy(&raw, &back->m_Many[i], 1);
            EXPECT_EQ(expected[i], raw) << "element " << i << (checked ? " checked" : " stream");
        }
    }
}

TEST(ScriptFieldReads, CountsBeyondTheDataFailCleanly)
{
    Ref<Packed> packed(static_cast<Packed*>(Construct(Packed::StaticClass())));
    packed->m_Bytes = Array<uint8_t>::New(5);
    Written written;
    Write(packed.Get(), Packed::StaticClass(), written, false);
    // The byte array's count (after 12 bytes) claims more elements than the data holds.
    for (int32_t count : {-1, 1 << 20}) {
        SCOPED_TRACE(count);
        Written damaged;
        damaged.data = written.data;
        Write(packed.Get(), Packed::StaticClass(), damaged, false);
        damaged.data = written.data;
        std::memcpy(damaged.data.data() + 12, &count, 4);
        Ref<Packed> back(static_cast<Packed*>(Construct(Packed::StaticClass())));
        Ref<Array<uint8_t>> kept = Array<uint8_t>::New(1);
        back->m_Bytes = kept;
        LogCapture log;
        EXPECT_FALSE(ReadChecked(damaged, back.Get(), Packed::StaticClass(), false));
        EXPECT_EQ(kept.Get(), back->m_Bytes.Get()) << "the field keeps its value";

        MemoryCacheReader source(damaged.data);
        StreamReadTransfer reader(0, kMemLabelTempAlloc);
        reader.GetCacheReader().InitRead(source, 0, damaged.data.size());
        TransferScriptObject(reader, back.Get(), Packed::StaticClass(), nullptr);
        EXPECT_EQ(kept.Get(), back->m_Bytes.Get());
        reader.GetCacheReader().EndRead();
    }
}

} // namespace script_field_read_tests

namespace ReadScripts {

class Holder final : public System::Object
{
    TARNIC_CLASS(Holder, System::Object)
    Ref<VorlaEngine::Object> m_Inside;
};

class Referring : public ScriptBehaviour
{
    TARNIC_CLASS(Referring, ScriptBehaviour)
    Ref<VorlaEngine::Object> m_Direct;
    Ref<Holder> m_Nested;
    Ref<Array<Ref<VorlaEngine::Object>>> m_Many;
};

class Plain : public ScriptBehaviour
{
    TARNIC_CLASS(Plain, ScriptBehaviour)
    int32_t m_Number;
    Ref<System::String> m_Text;
};

} // namespace ReadScripts

TARNIC_DEFINE_CLASS(ReadScripts::Holder, "ReadScripts", "Holder", [](TarnicClassBuilder& b) {
    b.TypeAttributes(0x2000);
    TARNIC_FIELD(b, ReadScripts::Holder, m_Inside);
})
TARNIC_DEFINE_CLASS(ReadScripts::Referring, "ReadScripts", "Referring", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ReadScripts::Referring, m_Direct);
    TARNIC_FIELD(b, ReadScripts::Referring, m_Nested);
    TARNIC_FIELD(b, ReadScripts::Referring, m_Many);
})
TARNIC_DEFINE_CLASS(ReadScripts::Plain, "ReadScripts", "Plain", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, ReadScripts::Plain, m_Number);
    TARNIC_FIELD(b, ReadScripts::Plain, m_Text);
})

namespace script_field_read_tests {

using namespace ReadScripts;

TEST(ScriptFieldReads, TheRemapVisitsReferencesOnly)
{
    auto& manager = static_cast<ScriptAssemblyManager&>(*GetScriptingManager());
    if (manager.GetAssemblyIndex(ManagedClassGetImage(Holder::StaticClass())) == -1)
        manager.m_AssemblyNames.push_back(EngineString(ManagedClassGetAssemblyName(Holder::StaticClass())));
    // A script without references has an empty list.
    TransferCommandList plain;
    BuildTransferCommands(Plain::StaticClass(), kTransferKeyRemap, plain);
    EXPECT_TRUE(plain.commands.empty());

    // Wrappers of two live objects.
    GameObject* first = CreateGameObjectWithTransform("First");
    GameObject* second = CreateGameObjectWithTransform("Second");
    Ref<Referring> script(static_cast<Referring*>(Construct(Referring::StaticClass())));
    script->m_Direct = Ref<VorlaEngine::Object>(static_cast<VorlaEngine::Object*>(GetManagedWrapper(first)));
    script->m_Nested = TarnicNew<Holder>();
    script->m_Nested->m_Inside = Ref<VorlaEngine::Object>(static_cast<VorlaEngine::Object*>(GetManagedWrapper(second)));

    // Without write-back: every reference seen, none changed, the null array left null.
    {
        RecordingFunctor functor;
        PPtrRemapTransfer transfer(0, false);
        transfer.SetGenerateIDFunctor(&functor);
        TransferScriptObject(transfer, script.Get(), Referring::StaticClass(), nullptr);
        ASSERT_EQ(2u, functor.seen.size());
        EXPECT_EQ(first->GetInstanceID(), functor.seen[0].first);
        EXPECT_EQ(0, functor.seen[0].second & 0x800);
        EXPECT_EQ(second->GetInstanceID(), functor.seen[1].first);
        EXPECT_NE(0, functor.seen[1].second & 0x800) << "a reference in a nested class";
        EXPECT_EQ(nullptr, script->m_Many.Get());
        EXPECT_EQ(GetManagedWrapper(first), script->m_Direct.Get());
    }
    // With write-back: the null array of references becomes an empty array of its class.
    {
        RecordingFunctor functor;
        PPtrRemapTransfer transfer(0, true);
        transfer.SetGenerateIDFunctor(&functor);
        TransferScriptObject(transfer, script.Get(), Referring::StaticClass(), nullptr);
        ASSERT_NE(nullptr, script->m_Many.Get());
        EXPECT_EQ(0, script->m_Many->get_Length());
        EXPECT_EQ(GetManagedWrapper(second), script->m_Nested->m_Inside.Get());
    }
    DestroyObjectImmediate(first);
    DestroyObjectImmediate(second);
}

} // namespace script_field_read_tests
