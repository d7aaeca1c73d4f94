#include "Runtime/shaders/runtime/ShaderProgram.h"

#include <algorithm>
#include <climits>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/ShaderDescModule.h"

namespace ShaderDesc {
namespace {
// Guards every pass's list of used property ids: GPU programs may be created on jobs.
std::mutex s_PassUsedIdsMutex;

bool IsPlainPropertyId(int32_t id)
{
    return id >= 0 && id <= 0x3FFFFFFF;
}

void InsertSortedUnique(dynamic_array<int32_t>& ids, int32_t id)
{
    int32_t* at = std::lower_bound(ids.begin(), ids.end(), id);
    if (at != ids.end() && *at == id)
        return;
    const size_t index = static_cast<size_t>(at - ids.begin());
    ids.push_back(id);
    std::rotate(ids.begin() + index, ids.end() - 1, ids.end());
}

// The plain property ids a parameter block reads.
void CollectUsedIds(const GpuProgramParameters& parameters, dynamic_array<int32_t>& ids)
{
    auto add = [&ids](int32_t id) {
        if (IsPlainPropertyId(id))
            InsertSortedUnique(ids, id);
    };
    for (const GpuValueParameter& value : parameters.GetValueParams())
        add(value.nameID);
    for (const GpuConstantBuffer& buffer : parameters.GetConstantBuffers()) {
        for (const GpuValueParameter& value : buffer.values)
            add(value.nameID);
    }
    for (const GpuTextureParameter& texture : parameters.GetTextureParams())
        add(texture.nameID);
    for (const GpuBufferParameter& buffer : parameters.GetBufferParams())
        add(buffer.nameID);
}

int32_t DeviceRenderer()
{
    return IsGfxDevicePresent() ? static_cast<int32_t>(GetGfxDevice().GetRenderer()) : kGfxRendererNull;
}

void DestroyVariant(SubProgram* subProgram)
{
    if (IsGfxDevicePresent())
        GetGfxDevice().DestroySubProgram(subProgram);
    else
        VorlaDelete(subProgram, kMemLabelShader);
}

bool HasShadowKeyword(const ShaderKeywordSet& set)
{
    return set.IsEnabled(kShaderKeywordShadowsDepth) || set.IsEnabled(kShaderKeywordShadowsScreen) ||
           set.IsEnabled(kShaderKeywordShadowsCube);
}
} // namespace

SubProgram::SubProgram(int32_t gpuProgramType, const ShaderKeywordSet& keywords, dynamic_array<int32_t>* passUsedIds)
    : m_Parameters(VorlaNew<GpuProgramParameters>(kMemLabelShader)), m_GpuProgram(nullptr), m_Keywords(keywords),
      m_GpuProgramType(gpuProgramType), m_Source(kMemLabelDynamicArray), m_Name(GetCurrentShaderName().c_str()),
      m_PassUsedIds(passUsedIds)
{
}

SubProgram::~SubProgram()
{
    if (GpuProgram* program = GetGpuProgram()) {
        if (IsGfxDevicePresent())
            GetGfxDevice().DestroyGpuProgram(program);
        else
            DeleteGpuProgram(program);
    }
    VorlaDelete(m_Parameters, kMemLabelShader);
}

void SubProgram::EnsureGpuProgram()
{
    if (GetGpuProgram() != nullptr || !IsGfxDevicePresent())
        return;
    std::lock_guard<std::mutex> guard(m_CreateMutex);
    if (GetGpuProgram() != nullptr)
        return;
    GfxDevice& device = GetGfxDevice();
    dynamic_array<uint8_t> source(m_Source);
    EngineString name(m_Name);
    GpuProgramCreateOutput output;
    output.shaderName = name.c_str();
    GpuProgram* program = device.CreateGpuProgram(m_GpuProgramType, source.data(), source.size(), &output);
    if (program != nullptr && program->IsSupported())
        device.SetGpuProgramName(program, name.c_str());
    if (program == nullptr || GetGpuProgram() != nullptr) {
        if (program != nullptr)
            device.DestroyGpuProgram(program);
        if (output.parameters != nullptr)
            VorlaDelete(output.parameters, kMemLabelShader);
        return;
    }
    // The block, channels and used ids are written before the program is published, so a
    // thread that sees the program also sees them.
    if (output.parameters != nullptr) {
        VorlaDelete(m_Parameters, kMemLabelShader);
        m_Parameters = output.parameters;
    }
    ChannelAssigns channels;
    for (int component = 0; component < GpuProgramChannelAssigns::kComponentCount; ++component) {
        const int channel = output.channels.GetChannel(component);
        if (channel >= 0)
            channels.Bind(channel, component);
    }
    m_Channels = channels;
    if (m_PassUsedIds != nullptr) {
        std::lock_guard<std::mutex> idsGuard(s_PassUsedIdsMutex);
        CollectUsedIds(*m_Parameters, *m_PassUsedIds);
    }
    m_GpuProgram.store(program, std::memory_order_release);
    dynamic_array<uint8_t>(kMemLabelDynamicArray).swap(m_Source);
    m_Name = EngineString();
}

void SubProgram::ReleaseGpuProgram(GfxDevice& device)
{
    GpuProgram* program = m_GpuProgram.exchange(nullptr, std::memory_order_acq_rel);
    if (program != nullptr)
        device.DestroyGpuProgram(program);
}

void DeleteSubProgramNow(GfxDevice& device, SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    subProgram->ReleaseGpuProgram(device);
    VorlaDelete(subProgram, kMemLabelShader);
}

int KeywordMatchScore(const ShaderKeywordSet& request, const ShaderKeywordSet& variant)
{
    int matched = 0, extra = 0;
    for (int i = 0; i < 4; ++i) {
        matched += __builtin_popcountll(variant.words[i] & request.words[i]);
        extra += __builtin_popcountll(variant.words[i] & ~request.words[i]);
    }
    return matched - 16 * extra;
}

Program::Program(int expectedVariants, int32_t stage)
    : m_SubPrograms(kMemLabelShader), m_SubProgramKeywords(kMemLabelShader), m_UnsupportedKeywords(kMemLabelShader),
      m_Stage(stage)
{
    if (expectedVariants > 0) {
        m_SubPrograms.Reserve(static_cast<size_t>(expectedVariants));
        m_SubProgramKeywords.Reserve(static_cast<size_t>(expectedVariants));
    }
}

Program::~Program()
{
    for (SubProgram* subProgram : m_SubPrograms)
        DestroyVariant(subProgram);
}

void Program::AddSubProgram(SubProgram* subProgram)
{
    if (subProgram == nullptr)
        return;
    m_Populated = true;
    GpuProgram* program = subProgram->GetGpuProgram();
    if (program == nullptr || program->IsSupported() || DeviceRenderer() == kGfxRendererNull) {
        ExclusiveLockScope lock(m_Lock);
        m_SubPrograms.push_back(subProgram);
        m_SubProgramKeywords.push_back(subProgram->GetKeywords());
        return;
    }
    MarkUnsupported(subProgram->GetKeywords());
    DestroyVariant(subProgram);
}

bool Program::IsUnsupportedLocked(const ShaderKeywordSet& set) const
{
    for (const ShaderKeywordSet& unsupported : m_UnsupportedKeywords) {
        if (unsupported == set)
            return true;
    }
    return false;
}

SubProgram* Program::FindBestSubProgram(const ShaderKeywordSet& request) const
{
    SharedLockScope lock(m_Lock);
    SubProgram* best = nullptr;
    int bestScore = INT_MIN;
    for (size_t i = 0; i < m_SubPrograms.size(); ++i) {
        const int score = KeywordMatchScore(request, m_SubProgramKeywords[i]);
        if (score > bestScore && !IsUnsupportedLocked(m_SubProgramKeywords[i])) {
            bestScore = score;
            best = m_SubPrograms[i];
        }
    }
    return best;
}

bool Program::EnsureVariantSupported(SubProgram* variant)
{
    variant->EnsureGpuProgram();
    GpuProgram* program = variant->GetGpuProgram();
    return (program != nullptr && program->IsSupported()) || DeviceRenderer() == kGfxRendererNull;
}

SubProgram* Program::GetSubProgram(const Object*, const Pass*, const ShaderKeywordSet& request,
                                   ShaderKeywordSet* feedback, int32_t& status)
{
    status = kSubProgramOk;
    const uint32_t hash = VariantCache::Hash(request);
    uint64_t generation;
    {
        SharedLockScope lock(m_Lock);
        if (m_SubPrograms.empty())
            return nullptr;
        SubProgram* cached = nullptr;
        if (m_VariantCache.Find(request, hash, cached))
            return cached;
        generation = m_RemovalGeneration;
    }
    m_ScoringCount.fetch_add(1, std::memory_order_relaxed);
    SubProgram* best = FindBestSubProgram(request);
    if (best != nullptr && !EnsureVariantSupported(best)) {
        MarkUnsupported(request);
        if (feedback != nullptr) {
            MarkUnsupported(best->GetKeywords());
            *feedback = best->GetKeywords();
        }
        status = kSubProgramUnsupported;
        return best;
    }
    ExclusiveLockScope lock(m_Lock);
    // Variants removed meanwhile may include the one chosen: cache nothing then.
    if (generation == m_RemovalGeneration)
        m_VariantCache.Insert(request, best);
    return best;
}

void Program::MarkUnsupported(const ShaderKeywordSet& set)
{
    ExclusiveLockScope lock(m_Lock);
    if (!IsUnsupportedLocked(set))
        m_UnsupportedKeywords.push_back(set);
}

bool Program::HasUnsupportedIn(const KeywordSetList& list) const
{
    SharedLockScope lock(m_Lock);
    for (const ShaderKeywordSet& keywords : m_SubProgramKeywords) {
        for (const ShaderKeywordSet& set : list) {
            if (keywords == set)
                return true;
        }
    }
    return false;
}

void Program::RemoveSubPrograms(const KeywordSetList& list)
{
    ExclusiveLockScope lock(m_Lock);
    m_VariantCache.Clear();
    ++m_RemovalGeneration;
    for (const ShaderKeywordSet& set : list) {
        for (size_t i = 0; i < m_SubPrograms.size();) {
            if (!(m_SubProgramKeywords[i] == set)) {
                ++i;
                continue;
            }
            DestroyVariant(m_SubPrograms[i]);
            m_SubPrograms[i] = m_SubPrograms[m_SubPrograms.size() - 1];
            m_SubProgramKeywords[i] = m_SubProgramKeywords[m_SubProgramKeywords.size() - 1];
            m_SubPrograms.pop_back();
            m_SubProgramKeywords.pop_back();
        }
    }
}

bool Program::IsValid() const
{
    SharedLockScope lock(m_Lock);
    return m_Populated && !m_SubPrograms.empty();
}

void Program::UpdateShadowKeywordFlag()
{
    SharedLockScope lock(m_Lock);
    bool uses = false;
    for (const ShaderKeywordSet& keywords : m_SubProgramKeywords)
        uses = uses || HasShadowKeyword(keywords);
    m_UsesShadowKeywords = uses;
}

void Program::AppendUnsupportedTo(KeywordSetList& list) const
{
    SharedLockScope lock(m_Lock);
    for (const ShaderKeywordSet& set : m_UnsupportedKeywords) {
        if (std::find(list.begin(), list.end(), set) == list.end())
            list.push_back(set);
    }
}

size_t Program::GetSubProgramCount() const
{
    SharedLockScope lock(m_Lock);
    return m_SubPrograms.size();
}

SubProgram* Program::GetSubProgramAt(size_t index) const
{
    SharedLockScope lock(m_Lock);
    return index < m_SubPrograms.size() ? m_SubPrograms[index] : nullptr;
}

SubProgram* Program::GetFirstSubProgram() const
{
    return GetSubProgramAt(0);
}

size_t Program::GetCacheEntryCount() const
{
    SharedLockScope lock(m_Lock);
    return m_VariantCache.GetEntryCount();
}
} // namespace ShaderDesc
