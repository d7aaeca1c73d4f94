// The material of one of the graphics settings' built-in shaders, made or refreshed on
// every use and kept by the caller.
#pragma once

class Material;

// The cached material, made or refreshed from the setting's shader (at least one pass);
// null when the setting is off, has no shader, or its shader could not take the material.
// A cached material whose object is gone is made again.
Material* GetBuiltinSettingMaterial(int builtinShader, Material*& cache, int hideFlags);
// Destroys the cached material when it still exists and clears the cache.
void DestroyBuiltinSettingMaterial(Material*& cache);
