// Internal calls of VorlaEngine.Shader, VorlaEngine.Material and VorlaEngine.Texture:
// property ids, the warm-up of every shader, a material's values by property id, and texture sizes.
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/shaders/FastPropertyName.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"
#include "Runtime/shaders/variants/ShaderVariantCollection.h"
#include "Runtime/textures/Texture.h"

namespace {

// -1 for a null string; the same name always gives the same id.
int32_t Shader_PropertyToID(ScriptingStringPtr name)
{
    if (name == nullptr)
        return -1;
    FastPropertyName id;
    id.InitTransient(ManagedStringToUtf8(name).c_str());
    return id.GetIndex();
}

Material& Self(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Material>(self);
}

void Material_Internal_CreateWithShader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Material* material = Material::CreateMaterial(&ManagedToNativeOrThrow<Shader>(shader), 0);
    AttachManagedWrapperToObject(self, material);
}

void Material_Internal_CreateWithMaterial(ScriptingObjectPtr self, ScriptingObjectPtr source)
{
    Material* material = Material::CreateMaterialFromMaterial(Self(source), 0);
    AttachManagedWrapperToObject(self, material);
}

ScriptingObjectPtr Material_get_shader(ScriptingObjectPtr self)
{
    return GetManagedWrapper(Self(self).GetShader());
}

void Material_set_shader(ScriptingObjectPtr self, ScriptingObjectPtr shader)
{
    Self(self).SetShader(static_cast<Shader*>(ManagedObjectGetNativePtr(shader)));
}

void Material_INTERNAL_CALL_SetColor(ScriptingObjectPtr self, int32_t nameID, const ColorRGBA* color)
{
    Self(self).SetColor(nameID, *color);
}

void Material_INTERNAL_CALL_GetColor(ScriptingObjectPtr self, int32_t nameID, ColorRGBA* value)
{
    *value = Self(self).GetColor(nameID);
}

void Material_SetFloat(ScriptingObjectPtr self, int32_t nameID, float value)
{
    Self(self).SetFloat(nameID, value);
}

int32_t Material_HasProperty(ScriptingObjectPtr self, int32_t nameID)
{
    return Self(self).HasProperty(nameID) ? 1 : 0;
}

void Material_SetTexture(ScriptingObjectPtr self, int32_t nameID, ScriptingObjectPtr texture)
{
    Self(self).SetTexture(nameID, static_cast<Texture*>(ManagedObjectGetNativePtr(texture)));
}

ScriptingObjectPtr Material_GetTexture(ScriptingObjectPtr self, int32_t nameID)
{
    return GetManagedWrapper(Self(self).GetTexture(nameID));
}

int32_t Texture_Internal_GetWidth(ScriptingObjectPtr texture)
{
    return ManagedToNativeOrThrow<Texture>(texture).GetDataWidth();
}

int32_t Texture_Internal_GetHeight(ScriptingObjectPtr texture)
{
    return ManagedToNativeOrThrow<Texture>(texture).GetDataHeight();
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
}

void RegisterShaderBindings()
{
    RegisterBinding("VorlaEngine.Shader::PropertyToID", &Shader_PropertyToID);
    RegisterBinding("VorlaEngine.Shader::WarmupAllShaders", &WarmupAllShaders);
}

void RegisterTextureBindings()
{
    RegisterBinding("VorlaEngine.Texture::Internal_GetWidth", &Texture_Internal_GetWidth);
    RegisterBinding("VorlaEngine.Texture::Internal_GetHeight", &Texture_Internal_GetHeight);
}
