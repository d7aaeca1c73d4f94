// Reads an object whose stored layout may differ from the running code's: each field the
// code asks for is found by name in the stored TypeTree; absent fields keep their values,
// fields of another stored type go through a registered converter, renamed fields are
// found under their old names.
#pragma once

#include "Runtime/serialization/cache/BufferedCacheReader.h"
#include "Runtime/serialization/transfer/SerializeTraits.h"
#include "Runtime/serialization/transfer/TransferFlags.h"
#include "Runtime/serialization/typetree/TypeTree.h"

class CheckedReadTransfer;
class RenamedFieldTable;

// Reads the stored value at the reader's current field into data; returns true.
typedef bool (*ConversionFunction)(void* data, CheckedReadTransfer& transfer);

class CheckedReadTransfer
{
public:
    // Results of BeginField.
    enum
    {
        kFieldAbsent = 0,
        kFieldMatched = 1,
        kFieldMatchedFixedSize = 2,
        kFieldTypeDiffers = -1,
    };

    CheckedReadTransfer();

    // Stores the parameters and clears the per-transfer rename table; the caller binds the
    // returned reader to the data (BufferedCacheReader::InitRead).
    BufferedCacheReader& Setup(int32_t flags, MemoryLabel label, int64_t basePosition, int64_t byteSize,
                               const TypeTreeIterator& storedRoot);

    int32_t GetFlags() const { return m_Flags; }
    MemoryLabel GetMemoryLabel() const { return m_Label; }
    BufferedCacheReader& GetCacheReader() { return m_Cache; }
    static constexpr bool IsReading() { return true; }
    static constexpr bool IsWriting() { return false; }
    static constexpr bool IsRemapping() { return false; }

    int BeginField(const char* name, const char* typeName, ConversionFunction* converter, bool allowMismatch);
    void EndField();
    // Whether the last field opened was present: false after BeginField found it absent,
    // true once EndField closed it.
    bool LastFieldWasRead() const { return m_ClosedField; }
    // From here on, fields of the current node are looked up only among the stored children
    // after the last one read: a script's fields follow its component's own in one node and
    // may share their names.
    void LookUpFollowingFieldsOnly();
    // Opens an array and reads its element count into count (kept when "size" is absent);
    // false when the array is absent. A stored count that cannot fit in the object's data
    // marks the read failed and becomes 0.
    bool BeginArray(const char* name, const char* typeName, int32_t* count);
    void EndArray();

    void SetVersion(int32_t version);
    bool IsCurrentVersion() const;
    bool IsVersion(int32_t version) const;
    bool IsVersionAtMost(int32_t version) const;
    void SetCurrentTypeName(const char* typeName);

    void TransferTypeless(int32_t* byteCount, const char* name, int32_t metaFlags = 0);
    void ReadTypelessData(int32_t byteCount, void* destination);
    void EndTypeless() {}

    // Per-transfer renames (null for none); Setup clears it.
    void SetRenamedFieldTable(const RenamedFieldTable* table) { m_RenamedFields = table; }

    template <class T> void Transfer(T& data, const char* name, int32_t metaFlags = 0);
    void Align() {}

    // The stored bytes of the current field at its byte position, reversed under 0x200.
    void ReadStoredValue(void* destination, size_t size);
    template <class T> void ReadStoredScalar(T& value);

    // For sequence bodies: the current field's stored node, its byte position, and moving
    // the current field onto an element of a fixed-size array.
    TypeTreeIterator GetCurrentStoredNode() const;
    int64_t GetCurrentBytePosition() const;
    void SetCurrentFieldPosition(int64_t position);
    void SetArrayIndex(int32_t index);
    void IncrementArrayIndex();
    int64_t GetBytesLeftAt(int64_t position) const;

    // Checked read of an array's "Array" child: the stored count, then the elements (by
    // position when they have a fixed size, else one by one by name).
    template <class T> void TransferSequence(dynamic_array<T>& array);

    int32_t GetFieldDepth() const { return static_cast<int32_t>(m_Fields.size()); }
    int32_t GetArrayDepth() const { return static_cast<int32_t>(m_Arrays.size()); }

private:
    struct FieldEntry
    {
        TypeTreeIterator node;
        const char* expectedType;
        int64_t bytePosition;
        int32_t version;
        int64_t cursorPosition;
        TypeTreeIterator cursor;
        bool cursorRead; // the cursor is on a child that was read
        // Where a lookup that did not find its field after the cursor starts again.
        TypeTreeIterator searchStart;
        int64_t searchStartPosition;
    };
    struct ArrayPositionEntry
    {
        int32_t elementIndex;
        int64_t cachedBytePosition;
        int32_t cachedElementIndex;
    };

