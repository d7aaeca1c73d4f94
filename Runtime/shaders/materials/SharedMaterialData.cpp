#include "Runtime/shaders/materials/SharedMaterialData.h"

#include <algorithm>

#include "Runtime/GfxDevice/ShaderPassState.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/shaders/assets/Shader.h"
#include "Runtime/shaders/assets/ShaderLifetime.h"
#include "Runtime/shaders/runtime/ShaderPass.h"

namespace {
bool NameLess(const std::pair<int32_t, int32_t>& entry, int32_t nameId)
{
    return entry.first < nameId;
}
} // namespace

SharedMaterialData::SharedMaterialData() = default;

SharedMaterialData::SharedMaterialData(const SharedMaterialData& other)
    : ThreadSharedObject(), properties(kMemLabelMaterial, other.properties), keywords(other.keywords),
      shadowCasterKey(other.shadowCasterKey), stateHash(other.stateHash),
      flags(static_cast<uint8_t>(other.flags & (kSharedMaterialBuilt | kSharedMaterialDirty))), owner(other.owner),
      tags(other.tags), m_Shader(other.m_Shader), m_ShaderLifetime(other.m_ShaderLifetime)
{
    if (m_ShaderLifetime != nullptr)
        m_ShaderLifetime->AddRef();
}

SharedMaterialData::~SharedMaterialData()
{
    if (m_ShaderLifetime != nullptr)
        m_ShaderLifetime->Release();
}

void* SharedMaterialData::operator new(size_t size)
{
    return LabelledMalloc(size, kMemLabelMaterial, 16, "", __LINE__);
}

void SharedMaterialData::operator delete(void* ptr) noexcept
{
    LabelledFreeNoExcept(ptr, kMemLabelMaterial);
}

Shader* SharedMaterialData::GetLiveShader() const
{
    return m_ShaderLifetime != nullptr ? m_ShaderLifetime->Get() : nullptr;
}

void SharedMaterialData::SetShader(Shader* value)
{
    if (value == m_Shader && value == GetLiveShader())
        return;
    ShaderLifetime* next = value != nullptr ? value->AcquireLifetime() : nullptr;
    if (m_ShaderLifetime != nullptr)
        m_ShaderLifetime->Release();
    m_ShaderLifetime = next;
    m_Shader = value;
}

int32_t SharedMaterialData::GetTag(int32_t nameId) const
{
    auto it = std::lower_bound(tags.begin(), tags.end(), nameId, NameLess);
    return it != tags.end() && it->first == nameId ? it->second : -1;
}

void SharedMaterialData::SetTag(int32_t nameId, int32_t valueId)
{
    auto it = std::lower_bound(tags.begin(), tags.end(), nameId, NameLess);
    if (it != tags.end() && it->first == nameId)
        it->second = valueId;
    else
        tags.insert(it, std::make_pair(nameId, valueId));
}

void SharedMaterialData::RemoveTag(int32_t nameId)
{
    auto it = std::lower_bound(tags.begin(), tags.end(), nameId, NameLess);
    if (it != tags.end() && it->first == nameId)
        tags.erase(it);
}

PassKeywordScope::PassKeywordScope(ShaderPassState& state, const ShaderKeywordSet& added)
    : m_State(state), m_Saved(state.keywords)
{
    m_State.keywords |= added;
}

PassKeywordScope::~PassKeywordScope()
{
    m_State.keywords = m_Saved;
}

const ChannelAssigns* ApplySharedMaterialPass(const SharedMaterialData& data, ShaderPassState& passState,
                                              const Shader* shader, ShaderDesc::Pass& pass, int passIndex, bool,
                                              void* preparedGrabs, ShaderDesc::SubProgram** outSubPrograms)
{
    ShaderDesc::SubProgram* chosen[ShaderDesc::kPassStageCount] = {};
    const ChannelAssigns* result;
    {
        PassKeywordScope scope(passState, data.keywords);
        result = pass.ApplyPass(data.stateHash, &data.properties, passState, shader, passIndex, preparedGrabs, chosen);
    }
    if (outSubPrograms != nullptr)
        std::copy(chosen, chosen + ShaderDesc::kPassStageCount, outSubPrograms);
    return result;
}
