// What a GPU program reads: plain values (floats, vectors, matrices), values inside
// constant buffers, textures, buffers and the built-in per-object matrices; and the packing
// of their current values into the byte buffer that the device hands to its back-end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class ShaderPropertySheet;
class BuiltinShaderParamValues;
class GfxDevice;

// Value types of a uniform.
enum GpuValueType : int32_t
{
    kGpuValueFloat = 0,
    kGpuValueInt = 1,
    kGpuValueBool = 2,
    kGpuValueUInt = 5
};

// Flags of a value parameter.
enum GpuValueFlags : uint8_t
{
    kGpuValueMatrix = 1,
    kGpuValueMatrixAsVectors = 2 // a matrix stored as an array of vectors
};

struct GpuValueParameter
{
    int32_t nameID;
    int32_t index;     // location of a plain uniform, byte offset inside a constant buffer
    int32_t arraySize; // 0 for no array
    int32_t type;      // GpuValueType
    uint8_t rows;
    uint8_t columns;
    uint8_t flags;
};

struct GpuTextureParameter
{
    int32_t nameID;
    int32_t index;
    int32_t samplerIndex;
    int32_t dimension;
};

struct GpuBufferParameter
{
    int32_t nameID;
    int32_t index;
    int32_t counterIndex;
    int32_t counterOffset;
};

typedef dynamic_array<GpuValueParameter> GpuValueParameterArray;

struct GpuConstantBuffer
{
    int32_t nameID;
    int32_t size;
    int32_t bindIndex;
    GpuValueParameterArray values{kMemLabelDynamicArray};
    int32_t floatCount = 0;
    int32_t vectorCount = 0;
    int32_t matrixCount = 0;
    bool boundExternally = false;
};

// One of the six built-in per-object matrices ("glstate_matrix_mvp" and its siblings).
struct GpuBuiltinMatrixSlot
{
    int32_t location = -1;
    int16_t rows = 0;
    int16_t columns = 0;
    int32_t arraySize = 0;
    uint8_t flags = 0;
};

// The kinds of values a program reads, as the usage record and a baked block group them.
enum GpuValueKind : int32_t
{
    kGpuValueKindFloat = 0,
    kGpuValueKindVector,
    kGpuValueKindMatrix,
    kGpuValueKindTexture,
    kGpuValueKindBuffer,
    kGpuValueKindCount
};

// One value PrepareValues read: the location (or -1 for a constant-buffer member), the
// property, where its data was and how many elements it had.
struct GpuValueUse
{
    int32_t location;
    int32_t propertyID;
    const void* data;
    int32_t count;
};

// The values read by PrepareValues, one list per kind.
struct GpuValueUsage
{
    dynamic_array<GpuValueUse> lists[kGpuValueKindCount] = {
        dynamic_array<GpuValueUse>(kMemLabelDynamicArray), dynamic_array<GpuValueUse>(kMemLabelDynamicArray),
        dynamic_array<GpuValueUse>(kMemLabelDynamicArray), dynamic_array<GpuValueUse>(kMemLabelDynamicArray),
        dynamic_array<GpuValueUse>(kMemLabelDynamicArray)};
    void Clear()
    {
        for (dynamic_array<GpuValueUse>& list : lists)
            list.clear();
    }
};

// A pass's pre-baked values: per kind, the property ids and their descriptors (bits 0-19 the
// byte offset of the data in values, bits 20-29 the element count, 0 meaning 1). A texture's
// data starts with its TextureID, a buffer's is its 32-bit handle.
struct GpuBakedValues
{
    struct Names
    {
        const int32_t* ids = nullptr;
        const uint32_t* descriptors = nullptr;
        int32_t count = 0;
    };
    Names kinds[kGpuValueKindCount];
    const uint8_t* values = nullptr;
    size_t valuesSize = 0;
};

const int kGpuBuiltinMatrixSlotCount = 6;
const uint32_t kGpuValuesEnd = 0xFFFF;
const uint32_t kGpuPackedEnd = 0xFFFFFFFFu;

class GpuProgramParameters
{
public:
    GpuProgramParameters();
    ~GpuProgramParameters();
    GpuProgramParameters(const GpuProgramParameters&) = delete;
    GpuProgramParameters& operator=(const GpuProgramParameters&) = delete;

