// VorlaEngine.Shader, VorlaEngine.Texture and VorlaEngine.Material: shader property ids,
// texture sizes and a material's colours, vectors, floats and textures. A vector is stored
// as a colour; "_Color" and "_MainTex" are the main colour and texture of the project's
// shaders.
#pragma once

#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/objects/Object.h"

namespace VorlaEngine {

class Shader : public Object
{
    TARNIC_CLASS(Shader, Object)
    // -1 for a null name; the same name always gives the same id.
    static int32_t PropertyToID(Ref<System::String> name);
    // Draws every variant of every loaded shader once, so that none compiles mid-game.
    static void WarmupAllShaders();
    // Sets / clears a keyword of the global keyword set, which every draw's variant choice sees.
    static void EnableKeyword(Ref<System::String> keyword);
    static void DisableKeyword(Ref<System::String> keyword);
};

class Texture : public Object
{
    TARNIC_CLASS(Texture, Object)
    virtual int32_t get_width() { return Internal_GetWidth(this); }
    virtual int32_t get_height() { return Internal_GetHeight(this); }
    // A texture's size is fixed by its data: assigning it always throws.
    virtual void set_width(int32_t value);
    virtual void set_height(int32_t value);

    void set_filterMode(int32_t value);
    void set_anisoLevel(int32_t value);
    void set_wrapMode(int32_t value);
    // 1 / width and 1 / height of what the GPU holds.
    Vector2 get_texelSize()
    {
        Vector2 value = {};
        INTERNAL_get_texelSize(value);
        return value;
    }

    static int32_t Internal_GetWidth(Ref<Texture> texture);
    static int32_t Internal_GetHeight(Ref<Texture> texture);
    void INTERNAL_get_texelSize(Vector2& value);
};

class Material : public Object
{
    TARNIC_CLASS_WITH_CTORS(Material, Object)
    explicit Material(Ref<Shader> shader) { Internal_CreateWithShader(this, shader); }
    explicit Material(Ref<Material> source) { Internal_CreateWithMaterial(this, source); }

    Ref<Shader> get_shader();
    void set_shader(Ref<Shader> value);
    Color get_color();
    void set_color(Color value);
    Ref<Texture> get_mainTexture();
    void set_mainTexture(Ref<Texture> value);

    Color GetColor(Ref<System::String> name) { return GetColor(Shader::PropertyToID(name)); }
    Color GetColor(int32_t nameID);
    void SetColor(Ref<System::String> name, Color color) { SetColor(Shader::PropertyToID(name), color); }
    void SetColor(int32_t nameID, Color color) { INTERNAL_CALL_SetColor(this, nameID, color); }
    void SetVector(Ref<System::String> name, Vector4 vector) { SetVector(Shader::PropertyToID(name), vector); }
    void SetVector(int32_t nameID, Vector4 vector) { SetColor(nameID, Color(vector.x, vector.y, vector.z, vector.w)); }
    void SetFloat(Ref<System::String> name, float value) { SetFloat(Shader::PropertyToID(name), value); }
    void SetFloat(int32_t nameID, float value);
    void SetInt(Ref<System::String> name, int32_t value)
    {
        SetFloat(Shader::PropertyToID(name), static_cast<float>(value));
    }
    Ref<Texture> GetTexture(Ref<System::String> name) { return GetTexture(Shader::PropertyToID(name)); }
    Ref<Texture> GetTexture(int32_t nameID);
    void SetTexture(Ref<System::String> name, Ref<Texture> texture) { SetTexture(Shader::PropertyToID(name), texture); }
    void SetTexture(int32_t nameID, Ref<Texture> texture);
    bool HasProperty(Ref<System::String> name) { return HasProperty(Shader::PropertyToID(name)); }
    bool HasProperty(int32_t nameID);
    // Sets / clears a keyword of this material's own keyword set.
    void EnableKeyword(Ref<System::String> keyword);
    void DisableKeyword(Ref<System::String> keyword);

    static void Internal_CreateWithShader(Ref<Material> self, Ref<Shader> shader);
    static void Internal_CreateWithMaterial(Ref<Material> self, Ref<Material> source);
    static void INTERNAL_CALL_SetColor(Ref<Material> self, int32_t nameID, Color& color);
    static void INTERNAL_CALL_GetColor(Ref<Material> self, int32_t nameID, Color& value);
};

} // namespace VorlaEngine
