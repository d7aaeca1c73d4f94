// A flat container of shader property values keyed by property id: floats, vectors,
// matrices, textures and buffers, each type in its own contiguous range of entries. Values
// live in one byte buffer that only grows, so a sheet is copied, hashed and sent to the
// render thread as a few block copies. Colours are stored in the space the device renders
// in. A texture property keeps three companion vectors: N_ST, N_TexelSize and N_HDR.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/threads/ThreadSharedObject.h"

class Texture;
class Matrix4x4f;

enum ShaderPropertyType : int32_t
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropTypeCount = 5
};

// Flags of the setters: bit 0 the value is a colour; bit 1 the id is known to be absent.
enum ShaderPropertyFlags : uint32_t
{
    kShaderPropFlagColor = 1,
    kShaderPropFlagAppend = 2
};

// Descriptor word of an entry.
const uint32_t kShaderPropOffsetMask = 0xFFFFF;     // value byte offset, bits 0-19
const uint32_t kShaderPropMaxValueOffset = 0xFFFFF; // the last offset an entry may start at
const int kShaderPropArrayShift = 20;               // element count, bits 20-29
const uint32_t kShaderPropArrayMask = 0x3FF;        // 0 for a single value
const uint32_t kShaderPropColorBit = 1u << 30;      // stored in the device's colour space
const uint32_t kShaderPropCompanionBit = 1u << 31;  // made as a texture's companion vector
const int32_t kShaderPropMaxArraySize = 1023;

// The value record of a texture entry.
struct ShaderTextureRecord
{
    TextureID textureId;
    int32_t dimension;         // 2 2D, 3 volume, 4 cube, 5 2D array; 0 none
    int32_t declaredDimension; // what the shader declared; 6 any
    int32_t defaultTextureNameId;
    // Companion vectors, by index relative to the first vector entry; -1 not linked yet.
    int32_t scaleOffsetIndex;
    int32_t texelSizeIndex;
    int32_t decodeIndex;
};

const int32_t kTexDimAny = 6;

// What a shader declares for a texture property.
struct ShaderTexturePropertyDecl
{
    int32_t dimension = kTexDimAny;
    const char* defaultTextureName = nullptr; // e.g. "white"; null none
};

// A texture made ready for binding elsewhere.
struct ShaderTextureBinding
{
    TextureID textureId;
    int32_t dimension;
    Vector4f texelSize;
    Vector4f decode;
};

class ShaderPropertySheet : public ThreadSharedObject
{
public:
    explicit ShaderPropertySheet(MemoryLabel label = kMemLabelShader);
    ShaderPropertySheet(MemoryLabel label, const ShaderPropertySheet& other);
    ShaderPropertySheet(const ShaderPropertySheet& other) : ShaderPropertySheet(other.m_Label, other) {}
    ShaderPropertySheet& operator=(const ShaderPropertySheet& other);
    ~ShaderPropertySheet() override;

    // Plain sheets carry no per-draw data.
    virtual bool IsDynamic() const { return false; }

    // Empties the sheet; keepMemory keeps the arrays' storage.
    void Clear(bool keepMemory);
    // Makes room for count more entries.
    void ReserveProperties(int32_t count);

    // Value offsets, or -1 when the type's range lacks the id.
    int32_t FindFloat(int32_t id) const { return FindValueOffset(kShaderPropFloat, id); }
    int32_t FindVector(int32_t id) const { return FindValueOffset(kShaderPropVector, id); }
    int32_t FindMatrix(int32_t id) const { return FindValueOffset(kShaderPropMatrix, id); }
    int32_t FindTexture(int32_t id) const { return FindValueOffset(kShaderPropTexture, id); }
    int32_t FindBuffer(int32_t id) const { return FindValueOffset(kShaderPropBuffer, id); }
    // Entry index in the type's range, or -1.
    int32_t FindEntry(ShaderPropertyType type, int32_t id) const;
    bool HasProperty(int32_t id) const;

    void SetFloat(int32_t id, uint32_t flags, float value);
    void SetVector(int32_t id, const Vector4f& value, uint32_t flags);
    void SetMatrix(int32_t id, const Matrix4x4f& value, uint32_t flags);
    void SetVectorComponent(int32_t id, int component, const Vector4f& defaultValue, uint32_t flags, float value);
    // Arrays of floats, vectors or matrices; a null source writes zeros. Returns the entry
    // index, -1 for a count of 0.
    int32_t SetArray(int32_t id, ShaderPropertyType type, const void* source, size_t elementSize, int32_t count);
    // Values of entries found by the caller, colours back in gamma space.
    float GetFloatValue(int32_t entry) const;
    Vector4f GetVectorValue(int32_t entry) const;

