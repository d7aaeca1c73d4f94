// Internal calls of VorlaEngine.Shader, VorlaEngine.Material and VorlaEngine.Texture:
// property ids, global and material keywords, the warm-up of every shader, a material's
// values by property id, and texture sizes.
#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingPropertyNames.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/variants/ShaderVariantCollection.h"
#include "Runtime/textures/Texture.h"

namespace {

// -1 for a null string; the same name always gives the same id.
int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    return ScriptingStringToPropertyID(name);
}

Material& SelfMaterial(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Material>(self);
}

// The keyword's UTF-8 name; empty for a null or empty string, which names no keyword.
EngineString KeywordName(ScriptingStringPtr keyword)
{
    return keyword != nullptr ? ManagedStringToUtf8(keyword) : EngineString();
}

// Sets or clears the keyword's bit in the global keyword set.
void SetGlobalKeyword(ScriptingStringPtr keyword, bool enabled)
{
    const EngineString name = KeywordName(keyword);
    ShaderPassState* state = GetGlobalShaderPassStatePtr();
    if (name.empty() || state == nullptr)
        return;
    const int index = GetShaderKeywordIndex(name.c_str());
    if (enabled)
        state->keywords.Enable(index);
    else
        state->keywords.Disable(index);
}

void Shader_EnableKeyword(ScriptingStringPtr keyword)
{
    SetGlobalKeyword(keyword, true);
}

void Shader_DisableKeyword(ScriptingStringPtr keyword)
{
    SetGlobalKeyword(keyword, false);
}

void Material_EnableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    Material& material = SelfMaterial(self);
    const EngineString name = KeywordName(keyword);
    if (!name.empty())
        material.EnableKeyword(name.c_str());
}

void Material_DisableKeyword(ScriptingObjectPtr self, ScriptingStringPtr keyword)
{
    Material& material = SelfMaterial(self);
    const EngineString name = KeywordName(keyword);
    if (!name.empty())
        material.DisableKeyword(name.c_str());
}

void Material_Internal_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Material* material = Material::CreateMaterial(&ManagedToNativeOrThrow<Shader>(shader), 0);
    AttachManagedWrapperToObject(self, material);
}

void Material_Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    Material* material = Material::CreateMaterialFromMaterial(SelfMaterial(source), 0);
    AttachManagedWrapperToObject(self, material);
}

ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self)
{
    return GetManagedWrapper(SelfMaterial(self).GetShader());
}

void Material_set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    SelfMaterial(self).SetShader(static_cast<Shader*>(ManagedObjectGetNativePtr(shader)));
}

void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t nameID, const ColorRGBA* color)
{
    SelfMaterial(self).SetColor(nameID, *color);
}

void Material_INTERNAL_CALL_GetColor(ScriptingObjectPtr self, int32_t nameID, ColorRGBA* value)
{
    *value = SelfMaterial(self).GetColor(nameID);
}

void Material_SetFloat(ScriptingObjectPtr self, int32_t nameID, float value)
{
    SelfMaterial(self).SetFloat(nameID, value);
}

int32_t Material_HasProperty(ScriptingObjectPtr self, int32_t nameID)
{
    return SelfMaterial(self).HasProperty(nameID) ? 1 : 0;
}

void Material_SetTexture(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture)
{
    SelfMaterial(self).SetTexture(nameID, static_cast<Texture*>(ManagedObjectGetNativePtr(texture)));
}

ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int32_t nameID)
{
    return GetManagedWrapper(SelfMaterial(self).GetTexture(nameID));
}

int32_t Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return ManagedToNativeOrThrow<Texture>(texture).GetDataWidth();
}

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return ManagedToNativeOrThrow<Texture>(texture).GetDataHeight();
}

void Texture_set_filterMode(ScriptingObjectPtr self, int32_t mode)
{
    ManagedToNativeOrThrow<Texture>(self).SetFilterMode(mode);
}

void Texture_set_anisoLevel(ScriptingObjectPtr self, int32_t level)
{
    ManagedToNativeOrThrow<Texture>(self).SetAnisoLevel(level);
}

void Texture_set_wrapMode(ScriptingObjectPtr self, int32_t mode)
{
    ManagedToNativeOrThrow<Texture>(self).SetWrapMode(mode);
}

// A texture uploaded at another size than its data (a scaled non-power-of-two one) gives
// the data's texel size; others the stored one.
void Texture_INTERNAL_get_texelSize(ScriptingObjectPtr self, Vector2f* value)
{
    Texture& texture = ManagedToNativeOrThrow<Texture>(self);
    value->x =
        texture.HasUnscaledTexture() ? 1.0f / static_cast<float>(texture.GetDataWidth()) : texture.GetTexelSizeX();
    value->y =
        texture.HasUnscaledTexture() ? 1.0f / static_cast<float>(texture.GetDataHeight()) : texture.GetTexelSizeY();
}

} // namespace

void RegisterMaterialBindings()
{
    RegisterBinding("VorlaEngine.Material::Internal_CreateWithShader", &Material_Internal_CreateWithShader);
    RegisterBinding("VorlaEngine.Material::Internal_CreateWithMaterial", &Material_Internal_CreateWithMaterial);
    RegisterBinding("VorlaEngine.Material::get_shader", &Material_get_shader);
    RegisterBinding("VorlaEngine.Material::set_shader", &Material_set_shader);
    RegisterBinding("VorlaEngine.Material::INTERNAL_CALL_SetColor", &Material_INTERNAL_CALL_SetColor);
    RegisterBinding("VorlaEngine.Material::INTERNAL_CALL_GetColor", &Material_INTERNAL_CALL_GetColor);
    RegisterBinding("VorlaEngine.Material::SetFloat", &Material_SetFloat);
    RegisterBinding("VorlaEngine.Material::HasProperty", &Material_HasProperty);
    RegisterBinding("VorlaEngine.Material::SetTexture", &Material_SetTexture);
    RegisterBinding("VorlaEngine.Material::GetTexture", &Material_GetTexture);
    RegisterBinding("VorlaEngine.Material::EnableKeyword", &Material_EnableKeyword);
    RegisterBinding("VorlaEngine.Material::DisableKeyword", &Material_DisableKeyword);
}

void RegisterShaderBindings()
{
    RegisterBinding("VorlaEngine.Shader::PropertyToID", &Shader_PropertyToID);
    RegisterBinding("VorlaEngine.Shader::WarmupAllShaders", &WarmupAllShaders);
    RegisterBinding("VorlaEngine.Shader::EnableKeyword", &Shader_EnableKeyword);
    RegisterBinding("VorlaEngine.Shader::DisableKeyword", &Shader_DisableKeyword);
}

void RegisterTextureBindings()
{
    RegisterBinding("VorlaEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth);
    RegisterBinding("VorlaEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight);
    RegisterBinding("VorlaEngine.Texture::set_filterMode", &Texture_set_filterMode);
    RegisterBinding("VorlaEngine.Texture::set_anisoLevel", &Texture_set_anisoLevel);
    RegisterBinding("VorlaEngine.Texture::set_wrapMode", &Texture_set_wrapMode);
    RegisterBinding("VorlaEngine.Texture::INTERNAL_get_texelSize", &Texture_INTERNAL_get_texelSize);
}
