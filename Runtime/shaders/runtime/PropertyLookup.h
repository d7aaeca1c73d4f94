// Where a pass's render-state values and program parameters come from: the material's
// sheet, then the per-draw (global) sheet, with built-in ids read from the device's built-in
// storage. Every lookup reports its location as a 64-bit code: high 32 bits the source
// (PropertySource), low 32 bits the index there (all ones when unbound or not found).
#pragma once

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ShaderPropertySheet;
class Matrix4x4f;
struct Vector4f;

namespace ShaderDesc {
enum PropertySource : uint32_t
{
    kPropertyFromFirstSheet = 0,
    kPropertyFromSecondSheet = 1,
    kPropertyBuiltin = 2,
    kPropertyUnbound = 3,
    kPropertyNotFound = 4
};

inline uint32_t GetPropertySource(uint64_t location)
{
    return static_cast<uint32_t>(location >> 32);
}

// Built-in ids have one of the two top bits set.
inline bool IsBuiltinPropertyId(int32_t id)
{
    return id != -1 && (static_cast<uint32_t>(id) & 0xC0000000u) != 0;
}

// Not found: 0.
float FindFloatProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                        uint64_t* location = nullptr);
// Not found: (0, 0, 0, 0).
const Vector4f& FindVectorProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                                   uint64_t* location = nullptr);
// Not found: identity.
const Matrix4x4f& FindMatrixProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                                     uint64_t* location = nullptr);
// A texture entry of the dimension (6 accepts any); an entry of another dimension gives its
// built-in default texture when it names one. Not found: the default texture of the
// dimension (GetDefaultTextureID).
TextureID FindTextureProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                              int32_t dimension, uint64_t* location = nullptr);
// Not found: 0.
uint32_t FindBufferProperty(const ShaderPropertySheet* first, const ShaderPropertySheet* second, int32_t id,
                            uint64_t* location = nullptr);
} // namespace ShaderDesc
