#include "Runtime/GfxDevice/ShaderPropertySheet.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/TextureFormat.h"
#include "Runtime/foundation/hash/Hash.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/ColorSpaceConversion.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/settings/ActiveColorSpace.h"

namespace {
const uint32_t kSheetHashSeed = 0x9747B28C;
const size_t kValueBytes[kShaderPropTypeCount] = {4, 16, 64, sizeof(ShaderTextureRecord), 4};
const char* const kCompanionSuffixes[3] = {"_ST", "_TexelSize", "_HDR"};
enum
{
    kCompanionScaleOffset = 0,
    kCompanionTexelSize = 1,
    kCompanionDecode = 2
};

bool IsLinear()
{
    return GetActiveColorSpace() == 1;
}

Vector4f ToLinear(const Vector4f& v)
{
    return Vector4f(GammaToLinearSpace(v.x), GammaToLinearSpace(v.y), GammaToLinearSpace(v.z), v.w);
}

Vector4f ToGamma(const Vector4f& v)
{
    return Vector4f(LinearToGammaSpace(v.x), LinearToGammaSpace(v.y), LinearToGammaSpace(v.z), v.w);
}

const char* DimensionLabel(int32_t dimension)
{
    static const char* const kLabels[] = {"NONE", "1D", "2D", "3D", "cubemap", "2DArray", "any"};
    if (dimension < 0 || dimension >= static_cast<int32_t>(sizeof(kLabels) / sizeof(kLabels[0])))
        return "unknown";
    return kLabels[dimension];
}

int32_t& CompanionIndex(ShaderTextureRecord& record, int which)
{
    return which == kCompanionScaleOffset ? record.scaleOffsetIndex
           : which == kCompanionTexelSize ? record.texelSizeIndex
                                          : record.decodeIndex;
}

const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.m_Index = id;
    return name.GetName();
}

struct FlatHeader
{
    int32_t bounds[kShaderPropTypeCount + 1];
};
} // namespace

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label)
    : m_TypeBounds{}, m_Names(label), m_Descriptors(label), m_Values(label), m_Hash(0), m_LayoutHash(0), m_Label(label)
{
}

ShaderPropertySheet::ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& other)
    : ShaderPropertySheet(label)
{
    *this = other;
}

