// The stored description of a class's serialized fields: a flat array of nodes in
// depth-first order, a local string buffer for names that are not common strings, and
// the byte offset of each node's data inside the object (-1 when it has none).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

// Meta flags of a node.
enum TypeTreeMetaFlags : uint32_t
{
    kMetaFlagInnerField = 0x1,     // the inner "Array" of a string, the two halves of a reference
    kMetaFlagCollectedRef = 0x40,  // a reference that collectors follow (remap only)
    kMetaFlagNoIndex = 0x1000,     // gets no node index under transfer flag 0x20
    kMetaFlagAlignAfter = 0x4000,  // the stream aligns to 4 bytes after this field
    kMetaFlagChildAligns = 0x8000, // some descendant aligns
};

// Bit 31 of a string offset: the offset points into CommonStringsBuffer.
const uint32_t kCommonStringOffsetBit = 0x80000000u;

struct TypeTreeNode
{
    int16_t m_Version;
    uint8_t m_Level;
    uint8_t m_IsArray;
    uint32_t m_TypeStrOffset;
    uint32_t m_NameStrOffset;
    int32_t m_ByteSize; // -1 = variable
    int32_t m_Index;
    uint32_t m_MetaFlag;
};

class TypeTree;

// (tree, node index); a null tree is the end.
class TypeTreeIterator
{
public:
    TypeTreeIterator() : m_Tree(nullptr), m_NodeIndex(0) {}
    TypeTreeIterator(const TypeTree* tree, uint32_t nodeIndex) : m_Tree(tree), m_NodeIndex(nodeIndex) {}

    bool IsNull() const { return m_Tree == nullptr; }
    const TypeTree* GetTree() const { return m_Tree; }
    uint32_t GetNodeIndex() const { return m_NodeIndex; }

    const TypeTreeNode& GetNode() const;
    // Common names are returned as addresses inside CommonStringsBuffer; "" for offsets
    // that point nowhere.
    const char* Name() const;
    const char* Type() const;

    // The next node when it is one level deeper, else the end.
    TypeTreeIterator FirstChild() const;
    // The next node of the same level before any shallower node, else the end.
    TypeTreeIterator Next() const;
    // The nearest earlier node one level up, else the end.
    TypeTreeIterator Parent() const;
    // The last of this node's siblings (this node when it has no later sibling).
    TypeTreeIterator LastSibling() const;

    bool operator==(const TypeTreeIterator& other) const
    {
        return m_Tree == other.m_Tree && (m_Tree == nullptr || m_NodeIndex == other.m_NodeIndex);
    }
    bool operator!=(const TypeTreeIterator& other) const { return !(*this == other); }

private:
    const TypeTree* m_Tree;
    uint32_t m_NodeIndex;
};

class TypeTree
{
public:
    // Creates node 0: level 0, version 1, byte size -1, index -1, meta flags 0.
    explicit TypeTree(MemoryLabel label = kMemLabelTypeTree);
    TypeTree(const TypeTree& other) = default;
    TypeTree& operator=(const TypeTree& other) = default;

    TypeTreeIterator Root() const { return TypeTreeIterator(this, 0); }
    uint32_t GetNodeCount() const { return static_cast<uint32_t>(m_Nodes.size()); }
    TypeTreeNode& GetNode(uint32_t index) { return m_Nodes[index]; }
    const TypeTreeNode& GetNode(uint32_t index) const { return m_Nodes[index]; }

    // Appends a node one level below the given one: version 1, byte size -1, index -1,
    // meta flags 0.
    TypeTreeIterator AddChildNode(const TypeTreeIterator& parent);
    // Pool the string (a common string first, then an equal entry of the local buffer,
    // else appended) and store its offset.
    void SetTypeString(const TypeTreeIterator& it, const char* text);
    void SetNameString(const TypeTreeIterator& it, const char* text);
    // Stores the node's byte offset, growing the offsets array with -1.
    void SetByteOffset(const TypeTreeIterator& it, int32_t offset);
    // -1 when the node has none.
    int32_t GetByteOffset(uint32_t nodeIndex) const;

    // The string an offset names; "" when the offset points outside both buffers.
    const char* GetString(uint32_t offset) const;

    // For readers of stored trees: append a node as it was stored, and replace the local
    // string buffer (a NUL is appended when the data does not end with one).
    void AppendNode(const TypeTreeNode& node) { m_Nodes.push_back(node); }
    void AssignStringBuffer(const char* data, size_t size);

    const dynamic_array<char>& GetStringBuffer() const { return m_StringBuffer; }
    const dynamic_array<int32_t>& GetByteOffsets() const { return m_ByteOffsets; }

private:
    uint32_t PoolString(const char* text);

    dynamic_array<TypeTreeNode> m_Nodes;
    dynamic_array<char> m_StringBuffer;
    dynamic_array<int32_t> m_ByteOffsets;
};

// Field and type names are equal when they are the same common string, or when either
// lies elsewhere and strcmp finds them equal.
bool TypeTreeNamesEqual(const char* a, const char* b);

// Marks every node of the type `typeName` below the root, and everything below each, with
// `metaFlags` (children inherit their parent's flags). For classes whose stored form gives a
// value type a flag wherever it appears, such as "Vector3f" nodes stored in flow style.
void AddMetaFlagToNodesOfType(TypeTree& tree, const char* typeName, uint32_t metaFlags);
