#include "Runtime/lighting/BuiltinSettingMaterial.h"

#include "Runtime/camera/GraphicsSettings.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/materials/Material.h"

Material* GetBuiltinSettingMaterial(int builtinShader, Material*& cache, int hideFlags)
{
    GraphicsSettings* settings = GetGraphicsSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    // A material whose object is gone (an engine clean-up between runs) is made again.
    if (cache != nullptr && Object::IDToPointer(cache->GetInstanceID()) != cache)
        cache = nullptr;
    const BuiltinShaderSettings& entry = settings->GetBuiltinShaderSettings(builtinShader);
    // A setting turned off or without its shader draws nothing, even with an older material.
    if (entry.m_Mode == 0 || entry.m_Shader.Get() == nullptr)
        return nullptr;
    GraphicsSettings::GetBuiltinShaderMaterial(entry, cache, 1, hideFlags);
    // A shader with too few passes leaves an older material of another shader: not usable.
    if (cache != nullptr && cache->GetShaderInstanceID() != entry.m_Shader.GetInstanceID())
        return nullptr;
    return cache;
}

void DestroyBuiltinSettingMaterial(Material*& cache)
{
    if (cache != nullptr && Object::IDToPointer(cache->GetInstanceID()) == cache)
        DestroySingleObject(cache);
    cache = nullptr;
}
