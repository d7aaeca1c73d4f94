#include "Runtime/serialization/typetree/TypeTree.h"

#include <cstring>

#include "Runtime/serialization/typetree/CommonStringOffsets.h"

const TypeTreeNode& TypeTreeIterator::GetNode() const
{
    return m_Tree->GetNode(m_NodeIndex);
}

const char* TypeTreeIterator::Name() const
{
    return m_Tree->GetString(GetNode().m_NameStrOffset);
}

const char* TypeTreeIterator::Type() const
{
    return m_Tree->GetString(GetNode().m_TypeStrOffset);
}

TypeTreeIterator TypeTreeIterator::FirstChild() const
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const uint32_t next = m_NodeIndex + 1;
    if (next < m_Tree->GetNodeCount() && m_Tree->GetNode(next).m_Level == GetNode().m_Level + 1)
        return TypeTreeIterator(m_Tree, next);
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Next() const
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const uint8_t level = GetNode().m_Level;
    const uint32_t count = m_Tree->GetNodeCount();
    for (uint32_t i = m_NodeIndex + 1; i < count; ++i) {
        const uint8_t other = m_Tree->GetNode(i).m_Level;
        if (other == level)
            return TypeTreeIterator(m_Tree, i);
        if (other < level)
            break;
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::Parent() const
{
    if (m_Tree == nullptr)
        return TypeTreeIterator();
    const uint8_t level = GetNode().m_Level;
    for (uint32_t i = m_NodeIndex; i-- > 0;) {
        if (m_Tree->GetNode(i).m_Level + 1 == level)
            return TypeTreeIterator(m_Tree, i);
        if (m_Tree->GetNode(i).m_Level < level)
            break; // malformed: a jump of more than one level
    }
    return TypeTreeIterator();
}

TypeTreeIterator TypeTreeIterator::LastSibling() const
{
    TypeTreeIterator it = *this;
    for (TypeTreeIterator next = it.Next(); !next.IsNull(); next = next.Next())
        it = next;
    return it;
}

TypeTree::TypeTree(MemoryLabel label) : m_Nodes(label), m_StringBuffer(label), m_ByteOffsets(label)
{
    TypeTreeNode& root = m_Nodes.emplace_back();
    root.m_Version = 1;
    root.m_Level = 0;
    root.m_IsArray = 0;
    root.m_TypeStrOffset = kCommonStringOffsetBit | kCommonStringEmpty;
    root.m_NameStrOffset = kCommonStringOffsetBit | kCommonStringEmpty;
    root.m_ByteSize = -1;
    root.m_Index = -1;
    root.m_MetaFlag = 0;
}

TypeTreeIterator TypeTree::AddChildNode(const TypeTreeIterator& parent)
{
    const uint8_t level = static_cast<uint8_t>(GetNode(parent.GetNodeIndex()).m_Level + 1);
    TypeTreeNode& node = m_Nodes.emplace_back();
    node.m_Version = 1;
    node.m_Level = level;
    node.m_IsArray = 0;
    node.m_TypeStrOffset = kCommonStringOffsetBit | kCommonStringEmpty;
    node.m_NameStrOffset = kCommonStringOffsetBit | kCommonStringEmpty;
    node.m_ByteSize = -1;
    node.m_Index = -1;
    node.m_MetaFlag = 0;
    return TypeTreeIterator(this, GetNodeCount() - 1);
}

uint32_t TypeTree::PoolString(const char* text)
{
    if (text == nullptr)
        text = "";
    if (const char* common = FindCommonString(text))
        return kCommonStringOffsetBit | static_cast<uint32_t>(common - CommonStringsBuffer);
    const size_t length = std::strlen(text);
    const size_t used = m_StringBuffer.size();
    for (size_t pos = 0; pos < used;) {
        const char* entry = m_StringBuffer.data() + pos;
        const size_t entryLength = std::strlen(entry);
        if (entryLength == length && std::memcmp(entry, text, length) == 0)
            return static_cast<uint32_t>(pos);
        pos += entryLength + 1;
    }
    m_StringBuffer.resize(used + length + 1);
    std::memcpy(m_StringBuffer.data() + used, text, length + 1);
    return static_cast<uint32_t>(used);
}

void TypeTree::SetTypeString(const TypeTreeIterator& it, const char* text)
{
    const uint32_t offset = PoolString(text);
    GetNode(it.GetNodeIndex()).m_TypeStrOffset = offset;
}

void TypeTree::SetNameString(const TypeTreeIterator& it, const char* text)
{
    const uint32_t offset = PoolString(text);
    GetNode(it.GetNodeIndex()).m_NameStrOffset = offset;
}

void TypeTree::SetByteOffset(const TypeTreeIterator& it, int32_t offset)
{
    const uint32_t index = it.GetNodeIndex();
    if (m_ByteOffsets.size() <= index)
        m_ByteOffsets.ResizeFilled(index + 1, -1, false);
    m_ByteOffsets[index] = offset;
}

int32_t TypeTree::GetByteOffset(uint32_t nodeIndex) const
{
    return nodeIndex < m_ByteOffsets.size() ? m_ByteOffsets[nodeIndex] : -1;
}

void TypeTree::AssignStringBuffer(const char* data, size_t size)
{
    m_StringBuffer.AssignRange(data, data + size);
    if (size == 0 || data[size - 1] != '\0')
        m_StringBuffer.push_back('\0');
}

const char* TypeTree::GetString(uint32_t offset) const
{
    if (offset & kCommonStringOffsetBit) {
        const uint32_t common = offset & ~kCommonStringOffsetBit;
        return common < kCommonStringsBufferSize ? CommonStringsBuffer + common : "";
    }
    // The local buffer always ends with a NUL, so any offset inside it names a string.
    return offset < m_StringBuffer.size() ? m_StringBuffer.data() + offset : "";
}

bool TypeTreeNamesEqual(const char* a, const char* b)
{
    if (a == b)
        return true;
    if (IsCommonStringPointer(a) && IsCommonStringPointer(b))
        return false;
    return std::strcmp(a, b) == 0;
}

void AddMetaFlagToNodesOfType(TypeTree& tree, const char* typeName, uint32_t metaFlags)
{
    const uint32_t count = tree.GetNodeCount();
    for (uint32_t i = 1; i < count; ++i) {
        if (std::strcmp(TypeTreeIterator(&tree, i).Type(), typeName) != 0)
            continue;
        const uint8_t level = tree.GetNode(i).m_Level;
        tree.GetNode(i).m_MetaFlag |= metaFlags;
        for (uint32_t child = i + 1; child < count && tree.GetNode(child).m_Level > level; ++child)
            tree.GetNode(child).m_MetaFlag |= metaFlags;
    }
}
