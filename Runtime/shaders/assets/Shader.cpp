#include "Runtime/shaders/assets/Shader.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/foundation/compression/Compression.h"
#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/settings/BuiltinResourceTable.h"
#include "Runtime/shaders/ShaderDescModule.h"
#include "Runtime/shaders/ShaderErrors.h"
#include "Runtime/shaders/assets/ShaderConversion.h"
#include "Runtime/shaders/assets/ShaderLifetime.h"
#include "Runtime/shaders/assets/SubProgramBlob.h"
#include "Runtime/shaders/parser/ParserStructures.h"
#include "Runtime/shaders/runtime/RuntimeShader.h"
#include "Runtime/shaders/runtime/ShaderFixups.h"

namespace {
Shader* s_ErrorShader = nullptr;
Shader* s_ClearShader = nullptr;

// LZ4 expands a byte at most 255 times: a larger stored size is damage, refused before
// anything is allocated for it.
const uint64_t kMaxBlobExpansion = 255;

void CleanupShaderClass()
{
    ShaderDesc::ClearPendingShaderFixups();
    CleanupShaders();
}

Shader* ResolveShader(int32_t instanceID)
{
    Object* object = Object::IDToPointer(instanceID);
    return object != nullptr && IsDerivedFrom(object, Shader::kClassID) ? static_cast<Shader*>(object) : nullptr;
}

Shader* LoadBuiltinShader(const char* name)
{
    Object* object = GetBuiltinResourceTable().GetResource(Shader::kClassID, name);
    return object != nullptr ? static_cast<Shader*>(object) : nullptr;
}

int32_t DeviceRenderer()
{
    return IsGfxDevicePresent() ? static_cast<int32_t>(GetGfxDevice().GetRenderer()) : kGfxRendererNull;
}
} // namespace

VORLA_IMPLEMENT_OBJECT_CLASS(Shader)
VORLA_REGISTER_ENGINE_CLASS(Shader, nullptr, nullptr, CleanupShaderClass);

Shader::Shader(MemoryLabel label, CreationMode mode)
    : TextAsset(label, mode), m_RuntimeShader(ShaderDesc::GetDefaultRuntimeShader()), m_ShadowCasterPass(nullptr),
      m_ShadowCasterPassIndex(0), m_SubProgramBlob(kMemLabelDynamicArray), m_Dependencies(label),
      m_ShaderIsBaked(false), m_NeedsParsing(false), m_BlobToStore(nullptr), m_Lifetime(nullptr)
{
    InitGlobalMaximumShaderLODOnce();
    if (mode != kCreateUnregistered)
        PostLoad();
}

Shader::~Shader()
{
    if (s_ErrorShader == this)
        s_ErrorShader = nullptr;
    if (s_ClearShader == this)
        s_ClearShader = nullptr;
    ForgetRuntimeShader();
    EndLifetime();
}

ShaderLifetime* Shader::AcquireLifetime()
{
    if (m_Lifetime == nullptr)
        m_Lifetime = new ShaderLifetime(this);
    m_Lifetime->AddRef();
    return m_Lifetime;
}

void Shader::EndLifetime()
{
    if (m_Lifetime == nullptr)
        return;
    m_Lifetime->Clear();
    m_Lifetime->Release();
    m_Lifetime = nullptr;
}

void Shader::ForgetRuntimeShader()
{
    if (m_RuntimeShader != nullptr && m_RuntimeShader != ShaderDesc::GetDefaultRuntimeShader())
        VorlaDelete(m_RuntimeShader, kMemLabelShader);
    m_RuntimeShader = nullptr;
}

void Shader::CleanupOnMainThread()
{
    ForgetRuntimeShader();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ReplaceCachedShaderInMaterials(this);
    // Material data a frame still holds finds the shader gone from here on.
    EndLifetime();
}

void Shader::AwakeAfterLoad(int mode)
{
    TextAsset::AwakeAfterLoad(mode);
    ParseAndPostLoad();
}

void Shader::AwakeOnLoadingThread()
{
    TextAsset::AwakeOnLoadingThread();
    if (m_RuntimeShader != nullptr && m_RuntimeShader == ShaderDesc::GetDefaultRuntimeShader()) {
        m_RuntimeShader = nullptr;
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        m_NeedsParsing = true;
    }
}

bool Shader::SetText(const EngineString& text)
{
    ReplaceCachedShaderInMaterials(nullptr);
    m_Script = text;
    m_NeedsParsing = true;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    ParseAndPostLoad();
    return IsSupported();
}

