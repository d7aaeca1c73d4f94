// Shader (class 48): the asset holding a shader text, the compiled programs of its
// variants (a compressed sub-program blob, kept decompressed from the read until the parse)
// and the shaders it depends on. At awake the text becomes a runtime shader; a shader that
// cannot run on the device shares the error shader's runtime shader instead.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/scripting/TextAsset.h"

class SerializedFileWriter;

class ShaderLifetime;
namespace ShaderDesc {
class Pass;
class RuntimeShader;
} // namespace ShaderDesc

class Shader : public TextAsset
{
    VORLA_OBJECT_CLASS(Shader, TextAsset, 48)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    typedef dynamic_array<PPtr<Shader>> DependencyList;

    Shader(MemoryLabel label, CreationMode mode);
    ~Shader() override;

    // Destroys an own runtime shader; materials caching this shader drop it.
    void CleanupOnMainThread() override;
    void AwakeAfterLoad(int mode) override;
    // Forgets an error fallback so that the next awake parses the text again.
    void AwakeOnLoadingThread() override;
    const char* GetName() const override { return m_ParsedName.c_str(); }
    bool SetScript(const EngineString& text, bool) override { return SetText(text); }
    const EngineString& GetScriptClassName() const override { return GetParsedName(); }

    // Replaces the text and parses it; true when the result is a runtime shader of its own.
    bool SetText(const EngineString& text);
    const EngineString& GetParsedName() const { return m_ParsedName; }
    void ParseAndPostLoad();
    void Parse();
    void PostLoad();
    bool NeedsParsing() const { return m_NeedsParsing; }

    ShaderDesc::RuntimeShader* GetRuntimeShader() const { return m_RuntimeShader; }
    // The record that tells holders of material data whether this shader still lives, with a
    // reference for the caller (main thread).
    ShaderLifetime* AcquireLifetime();
    // The runtime shader is not the shared default one.
    bool IsSupported() const;
    int32_t GetActiveSubShaderIndex() const;
    bool IsBatchingDisabled(bool lodFade) const;
    // Index of the first subshader whose tags map tagId to valueId, -1 when none.
    int32_t FindSubShaderWithTagValue(int32_t tagId, int32_t valueId) const;
    const ShaderDesc::Pass* GetShadowCasterPass() const { return m_ShadowCasterPass; }
    int32_t GetShadowCasterPassIndex() const { return m_ShadowCasterPassIndex; }
    // Null (index 0) when the subshader casts no shadows.
    const ShaderDesc::Pass* GetShadowCasterPassForSubShader(int32_t subShaderIndex, int32_t& passIndex) const;
    // The first pass (in subshader order) whose LightMode says SHADOWCASTER in any case.
    static const ShaderDesc::Pass* FindShadowCasterPass(const ShaderDesc::RuntimeShader* shader, int32_t& passIndex);

    // The pending fix-ups: drops the subshaders that cannot run (false when none is left),
    // or gives up the own runtime shader for the shared default one.
    bool RemoveUnsupportedSubShaders();
    void UseDefaultRuntimeShader();
    // Shut-down: lets go of `shared` (the default runtime shader about to be destroyed).
    void UseNoRuntimeShaderIf(const ShaderDesc::RuntimeShader* shared);

    // Entry i of the decompressed blob; false when there is none or it reaches past the blob.
    bool GetSubProgramBlobEntry(uint32_t index, const uint8_t*& entry, uint32_t& size) const;
    bool HasSubProgramBlob() const { return !m_SubProgramBlob.empty(); }
    DependencyList& GetDependencies() { return m_Dependencies; }
    bool IsBaked() const { return m_ShaderIsBaked; }
    void SetBaked(bool baked) { m_ShaderIsBaked = baked; }

    // What a stored shader keeps of its blob when written by AddShaderWithBlob.
    struct StoredBlob
    {
        uint32_t decompressedSize;
        const dynamic_array<uint8_t>* compressed;
    };

private:
    friend bool AddShaderWithCompressedBlob(SerializedFileWriter& writer, int64_t localID, Shader& shader,
                                            const dynamic_array<uint8_t>& compressed, uint32_t decompressedSize);
    template <class TransferFunction> void ReadSubProgramBlob(TransferFunction& transfer);
    void ForgetRuntimeShader();
    void EndLifetime();

    ShaderDesc::RuntimeShader* m_RuntimeShader;
    const ShaderDesc::Pass* m_ShadowCasterPass;
    int32_t m_ShadowCasterPassIndex;
    EngineString m_ParsedName;
    dynamic_array<uint8_t> m_SubProgramBlob; // label 68
    DependencyList m_Dependencies;
    bool m_ShaderIsBaked;
    bool m_NeedsParsing;
    const StoredBlob* m_BlobToStore; // set only while AddShaderWithBlob writes
    ShaderLifetime* m_Lifetime;      // one reference, made on first need
};

// Writes the shader as local id `localID` with its decompressed sub-program blob
// compressed beside the text (the shader's own writer drops the blob): the layout the
// stored shaders of a build have.
bool AddShaderWithBlob(SerializedFileWriter& writer, int64_t localID, Shader& shader,
                       const dynamic_array<uint8_t>& blob);
// The same with the blob compressed already (LZ4) and the size it decompresses to.
bool AddShaderWithCompressedBlob(SerializedFileWriter& writer, int64_t localID, Shader& shader,
                                 const dynamic_array<uint8_t>& compressed, uint32_t decompressedSize);
// The LZ4 form of bytes (empty for none).
dynamic_array<uint8_t> CompressSubProgramBlob(const dynamic_array<uint8_t>& blob);

// The built-in error shader ("Internal-ErrorShader.shader"), loaded on first need; its
// runtime shader becomes the default one. Null when the built-in resources lack it.
Shader* GetDefaultErrorShader();
Shader* GetErrorShaderIfLoaded();
// The built-in "Internal-Clear.shader", loaded on first call.
Shader* GetClearShader();
// Engine shut-down: destroys the default runtime shader and forgets the globals.
void CleanupShaders();
int32_t GetGlobalMaximumShaderLOD();

// Re-checks the shaders whose programs were found unusable while drawing, and moves those
// left without a usable subshader (or scheduled for it) onto the error shader's model.
void ProcessPendingShaderFixups();

// Materials caching `shader` (null: those caching none) cache the error shader instead
// (defined with the materials).
void ReplaceCachedShaderInMaterials(Shader* shader);
