#include "Runtime/serialization/files/SerializedFileFormat.h"

#include <cstring>

#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/serialization/transfer/SerializeTraits.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace SerializedFileFormat {

bool MetadataReader::Bytes(void* destination, size_t size)
{
    if (m_Failed || size > m_Size - m_Position) {
        m_Failed = true;
        if (size != 0)
            std::memset(destination, 0, size);
        return false;
    }
    if (size == 0) // an empty string or array may have no storage at all
        return true;
    std::memcpy(destination, m_Data + m_Position, size);
    m_Position += size;
    return true;
}

uint8_t MetadataReader::U8()
{
    uint8_t value;
    Bytes(&value, 1);
    return value;
}

int16_t MetadataReader::I16()
{
    int16_t value;
    Bytes(&value, 2);
    if (m_Swap)
        SwapEndianBytes(value);
    return value;
}

uint32_t MetadataReader::U32()
{
    uint32_t value;
    Bytes(&value, 4);
    if (m_Swap)
        SwapEndianBytes(value);
    return value;
}

uint64_t MetadataReader::U64()
{
    uint64_t value;
    Bytes(&value, 8);
    if (m_Swap)
        SwapEndianBytes(value);
    return value;
}

void MetadataReader::Align4()
{
    const size_t aligned = (m_Position + 3) & ~static_cast<size_t>(3);
    if (aligned > m_Size)
        m_Failed = true;
    else
        m_Position = aligned;
}

void MetadataWriter::Bytes(const void* source, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    for (size_t i = 0; i < size; ++i)
        m_Out.push_back(bytes[i]);
}

void MetadataWriter::I16(int16_t value)
{
    if (m_Swap)
        SwapEndianBytes(value);
    Bytes(&value, 2);
}

void MetadataWriter::U32(uint32_t value)
{
    if (m_Swap)
        SwapEndianBytes(value);
    Bytes(&value, 4);
}

void MetadataWriter::U64(uint64_t value)
{
    if (m_Swap)
        SwapEndianBytes(value);
    Bytes(&value, 8);
}

void MetadataWriter::Align4()
{
    while (m_Out.size() % 4 != 0)
        m_Out.push_back(0);
}

void WriteBigEndian32(uint8_t* at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

void WriteBigEndian64(uint8_t* at, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        at[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
}

uint32_t ReadBigEndian32(const uint8_t* at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value = (value << 8) | at[i];
    return value;
}

uint64_t ReadBigEndian64(const uint8_t* at)
{
    uint64_t value = 0;
    for (int i = 0; i < 8; ++i)
        value = (value << 8) | at[i];
    return value;
}

void WriteTypeTree(MetadataWriter& out, const TypeTree& tree)
{
    const dynamic_array<char>& strings = tree.GetStringBuffer();
    out.U32(tree.GetNodeCount());
    out.U32(static_cast<uint32_t>(strings.size()));
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i) {
        const TypeTreeNode& node = tree.GetNode(i);
        out.I16(node.m_Version);
        out.U8(node.m_Level);
        out.U8(node.m_IsArray);
        out.U32(node.m_TypeStrOffset);
        out.U32(node.m_NameStrOffset);
        out.I32(node.m_ByteSize);
        out.I32(node.m_Index);
        out.U32(node.m_MetaFlag);
    }
    out.Bytes(strings.data(), strings.size());
    out.Align4();
}

bool ReadTypeTree(MetadataReader& in, TypeTree& tree, const char*& error)
{
    const uint32_t nodeCount = in.U32();
    const uint32_t stringSize = in.U32();
    if (in.Failed() || nodeCount == 0 || nodeCount > in.Remaining() / kTypeTreeNodeSize) {
        error = "its type tree has an impossible node count";
        return false;
    }
    dynamic_array<TypeTreeNode> nodes(kMemLabelTempAlloc);
    nodes.resize(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        TypeTreeNode& node = nodes[i];
        node.m_Version = in.I16();
        node.m_Level = in.U8();
        node.m_IsArray = in.U8();
        node.m_TypeStrOffset = in.U32();
        node.m_NameStrOffset = in.U32();
        node.m_ByteSize = in.I32();
        node.m_Index = in.I32();
        node.m_MetaFlag = in.U32();
    }
    if (stringSize > in.Remaining()) {
        error = "its type tree's strings do not fit the metadata";
        return false;
    }
    dynamic_array<char> strings(kMemLabelTempAlloc);
    strings.resize(stringSize);
    in.Bytes(strings.data(), stringSize);
    in.Align4();
    if (in.Failed()) {
        error = "its type tree is truncated";
        return false;
    }

    tree.GetNode(0) = nodes[0];
    for (uint32_t i = 1; i < nodeCount; ++i)
        tree.AppendNode(nodes[i]);
    tree.AssignStringBuffer(strings.data(), strings.size());

    for (uint32_t i = 0; i < nodeCount; ++i) {
        const TypeTreeNode& node = nodes[i];
        const bool levelOk = i == 0 ? node.m_Level == 0 : node.m_Level >= 1 && node.m_Level <= nodes[i - 1].m_Level + 1;
        if (!levelOk) {
            error = "its type tree's levels do not form a tree";
            return false;
        }
        const TypeTreeIterator it(&tree, i);
        if (it.Type()[0] == '\0' || it.Name()[0] == '\0') {
            error = "its type tree names a string outside its buffers";
            return false;
        }
        if (node.m_ByteSize < -1) {
            error = "its type tree has a negative byte size";
            return false;
        }
        if (node.m_IsArray) {
            const TypeTreeIterator size = it.FirstChild();
            if (size.IsNull() || size.GetNode().m_ByteSize != 4 || size.Next().IsNull() ||
                std::strcmp(size.Name(), "size") != 0 || std::strcmp(size.Type(), "int") != 0) {
                error = "its type tree has an array without size and element nodes";
                return false;
            }
        }
    }
    return true;
}

void HashTypeTree(const TypeTree& tree, uint8_t out[16])
{
    dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
    MetadataWriter writer(bytes, false);
    WriteTypeTree(writer, tree);
    const uint64_t first = XXHash64(bytes.data(), bytes.size(), 0x5652534600000001ull);
    const uint64_t second = XXHash64(bytes.data(), bytes.size(), 0x5652534600000002ull);
    std::memcpy(out, &first, 8);
    std::memcpy(out + 8, &second, 8);
}

bool TypeTreesEqual(const TypeTree& a, const TypeTree& b)
{
    if (a.GetNodeCount() != b.GetNodeCount())
        return false;
    for (uint32_t i = 0; i < a.GetNodeCount(); ++i) {
        const TypeTreeNode& x = a.GetNode(i);
        const TypeTreeNode& y = b.GetNode(i);
        if (x.m_Level != y.m_Level || x.m_IsArray != y.m_IsArray || x.m_ByteSize != y.m_ByteSize ||
            x.m_Version != y.m_Version || x.m_MetaFlag != y.m_MetaFlag)
            return false;
        const TypeTreeIterator ia(&a, i);
        const TypeTreeIterator ib(&b, i);
        if (std::strcmp(ia.Type(), ib.Type()) != 0 || std::strcmp(ia.Name(), ib.Name()) != 0)
            return false;
    }
    return true;
}
} // namespace SerializedFileFormat