void Shader::ParseAndPostLoad()
{
    if (!m_NeedsParsing && m_RuntimeShader != nullptr)
        return;
    Parse();
    PostLoad();
}

void Shader::Parse()
{
    m_NeedsParsing = false;
    ForgetRuntimeShader();
    ShaderErrors errors;
    ShaderDesc::ParserShader* parsed = nullptr;
    ShaderDesc::RuntimeShader* runtime = ShaderDesc::ParseShader(
        m_Script.c_str(), m_Script.size(), m_Dependencies, m_ShaderIsBaked, parsed, errors, DeviceRenderer(), this);
    ShaderDesc::DestroyParsedShader(parsed);
    // Every program the parse needed was read from the blob.
    dynamic_array<uint8_t>(kMemLabelDynamicArray).swap(m_SubProgramBlob);
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
    m_ParsedName = GetCurrentShaderName();
    if (runtime == nullptr) {
        PrintfConsole("WARNING: Shader ");
        PrintfConsole("Unsupported: '%s' - Setting to default shader.\n", m_ParsedName.c_str());
        runtime = ShaderDesc::GetDefaultRuntimeShader();
    }
    m_RuntimeShader = runtime;
}

void Shader::PostLoad()
{
    if (m_RuntimeShader == nullptr) {
        m_ShadowCasterPass = nullptr;
        m_ShadowCasterPassIndex = 0;
        return;
    }
    m_RuntimeShader->PostLoad();
    m_ShadowCasterPass = FindShadowCasterPass(m_RuntimeShader, m_ShadowCasterPassIndex);
}

bool Shader::IsSupported() const
{
    return m_RuntimeShader != nullptr && m_RuntimeShader != ShaderDesc::GetDefaultRuntimeShader();
}

int32_t Shader::GetActiveSubShaderIndex() const
{
    return m_RuntimeShader != nullptr ? m_RuntimeShader->activeSubShader : 0;
}

bool Shader::IsBatchingDisabled(bool lodFade) const
{
    if (m_RuntimeShader == nullptr)
        return false;
    return m_RuntimeShader->disableBatching == 1 || (m_RuntimeShader->disableBatching == 2 && lodFade);
}

int32_t Shader::FindSubShaderWithTagValue(int32_t tagId, int32_t valueId) const
{
    if (m_RuntimeShader == nullptr)
        return -1;
    for (size_t i = 0; i < m_RuntimeShader->subShaders.size(); ++i) {
        const ShaderDesc::TagMap& tags = m_RuntimeShader->subShaders[i]->tags;
        const ShaderDesc::TagMap::const_iterator found = tags.find(tagId);
        if (found != tags.end() && found->second == valueId)
            return static_cast<int32_t>(i);
    }
    return -1;
}

const ShaderDesc::Pass* Shader::GetShadowCasterPassForSubShader(int32_t subShaderIndex, int32_t& passIndex) const
{
    passIndex = 0;
    if (m_RuntimeShader == nullptr || subShaderIndex < 0 ||
        static_cast<size_t>(subShaderIndex) >= m_RuntimeShader->subShaders.size())
        return nullptr;
    const ShaderDesc::SubShader& subShader = *m_RuntimeShader->subShaders[subShaderIndex];
    if (!subShader.castsShadows)
        return nullptr;
    if (subShader.shadowCasterPass >= 0 && static_cast<size_t>(subShader.shadowCasterPass) < subShader.passes.size()) {
        passIndex = subShader.shadowCasterPass;
        return subShader.passes[static_cast<size_t>(subShader.shadowCasterPass)];
    }
    passIndex = m_ShadowCasterPassIndex;
    return m_ShadowCasterPass;
}

const ShaderDesc::Pass* Shader::FindShadowCasterPass(const ShaderDesc::RuntimeShader* shader, int32_t& passIndex)
{
    passIndex = 0;
    if (shader == nullptr)
        return nullptr;
    // Tag values are looked up ignoring letter case: any spelling has the one id.
    for (const ShaderDesc::SubShader* subShader : shader->subShaders) {
        for (size_t i = 0; i < subShader->passes.size(); ++i) {
            const ShaderDesc::TagMap& tags = subShader->passes[i]->tags;
            const ShaderDesc::TagMap::const_iterator found = tags.find(ShaderDesc::kTagLightMode);
            if (found != tags.end() && found->second == ShaderDesc::kTagShadowCaster) {
                passIndex = static_cast<int32_t>(i);
                return subShader->passes[i];
            }
        }
    }
    return nullptr;
}