    // Name ids of plain (not built-in) properties a program reads are appended to usedIds.
    // constantBuffer -1 adds a plain value, else a member of that constant buffer.
    void AddVectorParam(const char* name, int32_t index, int columns, int32_t arraySize, int32_t type,
                        int constantBuffer, dynamic_array<int32_t>* usedIds = nullptr);
    // A built-in per-object matrix name fills its slot and adds nothing else.
    void AddMatrixParam(const char* name, int32_t index, int rows, int columns, int32_t arraySize, int32_t type,
                        int constantBuffer, uint8_t flags, dynamic_array<int32_t>* usedIds = nullptr);
    void AddTextureParam(const char* name, int32_t index, int32_t samplerIndex, int32_t dimension,
                         dynamic_array<int32_t>* usedIds = nullptr);
    void AddBufferParam(const char* name, int32_t index, int32_t counterIndex, int32_t counterOffset,
                        dynamic_array<int32_t>* usedIds = nullptr);
    // An image a program writes or reads at random: its image unit and texture dimension.
    void AddImageParam(const char* name, int32_t unit, int32_t dimension, dynamic_array<int32_t>* usedIds = nullptr);
    // Returns the constant buffer's index.
    int AddConstantBuffer(const char* name, int32_t size, int32_t bindIndex);
    void ClearConstantBuffers() { m_ConstantBuffers.clear(); }

    // Sorts the value arrays, counts floats, vectors and matrices and computes the size
    // PrepareValues may write.
    void ComputeValuesSize();
    size_t GetValuesSize() const { return m_ValuesSize; }

    // Appends the packed values: the plain values, each constant buffer's, the texture
    // bindings, the buffers and the end word. Values are found in the material's sheet,
    // then the global sheet, then the device's built-in values.
    // With a usage record, every value read is noted there too.
    void PrepareValues(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                       const BuiltinShaderParamValues* builtins, dynamic_array<uint8_t>& out,
                       GpuValueUsage* usage = nullptr) const;
    // The same packing of only the values the sheet (or, for built-in names, the device's
    // built-in values) holds: applied after a pass, it changes those and leaves the pass's
    // other values as they were set (a draw's pending values).
    void PrepareFoundValues(const ShaderPropertySheet& sheet, const BuiltinShaderParamValues* builtins,
                            dynamic_array<uint8_t>& out) const;
    // The same from a pass's pre-baked values, then the built-in values; a descriptor that
    // reaches past the block's data counts as absent.
    void PrepareValues(const GpuBakedValues& baked, const BuiltinShaderParamValues* builtins,
                       dynamic_array<uint8_t>& out, GpuValueUsage* usage = nullptr) const;

    const GpuValueParameterArray& GetValueParams() const { return m_Values; }
    const dynamic_array<GpuTextureParameter>& GetTextureParams() const { return m_Textures; }
    const dynamic_array<GpuBufferParameter>& GetBufferParams() const { return m_Buffers; }
    // Image records: the unit is the index, the sampler index is -1.
    const dynamic_array<GpuTextureParameter>& GetImageParams() const { return m_Images; }
    const dynamic_array<GpuConstantBuffer>& GetConstantBuffers() const { return m_ConstantBuffers; }
    const GpuBuiltinMatrixSlot& GetBuiltinMatrixSlot(int slot) const { return m_BuiltinMatrices[slot]; }
    int32_t GetFloatCount() const { return m_FloatCount; }
    int32_t GetVectorCount() const { return m_VectorCount; }
    int32_t GetMatrixCount() const { return m_MatrixCount; }

    // Where PrepareValues finds the values of a property (null when it has none).
    class ValueSource
    {
    public:
        virtual ~ValueSource() = default;
        virtual const void* Find(GpuValueKind kind, int32_t id, int32_t& count) const = 0;
    };

private:
    GpuValueParameterArray& ValuesFor(int constantBuffer);
    void PrepareValuesFrom(const ValueSource& source, const BuiltinShaderParamValues* builtins,
                           dynamic_array<uint8_t>& out, GpuValueUsage* usage, bool foundOnly) const;

    int32_t m_FloatCount = 0;
    int32_t m_VectorCount = 0;
    int32_t m_MatrixCount = 0;
    size_t m_ValuesSize = 0;
    GpuValueParameterArray m_Values{kMemLabelDynamicArray};
    dynamic_array<GpuTextureParameter> m_Textures{kMemLabelDynamicArray};
    dynamic_array<GpuBufferParameter> m_Buffers{kMemLabelDynamicArray};
    dynamic_array<GpuTextureParameter> m_Images{kMemLabelDynamicArray};
    dynamic_array<GpuConstantBuffer> m_ConstantBuffers{kMemLabelDynamicArray};
    GpuBuiltinMatrixSlot m_BuiltinMatrices[kGpuBuiltinMatrixSlotCount];
};

// Reads the texture count word at position and sends that many bindings to the device;
// returns the position after them.
const uint8_t* SetTexturesFromValues(const uint8_t* position, GfxDevice& device, int stage);

// Offsets of each plain uniform in a float cache (columns x max(array size, 1) x rows
// floats each), and the cache sized to the total with every element a quiet NaN, so the
// first write of any value is never taken as unchanged.
void BuildUniformValueCache(const GpuProgramParameters& parameters, dynamic_array<int32_t>& offsets,
                            dynamic_array<uint32_t>& cache);

// Whether a uniform is an array: indexed (at least 4 characters ending in "[0]") or of
// array size above 1.
bool IsArrayUniformName(const char* name, size_t length, int32_t arraySize, bool* isIndexed);
