#include "Runtime/serialization/transfer/TypeTreeGenerator.h"

#include <cstdint>

TypeTreeGenerator::TypeTreeGenerator(int32_t flags, TypeTree& tree, const void* objectBase, size_t objectSize,
                                     const void* secondaryBase, size_t secondarySize)
    : m_Flags(flags), m_Tree(tree), m_Current(-1), m_ObjectBase(static_cast<const uint8_t*>(objectBase)),
      m_ObjectSize(objectSize), m_SecondaryBase(static_cast<const uint8_t*>(secondaryBase)),
      m_SecondarySize(secondarySize), m_IndexCounter(0), m_BytePosition(0), m_Typeless(false)
{
}

TypeTreeIterator TypeTreeGenerator::GetCurrentNode() const
{
    return m_Current < 0 ? TypeTreeIterator() : TypeTreeIterator(&m_Tree, static_cast<uint32_t>(m_Current));
}

void TypeTreeGenerator::SetCurrentByteSize(int32_t size)
{
    if (m_Current >= 0)
        m_Tree.GetNode(static_cast<uint32_t>(m_Current)).m_ByteSize = size;
}

void TypeTreeGenerator::BeginField(const char* name, const char* typeName, const void* data, int32_t metaFlags)
{
    TypeTreeIterator node;
    if (m_Current < 0) {
        node = m_Tree.Root();
        m_Tree.GetNode(0).m_MetaFlag = static_cast<uint32_t>(metaFlags);
    } else {
        const uint32_t parentFlags = m_Tree.GetNode(static_cast<uint32_t>(m_Current)).m_MetaFlag;
        node = m_Tree.AddChildNode(GetCurrentNode());
        m_Tree.GetNode(node.GetNodeIndex()).m_MetaFlag =
            (static_cast<uint32_t>(metaFlags) | parentFlags) & ~static_cast<uint32_t>(kMetaFlagChildAligns);
    }
    m_Tree.SetTypeString(node, typeName);
    m_Tree.SetNameString(node, name);
    TypeTreeNode& stored = m_Tree.GetNode(node.GetNodeIndex());
    stored.m_ByteSize = 0;
    if ((stored.m_MetaFlag & kMetaFlagNoIndex) && (m_Flags & kTransferSkipIndexOfFlaggedNodes))
        stored.m_Index = -1;
    else
        stored.m_Index = m_IndexCounter++;

    if (data != nullptr && m_ObjectBase != nullptr) {
        // Addresses are compared whole: a field far outside the object must not land in it
        // through a truncated difference.
        const uintptr_t address = reinterpret_cast<uintptr_t>(data);
        const uintptr_t base = reinterpret_cast<uintptr_t>(m_ObjectBase);
        const uintptr_t secondary = reinterpret_cast<uintptr_t>(m_SecondaryBase);
        if (address >= base && address - base < m_ObjectSize)
            m_Tree.SetByteOffset(node, static_cast<int32_t>(address - base));
        else if (m_SecondaryBase != nullptr && address >= secondary && address - secondary < m_SecondarySize &&
                 address - secondary < 0x80000000u)
            m_Tree.SetByteOffset(node, static_cast<int32_t>(static_cast<uint32_t>(address - secondary) | 0x80000000u));
    }
    m_Current = static_cast<int32_t>(node.GetNodeIndex());
}

void TypeTreeGenerator::EndField()
{
    if (m_Current < 0)
        return;
    const TypeTreeIterator child = GetCurrentNode();
    const TypeTreeIterator parent = child.GetNodeIndex() == 0 ? TypeTreeIterator() : child.Parent();
    m_Current = parent.IsNull() ? -1 : static_cast<int32_t>(parent.GetNodeIndex());
    if (parent.IsNull())
        return;
    const TypeTreeNode& childNode = m_Tree.GetNode(child.GetNodeIndex());
    TypeTreeNode& parentNode = m_Tree.GetNode(parent.GetNodeIndex());
    if (parentNode.m_ByteSize != -1 && childNode.m_ByteSize != -1)
        parentNode.m_ByteSize += childNode.m_ByteSize;
    else
        parentNode.m_ByteSize = -1;
    if (childNode.m_MetaFlag & kMetaFlagChildAligns)
        parentNode.m_MetaFlag |= kMetaFlagChildAligns;
}

void TypeTreeGenerator::EndVariableSizeField()
{
    SetCurrentByteSize(-1);
    EndField();
}

void TypeTreeGenerator::BeginArray(const char* name, const char* typeName, const void* data, int32_t metaFlags)
{
    BeginField(name, typeName, nullptr, metaFlags);
    m_Tree.GetNode(static_cast<uint32_t>(m_Current)).m_IsArray = 1;
    BeginField(CommonStringAt(kCommonStringSize), CommonStringAt(kCommonStringInt), data, 0);
    SetCurrentByteSize(4);
    EndField();
}

void TypeTreeGenerator::SetVersion(int16_t version)
{
    if (m_Current >= 0)
        m_Tree.GetNode(static_cast<uint32_t>(m_Current)).m_Version = version;
}

void TypeTreeGenerator::Align()
{
    m_BytePosition = (m_BytePosition + 3) & ~3;
    if (m_Current < 0)
        return;
    const TypeTreeIterator current = GetCurrentNode();
    const TypeTreeIterator first = current.FirstChild();
    if (first.IsNull())
        return;
    m_Tree.GetNode(first.LastSibling().GetNodeIndex()).m_MetaFlag |= kMetaFlagAlignAfter;
    m_Tree.GetNode(current.GetNodeIndex()).m_MetaFlag |= kMetaFlagChildAligns;
}

void TypeTreeGenerator::TransferTypeless(int32_t*, const char* name, int32_t metaFlags)
{
    BeginArray(name, CommonStringAt(kCommonStringTypelessData), nullptr, metaFlags);
    BeginField(CommonStringAt(kCommonStringData), CommonStringAt(kCommonStringUInt8), nullptr, metaFlags);
    SetCurrentByteSize(1);
    EndField();
    m_Typeless = true;
    EndVariableSizeField();
    Align();
}
