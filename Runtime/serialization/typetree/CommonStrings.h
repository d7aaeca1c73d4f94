// The built-in buffer of common strings (type and field names of serialized data, class
// names) and its interned lookup table. Type trees refer to these strings by their byte
// offset in the buffer, so the buffer's contents and order are part of the file format.
#pragma once

#include <cstddef>
#include <cstdint>

template <class T> class dynamic_array;

constexpr size_t kCommonStringsBufferSize = 1052;

// NUL-terminated strings one after another, ending with an empty string.
extern const char CommonStringsBuffer[kCommonStringsBufferSize];

inline bool IsCommonStringPointer(const char* text)
{
    return text >= CommonStringsBuffer && text < CommonStringsBuffer + kCommonStringsBufferSize;
}

// Named strings of the buffer that the serializers use.
struct CommonString
{
    static constexpr const char* kBool = CommonStringsBuffer + 76;
    static constexpr const char* kChar = CommonStringsBuffer + 81;
    static constexpr const char* kColorRGBA = CommonStringsBuffer + 86;
    static constexpr const char* kDouble = CommonStringsBuffer + 117;
    static constexpr const char* kFirst = CommonStringsBuffer + 155;
    static constexpr const char* kFloat = CommonStringsBuffer + 161;
    static constexpr const char* kInt = CommonStringsBuffer + 225;
    static constexpr const char* kMap = CommonStringsBuffer + 244;
    static constexpr const char* kPair = CommonStringsBuffer + 549;
    static constexpr const char* kPPtrObject = CommonStringsBuffer + 642;
    static constexpr const char* kQuaternionf = CommonStringsBuffer + 750;
    static constexpr const char* kRectf = CommonStringsBuffer + 762;
    static constexpr const char* kSecond = CommonStringsBuffer + 787;
    static constexpr const char* kSet = CommonStringsBuffer + 794;
    static constexpr const char* kSInt16 = CommonStringsBuffer + 809;
    static constexpr const char* kSInt32 = CommonStringsBuffer + 816;
    static constexpr const char* kSInt64 = CommonStringsBuffer + 823;
    static constexpr const char* kSInt8 = CommonStringsBuffer + 830;
    static constexpr const char* kStaticVector = CommonStringsBuffer + 836;
    static constexpr const char* kString = CommonStringsBuffer + 849;
    static constexpr const char* kUInt16 = CommonStringsBuffer + 916;
    static constexpr const char* kUInt32 = CommonStringsBuffer + 923;
    static constexpr const char* kUInt64 = CommonStringsBuffer + 930;
    static constexpr const char* kUInt8 = CommonStringsBuffer + 937;
    static constexpr const char* kUnsignedInt = CommonStringsBuffer + 943;
    static constexpr const char* kVector = CommonStringsBuffer + 990;
    static constexpr const char* kVector2f = CommonStringsBuffer + 997;
    static constexpr const char* kVector3f = CommonStringsBuffer + 1006;
    static constexpr const char* kVector4f = CommonStringsBuffer + 1015;
    static constexpr const char* kEmpty = CommonStringsBuffer + 1051;
};

struct CommonStringEntry
{
    uint32_t hash;
    const char* text; // into CommonStringsBuffer
};

// Buckets of the interned table, by hash modulo the bucket count.
struct CommonStringTable
{
    static constexpr uint32_t kBucketCount = 19;

    CommonStringTable();
    ~CommonStringTable();
    CommonStringTable(const CommonStringTable&) = delete;
    CommonStringTable& operator=(const CommonStringTable&) = delete;

    dynamic_array<CommonStringEntry>* buckets; // kBucketCount arrays
};

// The ELF hash (System V ABI) over the bytes up to the NUL.
uint32_t CommonStringHash(const char* text);

// The common copy of text, or null. A pointer already inside the buffer (even into the
// middle of a string) comes back unchanged; without the table only such pointers are found.
const char* FindCommonString(const char* text);

// Null outside InitializeCommonStringTable .. CleanupCommonStringTable.
const CommonStringTable* GetCommonStringTable();

// Start-up and shut-down callbacks of the table (registered at static initialisation).
void InitializeCommonStringTable(void* unused = nullptr);
void CleanupCommonStringTable(void* unused = nullptr);