    int32_t AddTexture(int32_t id, const ShaderTexturePropertyDecl* declared);
    int32_t FindOrAddTexture(int32_t id);
    void SetTexture(int32_t id, const Texture* texture);
    void SetTextureWithScaleOffset(int32_t id, const Texture* texture, const Vector2f& scale, const Vector2f& offset);
    void SetTextureUnscaledWithScaleOffset(int32_t id, const Texture* texture, const Vector2f& scale,
                                           const Vector2f& offset);
    void SetTextureWithoutScaleOffset(int32_t id, const Texture* texture);
    void SetTextureID(int32_t id, TextureID texture, int32_t dimension);
    void SetTextureIDWithSize(int32_t id, TextureID texture, int width, int height, float texelWidth,
                              float texelHeight);
    void SetTextureFromBinding(int32_t id, const ShaderTextureBinding* binding);
    void SetTextureScaleOffset(int32_t id, float scaleX, float scaleY, float offsetX, float offsetY);
    void SetTextureRecord(int32_t id, const ShaderTextureRecord& record);
    // Stores the texture in the record and reports a dimension the declaration refuses.
    static void SetTexturePropertyValue(ShaderTextureRecord& record, TextureID texture, int32_t dimension, int32_t id);
    // Copies the source's texture entry of the id and its companions; logs and copies nothing
    // when the source lacks it.
    void CopyTextureProperty(int32_t id, const ShaderPropertySheet& source);
    // Copies one vector entry as stored, with its colour and companion bits.
    void CopyVectorProperty(const ShaderPropertySheet& source, int32_t entry);

    // Hash of ids and descriptors (layoutHash), then of the values (hash); 0 when empty.
    uint32_t ComputeHash();
    uint32_t GetHash() const { return m_Hash; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }

    // The flat block: bounds, ids, descriptors, values, hash, layout hash.
    size_t GetSerializedSize() const;
    void Serialize(void* destination) const;
    // Makes the sheet a read-only view of a block made by Serialize (4-byte aligned, outliving
    // the sheet's use). A block whose sizes do not agree is refused; the sheet is left empty.
    bool Deserialize(void* block, size_t size);

    // Raw access for the code that applies values.
    int32_t GetTypeBound(int type) const { return m_TypeBounds[type]; }
    int32_t GetPropertyCount() const { return m_TypeBounds[kShaderPropTypeCount]; }
    int32_t GetVectorCount() const { return m_TypeBounds[2] - m_TypeBounds[1]; }
    int32_t GetNameAt(int32_t entry) const { return m_Names[static_cast<size_t>(entry)]; }
    uint32_t GetDescriptorAt(int32_t entry) const { return m_Descriptors[static_cast<size_t>(entry)]; }
    size_t GetValueBufferSize() const { return m_Values.size() * sizeof(float); }
    const uint8_t* GetValueBuffer() const { return reinterpret_cast<const uint8_t*>(m_Values.data()); }
    const float* GetValuesAt(int32_t offset) const { return reinterpret_cast<const float*>(GetValueBuffer() + offset); }
    const ShaderTextureRecord& GetTextureRecordAt(int32_t offset) const
    {
        return *reinterpret_cast<const ShaderTextureRecord*>(GetValueBuffer() + offset);
    }

    static int32_t GetValueOffset(uint32_t descriptor)
    {
        return static_cast<int32_t>(descriptor & kShaderPropOffsetMask);
    }
    static int32_t GetArraySize(uint32_t descriptor)
    {
        return static_cast<int32_t>((descriptor >> kShaderPropArrayShift) & kShaderPropArrayMask);
    }

private:
    struct AddResult
    {
        int32_t entry;
        int32_t offset;
    };
    int32_t FindValueOffset(ShaderPropertyType type, int32_t id) const;
    // Appends an entry at the end of the type's range; entry -1 when the value would start
    // beyond what a descriptor can address.
    AddResult AddProperty(ShaderPropertyType type, int32_t id, size_t valueBytes, int32_t arrayCount,
                          uint32_t flagBits);
    // Entry of the id in the range (searched unless flags has the append bit), else a new one.
    int32_t FindOrAddEntry(ShaderPropertyType type, int32_t id, size_t valueBytes, uint32_t flags);
    int32_t AddBareTexture(int32_t id);
    uint8_t* ValueAt(int32_t offset) { return reinterpret_cast<uint8_t*>(m_Values.data()) + offset; }
    ShaderTextureRecord& RecordAt(int32_t offset) { return *reinterpret_cast<ShaderTextureRecord*>(ValueAt(offset)); }
    int32_t GetOrAddCompanion(int32_t textureId, const char* suffix);
    // Writes one companion of the texture record at the offset, linking it by name first.
    void WriteCompanion(int32_t recordOffset, int32_t id, int which, const Vector4f& value);
    void SetTextureValue(int32_t recordOffset, int32_t id, const Texture* texture, bool useScaledSize);
    void ClearTextureValue(int32_t recordOffset, int32_t id);

    int32_t m_TypeBounds[kShaderPropTypeCount + 1];
    dynamic_array<int32_t> m_Names;
    dynamic_array<uint32_t> m_Descriptors;
    dynamic_array<float> m_Values; // value bytes, kept in 4-byte words
    uint32_t m_Hash;
    uint32_t m_LayoutHash;
    MemoryLabel m_Label;
};
