#include "Runtime/shaders/runtime/PropertyLookup.h"

#include <cstring>

#include "Runtime/GfxDevice/DefaultTextureIDs.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Vector4.h"

namespace ShaderDesc {
namespace {
// The defaults handed out by reference, set up by static initialisation.
const Vector4f kZeroVector(0.0f, 0.0f, 0.0f, 0.0f);
const Matrix4x4f kIdentityMatrix;

uint64_t Location(uint32_t source, uint32_t index)
{
    return (static_cast<uint64_t>(source) << 32) | index;
}

void Report(uint64_t* location, uint32_t source, uint32_t index)
{
    if (location != nullptr)
        *location = Location(source, index);
}

const BuiltinShaderParamValues* Builtins()
{
    return IsGfxDevicePresent() ? &GetGfxDevice().GetBuiltinParamValues() : nullptr;
}

// The entry of the id in the first sheet, then the second; the sheet's number, or -1.
int FindEntry(const ShaderPropertySheet* first, const ShaderPropertySheet* second, ShaderPropertyType type, int32_t id,
              const ShaderPropertySheet*& sheet, int32_t& entry)
{
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        if (sheets[i] == nullptr)
            continue;
        entry = sheets[i]->FindEntry(type, id);
        if (entry >= 0) {
            sheet = sheets[i];
            return i;
        }
    }
    return -1;
}

const float* EntryValues(const ShaderPropertySheet& sheet, int32_t entry)
{
    return sheet.GetValuesAt(ShaderPropertySheet::GetValueOffset(sheet.GetDescriptorAt(entry)));
}

int32_t BuiltinIndex(int32_t id)
{
    return id & 0x3FFFFFFF;
}
} // namespace

namespace {
// The values of a float, vector or matrix property: the sheets' entry, or the built-in
// storage of the index for a built-in id (`builtin` gives it, below `builtinCount`); null
// when unbound or not found.
template <class Builtin>
const float* FindValues(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                        ShaderPropertyType type, int32_t builtinCount, Builtin builtin, uint64_t* location)
{
    if (id == -1) {
        Report(location, kPropertyUnbound, ~0u);
        return nullptr;
    }
    if (IsBuiltinPropertyId(id)) {
        const int32_t index = BuiltinIndex(id);
        const BuiltinShaderParamValues* builtins = Builtins();
        if (builtins == nullptr || index >= builtinCount) {
            Report(location, kPropertyNotFound, ~0u);
            return nullptr;
        }
        Report(location, kPropertyBuiltin, static_cast<uint32_t>(index));
        return builtin(*builtins, index);
    }
    const ShaderPropertySheet* sheet = nullptr;
    int32_t entry = -1;
    const int which = FindEntry(first, second, type, id, sheet, entry);
    if (which < 0) {
        Report(location, kPropertyNotFound, ~0u);
        return nullptr;
    }
    Report(location, static_cast<uint32_t>(which), static_cast<uint32_t>(entry));
    return EntryValues(*sheet, entry);
}

const float* BuiltinVector(const BuiltinShaderParamValues& builtins, int32_t index)
{
    return &builtins.GetVectorParam(static_cast<BuiltinShaderVectorParam>(index)).x;
}

const float* BuiltinMatrix(const BuiltinShaderParamValues& builtins, int32_t index)
{
    return builtins.GetMatrixParam(static_cast<BuiltinShaderMatrixParam>(index)).m_Data;
}
} // namespace

float FindFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                        uint64_t* location)
{
    // A built-in float is the first component of its vector.
    const float* values =
        FindValues(first, second, id, kShaderPropFloat, kBuiltinShaderVectorParamCount, BuiltinVector, location);
    return values != nullptr ? values[0] : 0.0f;
}

const Vector4f& FindVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                                   uint64_t* location)
{
    const float* values =
        FindValues(first, second, id, kShaderPropVector, kBuiltinShaderVectorParamCount, BuiltinVector, location);
    return values != nullptr ? *reinterpret_cast<const Vector4f*>(values) : kZeroVector;
}

const Matrix4x4f& FindMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                                     uint64_t* location)
{
    const float* values =
        FindValues(first, second, id, kShaderPropMatrix, kBuiltinShaderMatrixParamCount, BuiltinMatrix, location);
    return values != nullptr ? *reinterpret_cast<const Matrix4x4f*>(values) : kIdentityMatrix;
}

TextureID FindTextureProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                              int32_t dimension, uint64_t* location)
{
    const BuiltinShaderParamValues* builtins = Builtins();
    auto builtinTexture = [builtins](int32_t builtinId, TextureID& texture) {
        const int32_t index = BuiltinIndex(builtinId);
        if (builtins == nullptr || !IsBuiltinPropertyId(builtinId) || index >= kBuiltinShaderTexEnvParamCount)
            return false;
        texture = builtins->GetTexEnvParam(index).textureID;
        return true;
    };
    if (id == -1) {
        Report(location, kPropertyUnbound, ~0u);
        return GetDefaultTextureID(dimension);
    }
    TextureID texture = 0;
    if (IsBuiltinPropertyId(id)) {
        if (builtinTexture(id, texture)) {
            Report(location, kPropertyBuiltin, static_cast<uint32_t>(BuiltinIndex(id)));
            return texture;
        }
        Report(location, kPropertyNotFound, ~0u);
        return GetDefaultTextureID(dimension);
    }
    const ShaderPropertySheet* sheets[2] = {first, second};
    for (uint32_t i = 0; i < 2; ++i) {
        if (sheets[i] == nullptr)
            continue;
        const int32_t entry = sheets[i]->FindEntry(kShaderPropTexture, id);
        if (entry < 0)
            continue;
        const ShaderTextureRecord& record =
            sheets[i]->GetTextureRecordAt(ShaderPropertySheet::GetValueOffset(sheets[i]->GetDescriptorAt(entry)));
        if (dimension == kTexDimAny || record.dimension == dimension) {
            Report(location, i, static_cast<uint32_t>(entry));
            return record.textureId;
        }
        if (builtinTexture(record.defaultTextureNameId, texture)) {
            Report(location, kPropertyBuiltin, static_cast<uint32_t>(BuiltinIndex(record.defaultTextureNameId)));
            return texture;
        }
    }
    Report(location, kPropertyNotFound, ~0u);
    return GetDefaultTextureID(dimension);
}

uint32_t FindBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                            uint64_t* location)
{
    const ShaderPropertySheet* sheet = nullptr;
    int32_t entry = -1;
    const int which =
        id == -1 || IsBuiltinPropertyId(id) ? -1 : FindEntry(first, second, kShaderPropBuffer, id, sheet, entry);
    if (which < 0) {
        Report(location, id == -1 ? kPropertyUnbound : kPropertyNotFound, ~0u);
        return 0;
    }
    Report(location, static_cast<uint32_t>(which), static_cast<uint32_t>(entry));
    uint32_t handle;
    std::memcpy(&handle, EntryValues(*sheet, entry), 4);
    return handle;
}
} // namespace ShaderDesc
