#include "Scripting/VorlaEngine/rendering/Material.h"

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

namespace {
const char kMainColor[] = "_Color";
const char kMainTexture[] = "_MainTex";
const char kTextureSizeFixed[] = "not implemented";
} // namespace

int32_t Shader::PropertyToID(Ref<System::String> name)
{
    typedef int32_t (*Native)(System::String*);
    return TARNIC_ICALL(Native, "VorlaEngine.Shader::PropertyToID(System.String)")(name.Get());
}

void Shader::WarmupAllShaders()
{
    typedef void (*Native)();
    TARNIC_ICALL(Native, "VorlaEngine.Shader::WarmupAllShaders()")();
}

void Shader::EnableKeyword(Ref<System::String> keyword)
{
    typedef void (*Native)(System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.Shader::EnableKeyword(System.String)")(keyword.Get());
}

void Shader::DisableKeyword(Ref<System::String> keyword)
{
    typedef void (*Native)(System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.Shader::DisableKeyword(System.String)")(keyword.Get());
}

void Material::EnableKeyword(Ref<System::String> keyword)
{
    typedef void (*Native)(Material*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.Material::EnableKeyword(System.String)")(this, keyword.Get());
}

void Material::DisableKeyword(Ref<System::String> keyword)
{
    typedef void (*Native)(Material*, System::String*);
    TARNIC_ICALL(Native, "VorlaEngine.Material::DisableKeyword(System.String)")(this, keyword.Get());
}

void Texture::set_width(int32_t)
{
    tarnic_raise_new_exception(System::Exception::StaticClass(), kTextureSizeFixed);
}

void Texture::set_height(int32_t)
{
    tarnic_raise_new_exception(System::Exception::StaticClass(), kTextureSizeFixed);
}

int32_t Texture::Internal_GetWidth(Ref<Texture> texture)
{
    typedef int32_t (*Native)(Texture*);
    return TARNIC_ICALL(Native, "VorlaEngine.Texture::Internal_GetWidth(VorlaEngine.Texture)")(texture.Get());
}

int32_t Texture::Internal_GetHeight(Ref<Texture> texture)
{
    typedef int32_t (*Native)(Texture*);
    return TARNIC_ICALL(Native, "VorlaEngine.Texture::Internal_GetHeight(VorlaEngine.Texture)")(texture.Get());
}

void Texture::set_filterMode(int32_t value)
{
    typedef void (*Native)(Texture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Texture::set_filterMode(VorlaEngine.FilterMode)")(this, value);
}

void Texture::set_anisoLevel(int32_t value)
{
    typedef void (*Native)(Texture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Texture::set_anisoLevel(System.Int32)")(this, value);
}

void Texture::set_wrapMode(int32_t value)
{
    typedef void (*Native)(Texture*, int32_t);
    TARNIC_ICALL(Native, "VorlaEngine.Texture::set_wrapMode(VorlaEngine.TextureWrapMode)")(this, value);
}

void Texture::INTERNAL_get_texelSize(Vector2& value)
{
    typedef void (*Native)(Texture*, Vector2*);
    TARNIC_ICALL(Native, "VorlaEngine.Texture::INTERNAL_get_texelSize(VorlaEngine.Vector2&)")(this, &value);
}

Ref<Shader> Material::get_shader()
{
    typedef Shader* (*Native)(Material*);
    return TARNIC_ICALL(Native, "VorlaEngine.Material::get_shader()")(this);
}

void Material::set_shader(Ref<Shader> value)
{
    typedef void (*Native)(Material*, Shader*);
    TARNIC_ICALL(Native, "VorlaEngine.Material::set_shader(VorlaEngine.Shader)")(this, value.Get());
}

Color Material::get_color()
{
    return GetColor(tarnic_string_new(kMainColor));
}

void Material::set_color(Color value)
{
    SetColor(tarnic_string_new(kMainColor), value);
}

Ref<Texture> Material::get_mainTexture()
{
    return GetTexture(Shader::PropertyToID(tarnic_string_new(kMainTexture)));
}

void Material::set_mainTexture(Ref<Texture> value)
{
    SetTexture(tarnic_string_new(kMainTexture), value);
}

Color Material::GetColor(int32_t nameID)
{
    Color value = {};
    INTERNAL_CALL_GetColor(this, nameID, value);
    return value;
}

void Material::SetFloat(int32_t nameID, float value)
{
    typedef void (*Native)(Material*, int32_t, float);
    TARNIC_ICALL(Native, "VorlaEngine.Material::SetFloat(System.Int32,System.Single)")(this, nameID, value);
}

Ref<Texture> Material::GetTexture(int32_t nameID)
{
    typedef Texture* (*Native)(Material*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Material::GetTexture(System.Int32)")(this, nameID);
}

void Material::SetTexture(int32_t nameID, Ref<Texture> texture)
{
    typedef void (*Native)(Material*, int32_t, Texture*);
    TARNIC_ICALL(Native, "VorlaEngine.Material::SetTexture(System.Int32,VorlaEngine.Texture)")
    (this, nameID, texture.Get());
}

bool Material::HasProperty(int32_t nameID)
{
    typedef int32_t (*Native)(Material*, int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.Material::HasProperty(System.Int32)")(this, nameID) != 0;
}

void Material::Internal_CreateWithShader(Ref<Material> self, Ref<Shader> shader)
{
    typedef void (*Native)(Material*, Shader*);
    TARNIC_ICALL(Native, "VorlaEngine.Material::Internal_CreateWithShader(VorlaEngine.Material,VorlaEngine.Shader)")
    (self.Get(), shader.Get());
}

void Material::Internal_CreateWithMaterial(Ref<Material> self, Ref<Material> source)
{
    typedef void (*Native)(Material*, Material*);
    TARNIC_ICALL(Native, "VorlaEngine.Material::Internal_CreateWithMaterial(VorlaEngine.Material,VorlaEngine.Material)")
    (self.Get(), source.Get());
}

void Material::INTERNAL_CALL_SetColor(Ref<Material> self, int32_t nameID, Color& color)
{
    typedef void (*Native)(Material*, int32_t, Color*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.Material::INTERNAL_CALL_SetColor(VorlaEngine.Material,System.Int32,VorlaEngine.Color&)")
    (self.Get(), nameID, &color);
}

void Material::INTERNAL_CALL_GetColor(Ref<Material> self, int32_t nameID, Color& value)
{
    typedef void (*Native)(Material*, int32_t, Color*);
    TARNIC_ICALL(Native,
                 "VorlaEngine.Material::INTERNAL_CALL_GetColor(VorlaEngine.Material,System.Int32,VorlaEngine.Color&)")
    (self.Get(), nameID, &value);
}

} // namespace VorlaEngine

using VorlaEngine::Material;

TARNIC_DEFINE_CLASS(VorlaEngine::Shader, "VorlaEngine", "Shader",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, VorlaEngine::Shader, PropertyToID); })
TARNIC_DEFINE_CLASS(VorlaEngine::Texture, "VorlaEngine", "Texture", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, VorlaEngine::Texture, get_width);
    TARNIC_METHOD(b, VorlaEngine::Texture, get_height);
    TARNIC_METHOD(b, VorlaEngine::Texture, get_texelSize);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Material, "VorlaEngine", "Material", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Material, get_shader);
    TARNIC_METHOD(b, Material, set_shader);
    TARNIC_METHOD(b, Material, get_color);
    TARNIC_METHOD(b, Material, set_color);
    TARNIC_METHOD(b, Material, get_mainTexture);
})
