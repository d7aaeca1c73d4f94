#include "Runtime/shaders/materials/VorlaPropertySheet.h"

#include "Runtime/GfxDevice/ShaderPropertySheet.h"
#include "Runtime/textures/Texture.h"

Vector4f GetTextureScaleOffsetDefault(const ShaderPropertySheet& sheet, int32_t companionIndex)
{
    if (companionIndex < 0 || companionIndex >= sheet.GetVectorCount())
        return Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    return sheet.GetVectorValue(sheet.GetTypeBound(kShaderPropVector) + companionIndex);
}

bool VorlaPropertySheet::AddShaderDefaults(const ShaderPropertySheet& defaults)
{
    bool added = false;
    for (int32_t entry = defaults.GetTypeBound(kShaderPropFloat); entry < defaults.GetTypeBound(kShaderPropVector);
         ++entry)
        added |= m_Floats.emplace(defaults.GetNameAt(entry), defaults.GetFloatValue(entry)).second;
    for (int32_t entry = defaults.GetTypeBound(kShaderPropVector); entry < defaults.GetTypeBound(kShaderPropMatrix);
         ++entry) {
        if (defaults.GetDescriptorAt(entry) & kShaderPropCompanionBit)
            continue;
        const Vector4f v = defaults.GetVectorValue(entry);
        added |= m_Colors.emplace(defaults.GetNameAt(entry), ColorRGBA(v.x, v.y, v.z, v.w)).second;
    }
    for (int32_t entry = defaults.GetTypeBound(kShaderPropTexture); entry < defaults.GetTypeBound(kShaderPropBuffer);
         ++entry) {
        const int32_t id = defaults.GetNameAt(entry);
        if (m_TexEnvs.count(id) != 0)
            continue;
        const ShaderTextureRecord& record =
            defaults.GetTextureRecordAt(ShaderPropertySheet::GetValueOffset(defaults.GetDescriptorAt(entry)));
        const Vector4f st = GetTextureScaleOffsetDefault(defaults, record.scaleOffsetIndex);
        VorlaTexEnv env;
        env.m_Scale = Vector2f(st.x, st.y);
        env.m_Offset = Vector2f(st.z, st.w);
        m_TexEnvs.emplace(id, env);
        added = true;
    }
    return added;
}

void VorlaPropertySheet::ApplyTo(ShaderPropertySheet& sheet) const
{
    for (const auto& [id, value] : m_Floats) {
        if (sheet.FindFloat(id) >= 0)
            sheet.SetFloat(id, 0, value);
    }
    for (const auto& [id, color] : m_Colors) {
        if (sheet.FindVector(id) >= 0)
            sheet.SetVector(id, Vector4f(color.r, color.g, color.b, color.a), 0);
    }
    for (const auto& [id, env] : m_TexEnvs) {
        if (sheet.FindTexture(id) >= 0)
            sheet.SetTextureWithScaleOffset(id, env.m_Texture, env.m_Scale, env.m_Offset);
    }
}

void VorlaPropertySheet::AddMissingFrom(const VorlaPropertySheet& other)
{
    m_Floats.insert(other.m_Floats.begin(), other.m_Floats.end());
    m_Colors.insert(other.m_Colors.begin(), other.m_Colors.end());
    m_TexEnvs.insert(other.m_TexEnvs.begin(), other.m_TexEnvs.end());
}

void VorlaPropertySheet::Clear()
{
    m_TexEnvs.clear();
    m_Floats.clear();
    m_Colors.clear();
}
