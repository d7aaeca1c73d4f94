// Shared pieces of the serialization tests: a log capture, a persistent test class with
// one transfer body for all six backends, and helpers that write, read and describe
// plain structs.
#pragma once

#include <string>
#include <vector>

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/Hash128.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"
#include "Runtime/serialization/transfer/RenamedFieldTable.h"
#include "Runtime/testing/LogCapture.h"

// An object reference as the engine's reference types hold it: one instance id.
struct TestRef
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

// A struct of one field of the given type.
template <class T> struct Single
{
    T value{};
    static const char* GetTypeString() { return "Single"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(value, "value"); }
};

struct TestInner
{
    uint8_t flag = 0;
    int16_t small = 0;
    static const char* GetTypeString() { return "TestInner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "flag");
        transfer.Align();
        transfer.Transfer(small, "small");
    }
};

class SerializationTestObject : public Object
{
    VORLA_OBJECT_CLASS(SerializationTestObject, Object, 7)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    SerializationTestObject(MemoryLabel label, CreationMode) : Object(label) {}

    bool m_Enabled = false;
    int32_t m_Count = 0;
    float m_Speed = 0.0f;
    EngineString m_Name;
    TestRef m_Target;
    dynamic_array<int32_t> m_Values;
    Hash128 m_Hash;
    Vector3f m_Position;
    TestInner m_Inner;
    dynamic_array<TestRef> m_Links;
};

// A second class, for copies between classes.
class SerializationOtherObject : public Object
{
    VORLA_OBJECT_CLASS(SerializationOtherObject, Object, 10)

public:
    SerializationOtherObject(MemoryLabel label, CreationMode) : Object(label) {}
};

void RegisterSerializationTestClasses();

// Writes a value with StreamWriteTransfer into a byte array.
template <class T> dynamic_array<uint8_t> WriteToBytes(T& value, int32_t flags = 0)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    MemoryCacheWriter sink(data);
    StreamWriteTransfer transfer(flags);
    transfer.GetCacheWriter().InitWrite(sink);
    value.Transfer(transfer);
    transfer.GetCacheWriter().CompleteWriting();
    return data;
}

// Reads a value with the plain (or swapped) stream reader; returns whether it failed.
template <class Backend, class T> bool ReadFromBytes(T& value, const dynamic_array<uint8_t>& data, int32_t flags = 0)
{
    MemoryCacheReader source(data);
    Backend transfer(flags, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    value.Transfer(transfer);
    const bool failed = transfer.GetCacheReader().HasFailed();
    transfer.GetCacheReader().EndRead();
    return failed;
}

// The type tree of a plain struct under the root "Base".
template <class T> void GenerateTreeOf(T& value, TypeTree& tree, int32_t flags = 0)
{
    TypeTreeGenerator generator(flags, tree, &value, sizeof(T));
    generator.BeginField("Base", T::GetTypeString(), &value, 0);
    value.Transfer(generator);
    generator.EndField();
}

// Reads a value against a stored tree with CheckedReadTransfer; returns whether it failed.
template <class T>
bool CheckedReadFromBytes(T& value, const TypeTree& stored, const dynamic_array<uint8_t>& data, int32_t flags = 0,
                          const RenamedFieldTable* renames = nullptr)
{
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    BufferedCacheReader& reader =
        transfer.Setup(flags, kMemLabelTempAlloc, 0, static_cast<int32_t>(data.size()), stored.Root());
    transfer.SetRenamedFieldTable(renames);
    reader.InitRead(source, 0, data.size());
    ConversionFunction converter = nullptr;
    if (transfer.BeginField("Base", T::GetTypeString(), &converter, true) != CheckedReadTransfer::kFieldAbsent) {
        value.Transfer(transfer);
        transfer.EndField();
    }
    const bool failed = reader.HasFailed();
    reader.EndRead();
    return failed;
}