ShaderPropertySheet& ShaderPropertySheet::operator=(const ShaderPropertySheet& other)
{
    if (this == &other)
        return *this;
    std::memcpy(m_TypeBounds, other.m_TypeBounds, sizeof(m_TypeBounds));
    m_Names.AssignRange(other.m_Names.begin(), other.m_Names.end());
    m_Descriptors.AssignRange(other.m_Descriptors.begin(), other.m_Descriptors.end());
    m_Values.AssignRange(other.m_Values.begin(), other.m_Values.end());
    m_Hash = other.m_Hash;
    m_LayoutHash = other.m_LayoutHash;
    return *this;
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

void ShaderPropertySheet::Clear(bool keepMemory)
{
    std::memset(m_TypeBounds, 0, sizeof(m_TypeBounds));
    m_Hash = 0;
    m_LayoutHash = 0;
    if (keepMemory && m_Names.owns_data() && m_Descriptors.owns_data() && m_Values.owns_data()) {
        m_Names.clear();
        m_Descriptors.clear();
        m_Values.clear();
        return;
    }
    m_Names = dynamic_array<int32_t>(m_Label);
    m_Descriptors = dynamic_array<uint32_t>(m_Label);
    m_Values = dynamic_array<float>(m_Label);
}

void ShaderPropertySheet::ReserveProperties(int32_t count)
{
    if (count <= 0)
        return;
    m_Names.Reserve(m_Names.size() + static_cast<size_t>(count));
    m_Descriptors.Reserve(m_Descriptors.size() + static_cast<size_t>(count));
}

int32_t ShaderPropertySheet::FindEntry(ShaderPropertyType type, int32_t id) const
{
    for (int32_t i = m_TypeBounds[type]; i < m_TypeBounds[type + 1]; ++i) {
        if (m_Names[static_cast<size_t>(i)] == id)
            return i;
    }
    return -1;
}

int32_t ShaderPropertySheet::FindValueOffset(ShaderPropertyType type, int32_t id) const
{
    int32_t entry = FindEntry(type, id);
    return entry < 0 ? -1 : GetValueOffset(m_Descriptors[static_cast<size_t>(entry)]);
}

bool ShaderPropertySheet::HasProperty(int32_t id) const
{
    for (int32_t i = 0; i < m_TypeBounds[kShaderPropTypeCount]; ++i) {
        if (m_Names[static_cast<size_t>(i)] == id)
            return true;
    }
    return false;
}

ShaderPropertySheet::AddResult ShaderPropertySheet::AddProperty(ShaderPropertyType type, int32_t id, size_t valueBytes,
                                                                int32_t arrayCount, uint32_t flagBits)
{
    const size_t offset = GetValueBufferSize();
    // An offset beyond 20 bits would spill into the count bits and alias other values.
    if (offset > kShaderPropMaxValueOffset) {
        ErrorFormat("Shader property (%s) refused: the property sheet's values exceed %u bytes", NameOf(id),
                    kShaderPropMaxValueOffset + 1);
        return AddResult{-1, -1};
    }
    const int32_t entry = m_TypeBounds[type + 1];
    for (int t = type + 1; t <= kShaderPropTypeCount; ++t)
        ++m_TypeBounds[t];
    const uint32_t descriptor =
        static_cast<uint32_t>(offset) | (static_cast<uint32_t>(arrayCount) << kShaderPropArrayShift) | flagBits;
    m_Names.insert(m_Names.begin() + entry, id);
    m_Descriptors.insert(m_Descriptors.begin() + entry, descriptor);
    const size_t words = m_Values.size() + valueBytes / sizeof(float);
    if (words > m_Values.capacity() || !m_Values.owns_data())
        m_Values.Reserve(words);
    m_Values.resize_uninitialized(words);
    return AddResult{entry, static_cast<int32_t>(offset)};
}

int32_t ShaderPropertySheet::FindOrAddEntry(ShaderPropertyType type, int32_t id, size_t valueBytes, uint32_t flags)
{
    int32_t entry = (flags & kShaderPropFlagAppend) ? -1 : FindEntry(type, id);
    if (entry >= 0) {
        if (flags & kShaderPropFlagColor)
            m_Descriptors[static_cast<size_t>(entry)] |= kShaderPropColorBit;
        return entry;
    }
    return AddProperty(type, id, valueBytes, 0, (flags & kShaderPropFlagColor) ? kShaderPropColorBit : 0).entry;
}

void ShaderPropertySheet::SetFloat(int32_t id, uint32_t flags, float value)
{
    const int32_t entry = FindOrAddEntry(kShaderPropFloat, id, 4, flags);
    if (entry < 0)
        return;
    const uint32_t descriptor = m_Descriptors[static_cast<size_t>(entry)];
    if ((descriptor & kShaderPropColorBit) && IsLinear())
        value = GammaToLinearSpace(value);
    std::memcpy(ValueAt(GetValueOffset(descriptor)), &value, sizeof(value));
}

void ShaderPropertySheet::SetVector(int32_t id, const Vector4f& value, uint32_t flags)
{
    const int32_t entry = FindOrAddEntry(kShaderPropVector, id, 16, flags);
    if (entry < 0)
        return;
    const uint32_t descriptor = m_Descriptors[static_cast<size_t>(entry)];
    const Vector4f stored = ((descriptor & kShaderPropColorBit) && IsLinear()) ? ToLinear(value) : value;
    std::memcpy(ValueAt(GetValueOffset(descriptor)), &stored, sizeof(stored));
}

void ShaderPropertySheet::SetMatrix(int32_t id, const Matrix4x4f& value, uint32_t flags)
{
    const int32_t entry = FindOrAddEntry(kShaderPropMatrix, id, 64, flags & ~kShaderPropFlagColor);
    if (entry >= 0)
        std::memcpy(ValueAt(GetValueOffset(m_Descriptors[static_cast<size_t>(entry)])), value.m_Data, 64);
}

void ShaderPropertySheet::SetVectorComponent(int32_t id, int component, const Vector4f& defaultValue, uint32_t flags,
                                             float value)
{
    if (component < 0 || component > 3)
        return;
    int32_t entry = (flags & kShaderPropFlagAppend) ? -1 : FindEntry(kShaderPropVector, id);
    const bool linear = IsLinear();
    if (entry >= 0) {
        if (flags & kShaderPropFlagColor)
            m_Descriptors[static_cast<size_t>(entry)] |= kShaderPropColorBit;
    } else {
        const bool color = (flags & kShaderPropFlagColor) != 0;
        entry = AddProperty(kShaderPropVector, id, 16, 0, color ? kShaderPropColorBit : 0).entry;
        if (entry < 0)
            return;
        const Vector4f initial = color && linear ? ToLinear(defaultValue) : defaultValue;
        std::memcpy(ValueAt(GetValueOffset(m_Descriptors[static_cast<size_t>(entry)])), &initial, 16);
    }
    const uint32_t descriptor = m_Descriptors[static_cast<size_t>(entry)];
    if ((descriptor & kShaderPropColorBit) && linear && component < 3)
        value = GammaToLinearSpace(value);
    std::memcpy(ValueAt(GetValueOffset(descriptor)) + component * sizeof(float), &value, sizeof(value));
}

int32_t ShaderPropertySheet::SetArray(int32_t id, ShaderPropertyType type, const void* source, size_t elementSize,
                                      int32_t count)
{
    if (count <= 0 || type > kShaderPropMatrix || elementSize != kValueBytes[type])
        return -1;
    int32_t entry = FindEntry(type, id);
    if (entry < 0) {
        if (count > kShaderPropMaxArraySize) {
            WarningFormat("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).", NameOf(id), count,
                          kShaderPropMaxArraySize);
            count = kShaderPropMaxArraySize;
        }
        entry = AddProperty(type, id, static_cast<size_t>(count) * elementSize, count, 0).entry;
        if (entry < 0)
            return -1;
    } else {
        const int32_t previous = GetArraySize(m_Descriptors[static_cast<size_t>(entry)]);
        const int32_t room = previous == 0 ? 1 : previous;
        if (count > room) {
            WarningFormat("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.", NameOf(id),
                          count, previous);
            count = room;
        }
    }
    uint8_t* destination = ValueAt(GetValueOffset(m_Descriptors[static_cast<size_t>(entry)]));
    const size_t bytes = static_cast<size_t>(count) * elementSize;
    if (source != nullptr)
        std::memcpy(destination, source, bytes);
    else
        std::memset(destination, 0, bytes);
    return entry;
}

float ShaderPropertySheet::GetFloatValue(int32_t entry) const
{
    const uint32_t descriptor = m_Descriptors[static_cast<size_t>(entry)];
    float value;
    std::memcpy(&value, GetValueBuffer() + GetValueOffset(descriptor), sizeof(value));
    return (descriptor & kShaderPropColorBit) && IsLinear() ? LinearToGammaSpace(value) : value;
}

Vector4f ShaderPropertySheet::GetVectorValue(int32_t entry) const
{
    const uint32_t descriptor = m_Descriptors[static_cast<size_t>(entry)];
    Vector4f value;
    std::memcpy(&value, GetValueBuffer() + GetValueOffset(descriptor), sizeof(value));
    return (descriptor & kShaderPropColorBit) && IsLinear() ? ToGamma(value) : value;
}

int32_t ShaderPropertySheet::GetOrAddCompanion(int32_t textureId, const char* suffix)
{
    FastPropertyName texture;
    texture.m_Index = textureId;
    const char* base = texture.GetName();
    const size_t baseLength = std::strlen(base), suffixLength = std::strlen(suffix);
    char stackName[128];
    char* name = baseLength + suffixLength < sizeof(stackName)
                     ? stackName
                     : static_cast<char*>(VORLA_MALLOC(kMemLabelTempAlloc, baseLength + suffixLength + 1));
    std::memcpy(name, base, baseLength);
    std::memcpy(name + baseLength, suffix, suffixLength + 1);
    FastPropertyName companion;
    companion.InitTransient(name);
    if (name != stackName)
        VORLA_FREE(kMemLabelTempAlloc, name);

    int32_t entry = FindEntry(kShaderPropVector, companion.m_Index);
    if (entry >= 0)
        m_Descriptors[static_cast<size_t>(entry)] |= kShaderPropCompanionBit;
    else
        entry = AddProperty(kShaderPropVector, companion.m_Index, 16, 0, kShaderPropCompanionBit).entry;
    return entry < 0 ? -1 : entry - m_TypeBounds[kShaderPropVector];
}

void ShaderPropertySheet::WriteCompanion(int32_t recordOffset, int32_t id, int which, const Vector4f& value)
{
    int32_t index = CompanionIndex(RecordAt(recordOffset), which);
    if (index == -1) {
        index = GetOrAddCompanion(id, kCompanionSuffixes[which]);
        if (index == -1)
            return;
        // Adding the companion may have moved the value buffer: the record is found again.
        CompanionIndex(RecordAt(recordOffset), which) = index;
    }
    const int32_t entry = m_TypeBounds[kShaderPropVector] + index;
    std::memcpy(ValueAt(GetValueOffset(m_Descriptors[static_cast<size_t>(entry)])), &value, sizeof(value));
}

int32_t ShaderPropertySheet::AddTexture(int32_t id, const ShaderTexturePropertyDecl* declared)
{
    const int32_t offset = AddBareTexture(id);
    if (offset < 0)
        return -1;
    if (declared != nullptr) {
        RecordAt(offset).declaredDimension = declared->dimension;
        if (declared->defaultTextureName != nullptr) {
            FastPropertyName name;
            name.InitTransient(declared->defaultTextureName);
            RecordAt(offset).defaultTextureNameId = name.m_Index;
        }
    }
    WriteCompanion(offset, id, kCompanionScaleOffset, Vector4f(1, 1, 0, 0));
    WriteCompanion(offset, id, kCompanionTexelSize, Vector4f(1, 1, 1, 1));
    WriteCompanion(offset, id, kCompanionDecode, GetTextureDecodeValues(0, 0));
    return offset;
}

int32_t ShaderPropertySheet::AddBareTexture(int32_t id)
{
    const int32_t offset = AddProperty(kShaderPropTexture, id, sizeof(ShaderTextureRecord), 0, 0).offset;
    if (offset >= 0)
        RecordAt(offset) = ShaderTextureRecord{0, 0, kTexDimAny, -1, -1, -1, -1};
    return offset;
}

int32_t ShaderPropertySheet::FindOrAddTexture(int32_t id)
{
    const int32_t offset = FindTexture(id);
    return offset >= 0 ? offset : AddTexture(id, nullptr);
}

void ShaderPropertySheet::SetTexturePropertyValue(ShaderTextureRecord& record, TextureID texture, int32_t dimension,
                                                  int32_t id)
{
    record.textureId = texture;
    record.dimension = dimension;
    if (texture == 0 && dimension == 0)
        return;
    if (record.declaredDimension != kTexDimAny && record.declaredDimension != dimension) {
        ErrorFormat("Error assigning %s texture to %s texture property '%s': Dimensions must match",
                    DimensionLabel(dimension), DimensionLabel(record.declaredDimension), NameOf(id));
    }
}

void ShaderPropertySheet::ClearTextureValue(int32_t recordOffset, int32_t id)
{
    SetTexturePropertyValue(RecordAt(recordOffset), 0, 0, id);
    WriteCompanion(recordOffset, id, kCompanionTexelSize, Vector4f(1, 1, 1, 1));
    WriteCompanion(recordOffset, id, kCompanionDecode, GetTextureDecodeValues(0, 0));
}

void ShaderPropertySheet::SetTexture(int32_t id, const Texture* texture)
{
    const int32_t offset = FindOrAddTexture(id);
    if (offset >= 0)
        SetTextureValue(offset, id, texture, true);
}

void ShaderPropertySheet::SetTextureWithScaleOffset(int32_t id, const Texture* texture, const Vector2f& scale,
                                                    const Vector2f& offset)
{
    SetTexture(id, texture);
    SetTextureScaleOffset(id, scale.x, scale.y, offset.x, offset.y);
}

void ShaderPropertySheet::SetTextureUnscaledWithScaleOffset(int32_t id, const Texture* texture, const Vector2f& scale,
                                                            const Vector2f& offset)
{
    const int32_t record = FindOrAddTexture(id);
    if (record < 0)
        return;
    SetTextureValue(record, id, texture, false);
    SetTextureScaleOffset(id, scale.x, scale.y, offset.x, offset.y);
}

void ShaderPropertySheet::SetTextureWithoutScaleOffset(int32_t id, const Texture* texture)
{
    int32_t offset = FindTexture(id);
    if (offset < 0)
        offset = AddBareTexture(id);
    if (offset >= 0)
        SetTextureValue(offset, id, texture, true);
}

void ShaderPropertySheet::SetTextureID(int32_t id, TextureID texture, int32_t dimension)
{
    int32_t offset = FindTexture(id);
    if (offset < 0)
        offset = AddBareTexture(id);
    if (offset >= 0)
        SetTexturePropertyValue(RecordAt(offset), texture, dimension, id);
}

void ShaderPropertySheet::SetTextureIDWithSize(int32_t id, TextureID texture, int width, int height, float texelWidth,
                                               float texelHeight)
{
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    if (texture == 0) {
        ClearTextureValue(offset, id);
        return;
    }
    SetTexturePropertyValue(RecordAt(offset), texture, kTexDim2D, id);
    WriteCompanion(offset, id, kCompanionTexelSize,
                   Vector4f(texelWidth, texelHeight, static_cast<float>(width), static_cast<float>(height)));
    WriteCompanion(offset, id, kCompanionDecode, GetTextureDecodeValues(0, 0));
}

void ShaderPropertySheet::SetTextureFromBinding(int32_t id, const ShaderTextureBinding* binding)
{
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    if (binding == nullptr || binding->textureId == 0) {
        ClearTextureValue(offset, id);
        return;
    }
    SetTexturePropertyValue(RecordAt(offset), binding->textureId, binding->dimension, id);
    WriteCompanion(offset, id, kCompanionTexelSize, binding->texelSize);
    WriteCompanion(offset, id, kCompanionDecode, binding->decode);
}

void ShaderPropertySheet::SetTextureScaleOffset(int32_t id, float scaleX, float scaleY, float offsetX, float offsetY)
{
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    // Values within rounding of the identity are written exactly, so shaders can compare them.
    if (std::fabs(scaleX - 1.0f) <= 1e-6f && std::fabs(scaleY - 1.0f) <= 1e-6f)
        scaleX = scaleY = 1.0f;
    if (std::fabs(offsetX) <= 1e-6f && std::fabs(offsetY) <= 1e-6f)
        offsetX = offsetY = 0.0f;
    WriteCompanion(offset, id, kCompanionScaleOffset, Vector4f(scaleX, scaleY, offsetX, offsetY));
}

void ShaderPropertySheet::SetTextureRecord(int32_t id, const ShaderTextureRecord& record)
{
    const int32_t offset = FindOrAddTexture(id);
    if (offset >= 0)
        RecordAt(offset) = record;
}

void ShaderPropertySheet::CopyTextureProperty(int32_t id, const ShaderPropertySheet& source)
{
    const int32_t sourceOffset = source.FindTexture(id);
    if (sourceOffset < 0) {
        ErrorFormat("Copying texture property '%s': the source property sheet has no such texture", NameOf(id));
        return;
    }
    const ShaderTextureRecord from = source.GetTextureRecordAt(sourceOffset);
    const int32_t offset = FindOrAddTexture(id);
    if (offset < 0)
        return;
    ShaderTextureRecord& to = RecordAt(offset);
    to.textureId = from.textureId;
    to.dimension = from.dimension;
    to.declaredDimension = from.declaredDimension;
    to.defaultTextureNameId = from.defaultTextureNameId;
    to.scaleOffsetIndex = to.texelSizeIndex = to.decodeIndex = -1;
    const int32_t companions[3] = {from.scaleOffsetIndex, from.texelSizeIndex, from.decodeIndex};
    for (int32_t index : companions) {
        if (index != -1)
            CopyVectorProperty(source, source.m_TypeBounds[kShaderPropVector] + index);
    }
}

void ShaderPropertySheet::CopyVectorProperty(const ShaderPropertySheet& source, int32_t entry)
{
    const uint32_t sourceDescriptor = source.m_Descriptors[static_cast<size_t>(entry)];
    const int32_t id = source.m_Names[static_cast<size_t>(entry)];
    int32_t target = FindOrAddEntry(kShaderPropVector, id, 16, 0);
    if (target < 0)
        return;
    uint32_t& descriptor = m_Descriptors[static_cast<size_t>(target)];
    descriptor |= sourceDescriptor & (kShaderPropColorBit | kShaderPropCompanionBit);
    std::memcpy(ValueAt(GetValueOffset(descriptor)), source.GetValueBuffer() + GetValueOffset(sourceDescriptor), 16);
}

uint32_t ShaderPropertySheet::ComputeHash()
{
    const size_t count = static_cast<size_t>(m_TypeBounds[kShaderPropTypeCount]);
    if (count == 0) {
        m_Hash = m_LayoutHash = 0;
        return 0;
    }
    uint32_t h = MurmurHash2A(m_Names.data(), count * sizeof(int32_t), kSheetHashSeed);
    h = MurmurHash2A(m_Descriptors.data(), count * sizeof(uint32_t), h);
    m_LayoutHash = h;
    m_Hash = MurmurHash2A(m_Values.data(), GetValueBufferSize(), h);
    return m_Hash;
}

size_t ShaderPropertySheet::GetSerializedSize() const
{
    return GetValueBufferSize() + 8 * static_cast<size_t>(GetPropertyCount()) + 32;
}

void ShaderPropertySheet::Serialize(void* destination) const
{
    const size_t count = static_cast<size_t>(GetPropertyCount());
    uint8_t* out = static_cast<uint8_t*>(destination);
    std::memcpy(out, m_TypeBounds, sizeof(m_TypeBounds));
    out += sizeof(m_TypeBounds);
    // An empty sheet has no arrays at all (null data): nothing is copied from them.
    if (count != 0) {
        std::memcpy(out, m_Names.data(), count * 4);
        out += count * 4;
        std::memcpy(out, m_Descriptors.data(), count * 4);
        out += count * 4;
    }
    if (GetValueBufferSize() != 0) {
        std::memcpy(out, m_Values.data(), GetValueBufferSize());
        out += GetValueBufferSize();
    }
    std::memcpy(out, &m_Hash, 4);
    std::memcpy(out + 4, &m_LayoutHash, 4);
}

namespace {
// Whether every entry's value (all its array elements) lies inside the value buffer at a
// four-byte boundary, and every texture record's companion indices name vector entries.
bool DescriptorsFitValues(const int32_t* bounds, const uint8_t* descriptors, const uint8_t* values, size_t valueBytes)
{
    const int32_t vectorCount = bounds[kShaderPropVector + 1] - bounds[kShaderPropVector];
    for (int t = 0; t < kShaderPropTypeCount; ++t) {
        for (int32_t entry = bounds[t]; entry < bounds[t + 1]; ++entry) {
            uint32_t descriptor;
            std::memcpy(&descriptor, descriptors + 4 * static_cast<size_t>(entry), 4);
            const size_t offset = static_cast<size_t>(ShaderPropertySheet::GetValueOffset(descriptor));
            const size_t elements = static_cast<size_t>(std::max(ShaderPropertySheet::GetArraySize(descriptor), 1));
            if ((offset & 3) != 0 || offset > valueBytes || kValueBytes[t] * elements > valueBytes - offset)
                return false;
            if (t != kShaderPropTexture)
                continue;
            ShaderTextureRecord record;
            std::memcpy(&record, values + offset, sizeof(record));
            for (int32_t index : {record.scaleOffsetIndex, record.texelSizeIndex, record.decodeIndex}) {
                if (index < -1 || index >= vectorCount)
                    return false;
            }
        }
    }
    return true;
}
} // namespace

bool ShaderPropertySheet::Deserialize(void* block, size_t size)
{
    Clear(false);
    FlatHeader header;
    if (block == nullptr || size < sizeof(header) + 8 || (reinterpret_cast<uintptr_t>(block) & 3) != 0) {
        ErrorString("ShaderPropertySheet::Deserialize: the block is too small or misaligned");
        return false;
    }
    std::memcpy(&header, block, sizeof(header));
    bool valid = header.bounds[0] == 0;
    for (int t = 0; t < kShaderPropTypeCount && valid; ++t)
        valid = header.bounds[t + 1] >= header.bounds[t];
    const size_t count = valid ? static_cast<size_t>(header.bounds[kShaderPropTypeCount]) : 0;
    const size_t fixed = sizeof(header) + 8 * count + 8;
    if (!valid || fixed > size || ((size - fixed) & 3) != 0) {
        ErrorString("ShaderPropertySheet::Deserialize: the block's sizes do not agree");
        return false;
    }
    uint8_t* bytes = static_cast<uint8_t*>(block);
    if (!DescriptorsFitValues(header.bounds, bytes + sizeof(header) + 4 * count, bytes + fixed - 8, size - fixed)) {
        ErrorString("ShaderPropertySheet::Deserialize: a property's value lies outside the block's value buffer");
        return false;
    }
    std::memcpy(m_TypeBounds, header.bounds, sizeof(m_TypeBounds));
    m_Names.AssignBorrowed(reinterpret_cast<int32_t*>(bytes + sizeof(header)), count);
    m_Descriptors.AssignBorrowed(reinterpret_cast<uint32_t*>(bytes + sizeof(header) + 4 * count), count);
    m_Values.AssignBorrowed(reinterpret_cast<float*>(bytes + sizeof(header) + 8 * count), (size - fixed) / 4);
    std::memcpy(&m_Hash, bytes + size - 8, 4);
    std::memcpy(&m_LayoutHash, bytes + size - 4, 4);
    return true;
}
