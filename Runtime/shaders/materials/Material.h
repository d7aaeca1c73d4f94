// Material (class 21): a shader bound to values. The saved form (m_SavedProperties) is what
// is stored and survives a change of shader; the runtime form is a SharedMaterialData built
// lazily from the shader's default sheet and the saved values, shared with render jobs by
// reference and copied before any change while a job holds it.
//
// Threads: materials are changed on the main thread only. Render jobs only take references
// (TryAcquireSharedMaterialData) and must not run while the main thread changes materials.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/NamedObject.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/shaders/materials/SharedMaterialData.h"
#include "Runtime/shaders/materials/VorlaPropertySheet.h"

class Shader;
class Texture;
class Matrix4x4f;

class Material : public NamedObject
{
    VORLA_OBJECT_CLASS(Material, NamedObject, 21)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    Material(MemoryLabel label, CreationMode mode);
    ~Material() override;

    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    void Reset() override;
    size_t GetMemoryEstimate() const override { return GetRuntimeMemorySize(); }
    size_t GetRuntimeMemorySize() const;

    // A registered material made at run time, reset and awake.
    static Material* CreateMaterialObject(int awakeMode, MemoryLabel label);
    // A material on the shader, named after it.
    static Material* CreateMaterial(Shader* shader, int hideFlags);
    // A copy of the source's shader, saved values and settings.
    static Material* CreateMaterialFromMaterial(const Material& source, int hideFlags);

    // m_Shader, or the default error shader when it does not resolve.
    Shader* GetShader() const;
    int32_t GetShaderInstanceID() const { return m_Shader.GetInstanceID(); }
    void SetShader(Shader* shader);
    int32_t GetPassCount() const;
    // Applies the pass of the subshader with this material's values; null (nothing drawn)
    // without a shader or for a subshader or pass index out of range.
    const ChannelAssigns* SetPass(int passIndex, ShaderPassState& passState, int subShaderIndex = 0, bool flag = false);

    void SetFloat(int32_t id, float value);
    void SetColor(int32_t id, const ColorRGBA& color);
    void SetTexture(int32_t id, Texture* texture);
    void SetTextureScaleOffset(int32_t id, const Vector2f& scale, const Vector2f& offset);
    void SetMatrix(int32_t id, const Matrix4x4f& matrix);
    float GetFloat(int32_t id);
    ColorRGBA GetColor(int32_t id);
    Texture* GetTexture(int32_t id);
    bool HasProperty(int32_t id);

    void EnableKeyword(const char* name);
    void DisableKeyword(const char* name);
    const EngineString& GetShaderKeywords() const { return m_ShaderKeywords; }
    void SetTag(const char* name, const char* value);
    void SetTagById(int32_t nameId, int32_t valueId);

    int32_t GetCustomRenderQueue() const { return m_CustomRenderQueue; }
    void SetCustomRenderQueue(int32_t queue) { m_CustomRenderQueue = queue; }
    // The custom queue when 0 or more, else the shader's.
    int32_t GetActualRenderQueue() const;
    uint32_t GetLightmapFlags() const { return m_LightmapFlags; }

    // Main thread: the data built and rehashed as needed, one reference added.
    SharedMaterialData* AcquireSharedMaterialData();
    // Any thread while materials do not change: a reference when the data is built and
    // clean, else null (nothing built).
    SharedMaterialData* TryAcquireSharedMaterialData();
    // The data as the material holds it now (may be null); no reference added.
    const SharedMaterialData* GetSharedMaterialData() const { return m_SharedData; }
    void UnshareMaterialData();
    void InvalidateProperties();
    void BuildProperties();
    void UpdateStateHash();
    void CopySettingsFromOther(const Material& source);
    // m_Shader, then the textures of the saved map in id order.
    void CollectDependencies(dynamic_array<int32_t>& instanceIDs) const;

    const VorlaPropertySheet& GetSavedProperties() const { return m_SavedProperties; }
    VorlaPropertySheet& GetSavedProperties() { return m_SavedProperties; }

    // ReplaceCachedShaderInMaterials for one material.
    void ReplaceCachedShader(Shader* shader, Shader* replacement);

private:
    SharedMaterialData& EnsureSharedData();
    void EnsureBuilt();
    SharedMaterialData& UnsharedBuilt();
    void ShaderChanged();
    void PropertyChanged(int32_t id);
    void UpdateKeywordString();
    void AddShaderDefaultsForWrite();
    void SetKeyword(const char* name, bool enabled);
    template <class TransferFunction> void TransferTags(TransferFunction& transfer);
    template <class TransferFunction> void TransferSavedProperties(TransferFunction& transfer);

    PPtr<Shader> m_Shader;
    int32_t m_CustomRenderQueue;
    VorlaPropertySheet m_SavedProperties;
    EngineString m_ShaderKeywords;
    uint32_t m_LightmapFlags;
    SharedMaterialData* m_SharedData;
};

// The material of slots that name none (no shader; made at engine-graphics start-up).
Material* GetDefaultMaterial();
// Engine materials made on first call (hide flags 61): on the shader "Standard" found by
// name (else the error shader), and on "Hidden/Internal-StencilWrite" (null shader when
// the build lacks it).
Material* GetDefaultStandardMaterial();
Material* GetStencilWriteMaterial();

// For every live material (in instance-id order): when its data caches `shader`, it caches
// the loaded error shader instead (none when never loaded).
void ReplaceCachedShaderInMaterials(Shader* shader);