    template <class T> void ReadElement(T& element);
    void PushField(const TypeTreeIterator& node, const char* expectedType, int64_t position);
    // Position after the stored node that starts at position.
    int64_t SkipNode(const TypeTreeIterator& node, int64_t position);
    int64_t ObjectEnd() const { return m_BasePosition + m_ByteSize; }
    bool AnyNameMatches(const TypeTreeIterator& child, const char* name, const void* renamed1,
                        const void* renamed2) const;

    int32_t m_Flags;
    MemoryLabel m_Label;
    BufferedCacheReader m_Cache;
    int64_t m_BasePosition; // 64-bit: objects may lie beyond 2 GB into a file
    int64_t m_ByteSize;
    TypeTreeIterator m_StoredRoot;
    dynamic_array<FieldEntry> m_Fields;
    dynamic_array<ArrayPositionEntry> m_Arrays;
    bool m_ClosedField;
    const RenamedFieldTable* m_RenamedFields;
};

// Converter table: (stored type, expected type) -> function. Names compare with strcmp.
// Registering an existing pair replaces its function.
void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction function);
ConversionFunction FindConverter(const char* storedType, const char* expectedType);
void ClearConverters();
size_t GetConverterCount();
// The 75 scalar converters (float/double, int to float, and every pair of the eight
// integer and bool types into nine targets).
void RegisterAllConverters();
void ClearAllConverters();

template <MemoryLabel kLabel>
void TransferEngineString(BasicEngineString<kLabel>& value, CheckedReadTransfer& transfer);

template <class T> void CheckedReadTransfer::ReadStoredScalar(T& value)
{
    typedef typename ScalarStorage<T>::Type S;
    if constexpr (std::is_same_v<S, bool>) {
        uint8_t byte = 0;
        ReadStoredValue(&byte, 1);
        value = byte != 0;
    } else {
        S stored;
        ReadStoredValue(&stored, sizeof(stored));
        value = static_cast<T>(stored);
    }
}

template <class T> void CheckedReadTransfer::ReadElement(T& element)
{
    if constexpr (kIsSerializeScalar<T>)
        ReadStoredScalar(element);
    else if constexpr (IsEngineStringType<T>::value)
        TransferEngineString(element, *this);
    else if constexpr (IsDynamicArrayType<T>::value)
        TransferSequence(element);
    else
        element.Transfer(*this);
}

template <class T> void CheckedReadTransfer::Transfer(T& data, const char* name, int32_t)
{
    ConversionFunction converter = nullptr;
    const int result = BeginField(name, SerializeTypeString<T>(), &converter, kAllowsTypeMismatch<T>);
    if (result == kFieldAbsent)
        return;
    if (result == kFieldTypeDiffers) {
        if (converter != nullptr)
            converter(&data, *this);
    } else {
        ReadElement(data);
    }
    EndField();
}

template <class T> void CheckedReadTransfer::TransferSequence(dynamic_array<T>& array)
{
    int32_t count = static_cast<int32_t>(array.size());
    if (!BeginArray(CommonStringAt(kCommonStringArray), CommonStringAt(kCommonStringArray), &count))
        return;
    array.resize(static_cast<size_t>(count));
    if (count > 0) {
        const char* elementType = SerializeTypeString<T>();
        const int probe = BeginField(CommonStringAt(kCommonStringData), elementType, nullptr, false);
        if (probe == kFieldMatchedFixedSize) {
            const int64_t start = GetCurrentBytePosition();
            const int64_t stride = GetCurrentStoredNode().GetNode().m_ByteSize;
            if (stride > 0 && static_cast<int64_t>(count) > GetBytesLeftAt(start) / stride) {
                // The elements cannot lie inside the object's data.
                m_Cache.ReportCorrupted();
                array.clear();
            } else {
                SetArrayIndex(0);
                for (int32_t i = 0; i < count; ++i) {
                    SetCurrentFieldPosition(start + i * stride);
                    IncrementArrayIndex();
                    ReadElement(array[static_cast<size_t>(i)]);
                }
            }
            EndField();
        } else {
            if (probe != kFieldAbsent)
                EndField();
            SetArrayIndex(0);
            for (int32_t i = 0; i < count; ++i) {
                ConversionFunction converter = nullptr;
                const int result = BeginField(CommonStringAt(kCommonStringData), elementType, &converter, false);
                if (result == kFieldAbsent)
                    continue;
                if (result == kFieldTypeDiffers) {
                    if (converter != nullptr)
                        converter(&array[static_cast<size_t>(i)], *this);
                } else {
                    ReadElement(array[static_cast<size_t>(i)]);
                }
                EndField();
            }
        }
    }
    EndArray();
}