bool Shader::RemoveUnsupportedSubShaders()
{
    if (!IsSupported())
        return true;
    m_RuntimeShader->RemoveUnsupportedSubShaders();
    if (m_RuntimeShader->subShaders.empty())
        return false;
    // The active subshader and the render paths are chosen again among those left.
    m_RuntimeShader->PostLoad();
    if (m_ShadowCasterPass != nullptr)
        m_ShadowCasterPass = FindShadowCasterPass(m_RuntimeShader, m_ShadowCasterPassIndex);
    return true;
}

void Shader::UseDefaultRuntimeShader()
{
    if (!IsSupported())
        return;
    ForgetRuntimeShader();
    m_RuntimeShader = ShaderDesc::GetDefaultRuntimeShader();
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

void Shader::UseNoRuntimeShaderIf(const ShaderDesc::RuntimeShader* shared)
{
    if (m_RuntimeShader != shared)
        return;
    m_RuntimeShader = nullptr;
    m_ShadowCasterPass = nullptr;
    m_ShadowCasterPassIndex = 0;
}

bool Shader::GetSubProgramBlobEntry(uint32_t index, const uint8_t*& entry, uint32_t& size) const
{
    return ShaderDesc::GetSubProgramBlobEntry(m_SubProgramBlob.data(), m_SubProgramBlob.size(), index, entry, size);
}

template <class TransferFunction> void Shader::ReadSubProgramBlob(TransferFunction& transfer)
{
    uint32_t decompressedSize = 0;
    dynamic_array<uint8_t> compressed(kMemLabelTempAlloc);
    transfer.Transfer(decompressedSize, "decompressedSize");
    transfer.Transfer(compressed, "m_SubProgramBlob");
    transfer.Align();
    dynamic_array<uint8_t>(kMemLabelDynamicArray).swap(m_SubProgramBlob);
    if (compressed.empty() || decompressedSize == 0)
        return;
    if (decompressedSize > kMaxBlobExpansion * compressed.size() || compressed.size() > kMaxCompressionBufferSize) {
        WarningStringObject(FormatString("Shader '%s': the stored size of its compiled programs (%u bytes) does not "
                                         "fit their data; the programs of its text are used",
                                         m_Name.c_str(), decompressedSize)
                                .c_str(),
                            GetInstanceID());
        return;
    }
    m_SubProgramBlob.resize_uninitialized(decompressedSize);
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4HC, kMemLabelTempAlloc);
    uint32_t consumed = static_cast<uint32_t>(compressed.size());
    uint32_t produced = decompressedSize;
    const bool decompressed =
        decompressor != nullptr &&
        decompressor->Decompress(compressed.data(), consumed, m_SubProgramBlob.data(), produced) &&
        produced == decompressedSize;
    delete decompressor;
    if (!decompressed) {
        WarningStringObject(FormatString("Shader '%s': its compiled programs do not decompress to the stored %u "
                                         "bytes; the programs of its text are used",
                                         m_Name.c_str(), decompressedSize)
                                .c_str(),
                            GetInstanceID());
        dynamic_array<uint8_t>(kMemLabelDynamicArray).swap(m_SubProgramBlob);
    }
}

