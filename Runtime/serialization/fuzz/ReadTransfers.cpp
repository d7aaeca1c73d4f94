// Feeds arbitrary bytes and arbitrary stored type trees to the stream, byte-swapped and
// checked readers. Input layout: byte 0 = node count of the stored tree, then 4 bytes per
// node (level, name, type, size and flags), the rest is the object's data.
#include <cstdint>
#include <cstring>

#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/serialization/transfer/Hash128.h"
#include "Runtime/serialization/transfer/PPtrTransfer.h"
#include "Runtime/serialization/transfer/StreamReadTransfer.h"
#include "Runtime/serialization/transfer/StreamingInfo.h"

namespace {
const char* const kNames[] = {"a", "b",    "c",    "d",     "e",        "f",        "g",      "h",
                              "i", "j",    "k",    "l",     "m",        "n",        "x",      "y",
                              "z", "size", "data", "Array", "m_FileID", "m_PathID", "offset", "path"};
const char* const kTypes[] = {"int",      "float",   "SInt64",       "UInt8",        "char",         "string", "Array",
                              "vector",   "bool",    "SInt16",       "UInt16",       "double",       "SInt8",  "UInt64",
                              "Vector3f", "Hash128", "TypelessData", "unsigned int", "PPtr<Object>", "Inner"};
const int32_t kSizes[] = {-1, 0, 1, 2, 4, 8, 12, 16, 3, -7, 0x7FFFFFFF, 1 << 20};

struct Ref
{
    int32_t instanceID = 0;
    static const char* GetTypeString() { return "PPtr<Object>"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { TransferPPtr(instanceID, transfer); }
};

struct Inner
{
    uint8_t flag = 0;
    int16_t small = 0;
    static const char* GetTypeString() { return "Inner"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(flag, "x");
        transfer.Align();
        transfer.Transfer(small, "y");
    }
};

struct Target
{
    int32_t a = 0;
    float b = 0;
    EngineString c;
    dynamic_array<int32_t> d{kMemLabelTempAlloc};
    Vector3f e;
    Ref f;
    Hash128 g;
    dynamic_array<EngineString> h{kMemLabelTempAlloc};
    bool i = false;
    int64_t j = 0;
    StreamingInfo k;
    dynamic_array<uint8_t> l{kMemLabelTempAlloc};
    dynamic_array<Vector3f> m{kMemLabelTempAlloc};
    dynamic_array<Inner> n{kMemLabelTempAlloc};

    static const char* GetTypeString() { return "Target"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(a, "a");
        transfer.Transfer(b, "b");
        transfer.Transfer(c, "c");
        transfer.Transfer(d, "d");
        transfer.Transfer(e, "e");
        transfer.Transfer(f, "f");
        transfer.Transfer(g, "g");
        transfer.Transfer(h, "h");
        transfer.Transfer(i, "i");
        transfer.Align();
        transfer.Transfer(j, "j");
        transfer.Transfer(k, "k");
        int32_t count = static_cast<int32_t>(l.size());
        transfer.TransferTypeless(&count, "l");
        if constexpr (TransferFunction::IsReading()) {
            l.resize_uninitialized(static_cast<size_t>(count));
            transfer.ReadTypelessData(count, l.data());
        }
        transfer.EndTypeless();
        transfer.Transfer(m, "m");
        transfer.Transfer(n, "n");
    }
};

template <class Backend> void StreamRead(const dynamic_array<uint8_t>& data, int32_t flags)
{
    MemoryCacheReader source(data);
    Backend transfer(flags, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    Target target;
    target.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

void CheckedRead(const TypeTree& tree, const dynamic_array<uint8_t>& data, int32_t flags)
{
    MemoryCacheReader source(data);
    CheckedReadTransfer transfer;
    transfer.Setup(flags, kMemLabelTempAlloc, 0, static_cast<int64_t>(data.size()), tree.Root())
        .InitRead(source, 0, data.size());
    Target target;
    ConversionFunction converter = nullptr;
    if (transfer.BeginField("Base", "Target", &converter, true) != CheckedReadTransfer::kFieldAbsent) {
        target.Transfer(transfer);
        transfer.EndField();
    }
    transfer.GetCacheReader().EndRead();
    if (transfer.GetFieldDepth() != 0 || transfer.GetArrayDepth() != 0)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    ExecuteInitCallbacks();
    RegisterAllConverters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (size < 1)
        return 0;
    const size_t nodeCount = bytes[0] % 48;
    if (size < 1 + nodeCount * 4)
        return 0;
    TypeTree tree(kMemLabelTempAlloc);
    tree.SetNameString(tree.Root(), "Base");
    tree.SetTypeString(tree.Root(), "Target");
    for (size_t i = 0; i < nodeCount; ++i) {
        const uint8_t* record = bytes + 1 + i * 4;
        TypeTreeNode node = tree.GetNode(0);
        node.m_Level = static_cast<uint8_t>(record[0] % 8);
        node.m_IsArray = (record[3] & 1) != 0;
        node.m_ByteSize = kSizes[(record[3] >> 1) % (sizeof(kSizes) / sizeof(kSizes[0]))];
        node.m_MetaFlag = ((record[3] & 0x20) ? 0x4000u : 0u) | ((record[3] & 0x40) ? 0x8000u : 0u);
        node.m_Version = static_cast<int16_t>(record[3] >> 7);
        tree.AppendNode(node);
        const TypeTreeIterator it(&tree, tree.GetNodeCount() - 1);
        tree.SetNameString(it, kNames[record[1] % (sizeof(kNames) / sizeof(kNames[0]))]);
        tree.SetTypeString(it, kTypes[record[2] % (sizeof(kTypes) / sizeof(kTypes[0]))]);
    }
    const uint8_t* payload = bytes + 1 + nodeCount * 4;
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    data.AssignRange(payload, bytes + size);

    StreamRead<StreamReadTransfer>(data, 0);
    StreamRead<SwappedStreamReadTransfer>(data, kTransferSwapEndianess);
    CheckedRead(tree, data, 0);
    CheckedRead(tree, data, kTransferSwapEndianess);
    return 0;
}
