#include "Runtime/foundation/startup/StaticObjectHolder.h"

#include <cstring>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"

namespace {
void CopyName(char (&out)[StaticObjectHolder::kNameLength], const char* name)
{
    std::strncpy(out, name ? name : "", StaticObjectHolder::kNameLength);
    out[StaticObjectHolder::kNameLength - 1] = '\0';
}
} // namespace

StaticObjectHolder::StaticObjectHolder(MemoryLabel label, size_t size, size_t alignment, ConstructFunction construct,
                                       DestructFunction destruct)
    : m_Object(nullptr), m_Label(label), m_Alignment(16), m_Size(size),
      m_AllocAlignment(alignment > 16 ? alignment : 16), m_Construct(construct), m_Destruct(destruct)
{
    m_AreaName[0] = '\0';
    m_ObjectName[0] = '\0';
}

void StaticObjectHolder::Initialize(const char* areaName, const char* objectName, int createMode, int32_t order)
{
    Initialize(areaName, objectName, createMode, order, GetInitCleanupCallbackTable());
}

void StaticObjectHolder::Initialize(const char* areaName, const char* objectName, int createMode, int32_t order,
                                    InitCleanupCallbackTable& table)
{
    CopyName(m_AreaName, areaName);
    CopyName(m_ObjectName, objectName);
    if (createMode == kCreateNow)
        Create();
    table.Register(createMode == kCreateAtStartup ? &InitCallback : nullptr, &CleanupCallback, order, this);
}

void StaticObjectHolder::Create()
{
    if (m_Object != nullptr)
        return;
    void* memory = VORLA_MALLOC_ALIGNED(m_Label, m_Size, m_AllocAlignment);
    m_Construct(memory);
    m_Object = memory;
}

void StaticObjectHolder::Destroy()
{
    if (m_Object == nullptr)
        return;
    void* object = m_Object;
    m_Object = nullptr;
    m_Destruct(object);
    VORLA_FREE(m_Label, object);
}

void StaticObjectHolder::InitCallback(void* holder)
{
    static_cast<StaticObjectHolder*>(holder)->Create();
}

void StaticObjectHolder::CleanupCallback(void* holder)
{
    static_cast<StaticObjectHolder*>(holder)->Destroy();
}
