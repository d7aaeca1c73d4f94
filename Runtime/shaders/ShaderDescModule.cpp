#include "Runtime/shaders/ShaderDescModule.h"

#include <cstring>

#include "Runtime/GfxDevice/ShaderKeywords.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/shaders/ShaderTags.h"

int32_t g_GlobalMaximumShaderLOD = 0;

namespace {
ShaderDesc::ParserStack* s_ParserStack = nullptr;
bool s_MaximumLODSet = false;

// Created by its start-up callback (mode 1).
StaticObject<EngineString>& CurrentShaderNameHolder()
{
    static StaticObject<EngineString> s_Holder(kMemLabelShader, "Shaders", "CurrentShaderName",
                                               StaticObjectHolder::kCreateAtStartup, 0);
    return s_Holder;
}

[[maybe_unused]] StaticObject<EngineString>& s_NameHolder = CurrentShaderNameHolder();

[[maybe_unused]] const int s_Registered = RegisterStartupCallbacks(
    0, [](void*) { ShaderDesc::InitializeModule(); }, [](void*) { ShaderDesc::CleanupModule(); }, 0, nullptr);
} // namespace

namespace ShaderDesc {
ParserStack::ParserStack() : m_Data(nullptr), m_Size(0), m_Capacity(0) {}

ParserStack::~ParserStack()
{
    Clear();
}

void ParserStack::Push(void* value)
{
    if (m_Size == m_Capacity) {
        const size_t capacity = m_Capacity == 0 ? 16 : m_Capacity * 2;
        m_Data = static_cast<void**>(
            VORLA_REALLOC_ALIGNED(kMemLabelShader, m_Data, capacity * sizeof(void*), alignof(void*)));
        m_Capacity = capacity;
    }
    m_Data[m_Size++] = value;
}

void* ParserStack::Pop()
{
    return m_Size == 0 ? nullptr : m_Data[--m_Size];
}

void ParserStack::Clear()
{
    if (m_Data != nullptr)
        VORLA_FREE(kMemLabelShader, m_Data);
    m_Data = nullptr;
    m_Size = m_Capacity = 0;
}

ParserStack* GetParserStack()
{
    return s_ParserStack;
}

void InitializeModule()
{
    InitShaderKeywords();
    InitShaderTags();
    if (s_ParserStack == nullptr)
        s_ParserStack = VorlaNew<ParserStack>(kMemLabelShader);
}

void CleanupModule()
{
    if (s_ParserStack != nullptr) {
        VorlaDelete(s_ParserStack, kMemLabelShader);
        s_ParserStack = nullptr;
    }
    CleanupShaderKeywords();
    CleanupShaderTags();
}
} // namespace ShaderDesc

EngineString& GetCurrentShaderName()
{
    StaticObject<EngineString>& holder = CurrentShaderNameHolder();
    if (holder.Get() == nullptr)
        holder.Create();
    return *holder.Get();
}

void InitGlobalMaximumShaderLODOnce()
{
    if (s_MaximumLODSet)
        return;
    s_MaximumLODSet = true;
    g_GlobalMaximumShaderLOD = 2147483647;
}

void ResetShaderGlobals()
{
    s_MaximumLODSet = false;
    if (EngineString* name = CurrentShaderNameHolder().Get())
        name->clear();
}
