#include "Runtime/GfxDevice/FastPropertyName.h"

#include <cstring>
#include <mutex>

#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/NameIdMap.h"
#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
const char kNoName[] = "<noninit>";
const int kMaxPendingNames = 500;
const int32_t kKindVector = 0x40000000;
const int32_t kKindMatrix = static_cast<int32_t>(0x80000000u);
const int32_t kKindTexEnv = static_cast<int32_t>(0xC0000000u);

// Every name ever resolved (keys are copies owned by the registry, label Shader) and the
// ordinary names by id.
struct FastPropertyNameRegistry
{
    NameIdMap<CStringLess> m_Names;
    dynamic_array<const char*> m_OrdinaryNames{kMemLabelDynamicArray};
};

struct PendingPropertyName
{
    FastPropertyName* m_Target;
    const char* m_Name;
};

// Names are resolved from static initialisers, the main thread and the preload thread. The
// lock and the queue are constant-initialised so static initialisers of any unit may use them.
std::mutex s_Lock;
FastPropertyNameRegistry* s_Registry = nullptr;
constinit PendingPropertyName s_Pending[kMaxPendingNames] = {};
constinit int s_PendingCount = 0;

int32_t ResolveLocked(FastPropertyNameRegistry& registry, const char* name)
{
    const int32_t known = registry.m_Names.Find(name);
    if (known != -1)
        return known;

    // The per-object matrices are not consulted: their names are ordinary names.
    int32_t id;
    int32_t builtin = -1;
    if (FindBuiltinVectorParam(name, &builtin)) {
        id = kKindVector | builtin;
    } else if (FindBuiltinMatrixParam(name, &builtin)) {
        id = kKindMatrix | builtin;
    } else if (FindBuiltinTexEnvParam(name, &builtin)) {
        id = kKindTexEnv | builtin;
    } else {
        id = static_cast<int32_t>(registry.m_OrdinaryNames.size());
        registry.m_OrdinaryNames.push_back(registry.m_Names.Insert(name, id));
        return id;
    }
    registry.m_Names.Insert(name, id);
    return id;
}

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(
    0, [](void*) { InitializeFastPropertyNames(); }, [](void*) { CleanupFastPropertyNames(); }, 0, nullptr);
} // namespace

void FastPropertyName::Init(const char* name)
{
    if (name == nullptr) {
        ErrorString("FastPropertyName::Init: null name");
        m_Index = -1;
        return;
    }
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Registry != nullptr) {
        m_Index = ResolveLocked(*s_Registry, name);
        return;
    }
    if (s_PendingCount >= kMaxPendingNames) {
        ErrorFormat("FastPropertyName::Init: too many names before start-up, \"%s\" stays unresolved", name);
        return;
    }
    s_Pending[s_PendingCount++] = PendingPropertyName{this, name};
}

void FastPropertyName::InitTransient(const char* name)
{
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        if (s_Registry == nullptr) {
            ErrorFormat("FastPropertyName: \"%s\" read before the name registry exists", name ? name : "");
            return;
        }
    }
    Init(name);
}

const char* FastPropertyName::GetName() const
{
    if (m_Index == -1)
        return kNoName;
    uint32_t kind = static_cast<uint32_t>(m_Index) >> 30;
    int32_t index = m_Index & 0x3FFFFFFF;
    if (kind == 2)
        return GetBuiltinMatrixParamName(index);
    if (kind == 3)
        return GetBuiltinTexEnvName(index);
    if (kind == 1)
        return GetBuiltinVectorParamName(index);
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Registry == nullptr || static_cast<size_t>(index) >= s_Registry->m_OrdinaryNames.size())
        return kNoName;
    return s_Registry->m_OrdinaryNames[static_cast<size_t>(index)];
}

void InitializeFastPropertyNames()
{
    InitBuiltinShaderParamNames();
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Registry != nullptr)
        return;
    s_Registry = VorlaNew<FastPropertyNameRegistry>(kMemLabelShader);
    // The queue is kept, so a later re-creation hands out the same ids again.
    for (int i = 0; i < s_PendingCount; ++i)
        s_Pending[i].m_Target->m_Index = ResolveLocked(*s_Registry, s_Pending[i].m_Name);
}

void CleanupFastPropertyNames()
{
    {
        std::lock_guard<std::mutex> lock(s_Lock);
        if (s_Registry == nullptr)
            return;
        VorlaDelete(s_Registry, kMemLabelShader);
        s_Registry = nullptr;
    }
    CleanupBuiltinShaderParamNames();
}

uint32_t ComputePropertyNameCRC(const char* name)
{
    return CRC32Finish(CRC32Update(CRC32Begin(), name, std::strlen(name))) & 0x0FFFFFFFu;
}

int32_t FindPropertyIdByNameCRC(uint32_t crc)
{
    std::lock_guard<std::mutex> lock(s_Lock);
    if (s_Registry == nullptr)
        return -1;
    int32_t result = -1;
    for (const auto& entry : s_Registry->m_Names) {
        if (ComputePropertyNameCRC(entry.first) == crc)
            result = entry.second;
    }
    return result;
}