template <class TransferFunction> void Shader::TransferFields(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    TextAsset::TransferFields(transfer);
    if constexpr (TransferFunction::IsReading()) {
        ReadSubProgramBlob(transfer);
    } else if constexpr (!TransferFunction::IsRemapping()) {
        // The blob is not kept after loading: a shader writes none, unless AddShaderWithBlob
        // hands it one to store.
        dynamic_array<uint8_t> none(kMemLabelTempAlloc);
        uint32_t decompressedSize = m_BlobToStore != nullptr ? m_BlobToStore->decompressedSize : 0;
        dynamic_array<uint8_t>& compressed =
            m_BlobToStore != nullptr ? const_cast<dynamic_array<uint8_t>&>(*m_BlobToStore->compressed) : none;
        transfer.Transfer(decompressedSize, "decompressedSize");
        transfer.Transfer(compressed, "m_SubProgramBlob");
        transfer.Align();
    }
    transfer.Transfer(m_Dependencies, "m_Dependencies");
    if constexpr (!TransferFunction::IsRemapping()) {
        bool baked = TransferFunction::IsWriting() ? true : m_ShaderIsBaked;
        transfer.Transfer(baked, "m_ShaderIsBaked");
        transfer.Align();
        if constexpr (TransferFunction::IsReading())
            m_ShaderIsBaked = baked;
    }
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(Shader)

dynamic_array<uint8_t> CompressSubProgramBlob(const dynamic_array<uint8_t>& blob)
{
    dynamic_array<uint8_t> compressed(kMemLabelTempAlloc);
    ICompressor* compressor = blob.empty() ? nullptr : CreateCompressor(kCompressionLz4, kMemLabelTempAlloc);
    if (compressor == nullptr)
        return compressed;
    const int bound = compressor->GetMaxCompressedSize(static_cast<uint32_t>(blob.size()));
    uint32_t size = static_cast<uint32_t>(bound > 0 ? bound : 0);
    compressed.resize_uninitialized(size);
    const bool ok =
        bound > 0 && compressor->Compress(blob.data(), static_cast<uint32_t>(blob.size()), compressed.data(), size);
    delete compressor;
    compressed.resize_uninitialized(ok ? size : 0);
    return compressed;
}

bool AddShaderWithBlob(SerializedFileWriter& writer, int64_t localID, Shader& shader,
                       const dynamic_array<uint8_t>& blob)
{
    const dynamic_array<uint8_t> compressed = CompressSubProgramBlob(blob);
    if (!blob.empty() && compressed.empty())
        return false;
    return AddShaderWithCompressedBlob(writer, localID, shader, compressed, static_cast<uint32_t>(blob.size()));
}

bool AddShaderWithCompressedBlob(SerializedFileWriter& writer, int64_t localID, Shader& shader,
                                 const dynamic_array<uint8_t>& compressed, uint32_t decompressedSize)
{
    const Shader::StoredBlob stored{decompressedSize, &compressed};
    shader.m_BlobToStore = &stored;
    const bool added = writer.AddObject(localID, shader);
    shader.m_BlobToStore = nullptr;
    return added;
}

Shader* GetDefaultErrorShader()
{
    if (s_ErrorShader == nullptr) {
        s_ErrorShader = LoadBuiltinShader("Internal-ErrorShader.shader");
        // The first load's model is the shared default until shut-down: an error shader
        // unloaded by an unused-asset collection leaves it (other shaders may draw with it),
        // and one loaded again keeps its own model, freed with it.
        if (s_ErrorShader != nullptr && ShaderDesc::GetDefaultRuntimeShader() == nullptr)
            ShaderDesc::SetDefaultRuntimeShader(s_ErrorShader->GetRuntimeShader());
    }
    return s_ErrorShader;
}

Shader* GetErrorShaderIfLoaded()
{
    return s_ErrorShader;
}

Shader* GetClearShader()
{
    if (s_ClearShader == nullptr)
        s_ClearShader = LoadBuiltinShader("Internal-Clear.shader");
    return s_ClearShader;
}

void CleanupShaders()
{
    ShaderDesc::RuntimeShader* shared = ShaderDesc::GetDefaultRuntimeShader();
    if (shared != nullptr) {
        // Shaders on the shared model must not destroy it again when they go.
        dynamic_array<Object*> shaders(kMemLabelTempAlloc);
        Object::FindObjectsOfType(Shader::kClassID, shaders, false);
        for (Object* object : shaders)
            static_cast<Shader*>(object)->UseNoRuntimeShaderIf(shared);
        ShaderDesc::SetDefaultRuntimeShader(nullptr);
        VorlaDelete(shared, kMemLabelShader);
    }
    ResetShaderGlobals();
}

int32_t GetGlobalMaximumShaderLOD()
{
    return g_GlobalMaximumShaderLOD;
}

void ProcessPendingShaderFixups()
{
    if (!ShaderDesc::HasPendingShaderFixups())
        return;
    dynamic_array<int32_t> errorShaderIds(kMemLabelShader);
    dynamic_array<int32_t> recheckIds(kMemLabelShader);
    ShaderDesc::TakePendingShaderFixups(errorShaderIds, recheckIds);
    for (int32_t id : recheckIds) {
        Shader* shader = ResolveShader(id);
        if (shader != nullptr && !shader->RemoveUnsupportedSubShaders())
            errorShaderIds.push_back(id);
    }
    for (int32_t id : errorShaderIds) {
        if (Shader* shader = ResolveShader(id))
            shader->UseDefaultRuntimeShader();
    }
    ReplaceCachedShaderInMaterials(nullptr);
}
