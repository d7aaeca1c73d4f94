// Builds the TypeTree that describes an object's fields: one node per field with its
// type name, byte size (-1 when variable), node index, meta flags and the field's byte
// offset inside the object.
#pragma once

#include "Runtime/serialization/transfer/SerializeTraits.h"
#include "Runtime/serialization/transfer/TransferFlags.h"
#include "Runtime/serialization/typetree/TypeTree.h"

class TypeTreeGenerator
{
public:
    // The tree must have its root node. objectBase/objectSize locate the object for byte
    // offsets; the secondary block (a script's managed instance) is optional.
    TypeTreeGenerator(int32_t flags, TypeTree& tree, const void* objectBase, size_t objectSize,
                      const void* secondaryBase = nullptr, size_t secondarySize = 0);

    int32_t GetFlags() const { return m_Flags; }
    static constexpr bool IsReading() { return false; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }
    TypeTree& GetTypeTree() { return m_Tree; }

    template <class T> void Transfer(T& data, const char* name, int32_t metaFlags = 0);

    void BeginField(const char* name, const char* typeName, const void* data, int32_t metaFlags);
    void EndField();
    // Byte size -1, then EndField.
    void EndVariableSizeField();
    // An is-array node with its "size" child; the caller describes one element "data",
    // then closes the array with EndVariableSizeField.
    void BeginArray(const char* name, const char* typeName, const void* data, int32_t metaFlags);
    void SetVersion(int16_t version);
    void Align();
    void TransferTypeless(int32_t* byteCount, const char* name, int32_t metaFlags = 0);
    void EndTypeless() { m_Typeless = false; }
    bool IsTypeless() const { return m_Typeless; }

    // The current node (null before the first field and after the root closes).
    TypeTreeIterator GetCurrentNode() const;
    void SetCurrentByteSize(int32_t size);
    int32_t GetBytePosition() const { return m_BytePosition; }

private:
    int32_t m_Flags;
    TypeTree& m_Tree;
    int32_t m_Current; // node index, -1 for none
    const uint8_t* m_ObjectBase;
    size_t m_ObjectSize;
    const uint8_t* m_SecondaryBase;
    size_t m_SecondarySize;
    int32_t m_IndexCounter;
    int32_t m_BytePosition;
    bool m_Typeless;
};

template <MemoryLabel kLabel> void TransferEngineString(BasicEngineString<kLabel>& value, TypeTreeGenerator& transfer);

template <class T> void TypeTreeGenerator::Transfer(T& data, const char* name, int32_t metaFlags)
{
    BeginField(name, SerializeTypeString<T>(), &data, metaFlags);
    if constexpr (kIsSerializeScalar<T>) {
        const int32_t size = static_cast<int32_t>(sizeof(typename ScalarStorage<T>::Type));
        SetCurrentByteSize(size);
        m_BytePosition += size;
    } else if constexpr (IsEngineStringType<T>::value) {
        TransferEngineString(data, *this);
    } else if constexpr (IsDynamicArrayType<T>::value) {
        BeginArray(CommonStringAt(kCommonStringArray), CommonStringAt(kCommonStringArray), &data, 0);
        typename T::value_type element{};
        Transfer(element, CommonStringAt(kCommonStringData));
        EndVariableSizeField();
    } else {
        data.Transfer(*this);
    }
    EndField();
    if (metaFlags & kMetaFlagAlignAfter)
        Align();
}
