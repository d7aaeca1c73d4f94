// The saved values of a material: floats, colours and textures (with scale and offset) by
// property id, each map in ascending id order. They survive a change of shader and are what
// a material stores; the runtime sheet is built from the shader's defaults and these.
#pragma once

#include <cstdint>
#include <map>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/math/Vector2.h"
#include "Runtime/foundation/math/Vector4.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/objects/references/PPtr.h"

class Texture;
class ShaderPropertySheet;

struct VorlaTexEnv
{
    PPtr<Texture> m_Texture;
    Vector2f m_Scale{1.0f, 1.0f};
    Vector2f m_Offset{0.0f, 0.0f};

    static const char* GetTypeString() { return "VorlaTexEnv"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Texture, "m_Texture");
        transfer.Transfer(m_Scale, "m_Scale");
        transfer.Transfer(m_Offset, "m_Offset");
    }
};

template <class T>
using SavedPropertyMap =
    std::map<int32_t, T, std::less<int32_t>, LabelledStlAllocator<std::pair<const int32_t, T>, kMemLabelMaterial>>;

class VorlaPropertySheet
{
public:
    typedef SavedPropertyMap<VorlaTexEnv> TexEnvMap;
    typedef SavedPropertyMap<float> FloatMap;
    typedef SavedPropertyMap<ColorRGBA> ColorMap;

    // Adds the default sheet's properties this record lacks (never overwriting a saved
    // value); true when anything was added.
    bool AddShaderDefaults(const ShaderPropertySheet& defaults);
    // Writes the saved values into the sheet, for the ids it holds with that kind.
    void ApplyTo(ShaderPropertySheet& sheet) const;
    // Adds copies of the other record's entries this record lacks.
    void AddMissingFrom(const VorlaPropertySheet& other);
    void Clear();

    TexEnvMap m_TexEnvs;
    FloatMap m_Floats;
    ColorMap m_Colors;
};

// The texture's scale-offset companion vector in the sheet (index relative to the first
// vector entry), or (1, 1, 0, 0) for an index below 0.
Vector4f GetTextureScaleOffsetDefault(const ShaderPropertySheet& sheet, int32_t companionIndex);
