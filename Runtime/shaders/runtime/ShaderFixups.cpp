#include "Runtime/shaders/runtime/ShaderFixups.h"

#include <atomic>
#include <mutex>

#include "Runtime/objects/BaseObject.h"

namespace ShaderDesc {
namespace {
std::atomic<RuntimeShader*> s_DefaultRuntimeShader{nullptr};

struct PendingLists
{
    std::mutex mutex; // guards both lists
    dynamic_array<int32_t> errorShader{kMemLabelShader};
    dynamic_array<int32_t> recheck{kMemLabelShader};
};

PendingLists& Pending()
{
    static PendingLists lists;
    return lists;
}

int32_t InstanceID(const Object* shader)
{
    return shader != nullptr ? shader->GetInstanceID() : 0;
}
} // namespace

RuntimeShader* GetDefaultRuntimeShader()
{
    return s_DefaultRuntimeShader.load(std::memory_order_acquire);
}

void SetDefaultRuntimeShader(RuntimeShader* shader)
{
    s_DefaultRuntimeShader.store(shader, std::memory_order_release);
}

void ScheduleShaderForErrorShader(const Object* shader)
{
    PendingLists& lists = Pending();
    std::lock_guard<std::mutex> guard(lists.mutex);
    lists.errorShader.push_back(InstanceID(shader));
}

void ScheduleShaderForSubShaderRecheck(const Object* shader)
{
    PendingLists& lists = Pending();
    std::lock_guard<std::mutex> guard(lists.mutex);
    lists.recheck.push_back(InstanceID(shader));
}

void TakePendingShaderFixups(dynamic_array<int32_t>& errorShaderIds, dynamic_array<int32_t>& recheckIds)
{
    errorShaderIds.clear();
    recheckIds.clear();
    PendingLists& lists = Pending();
    std::lock_guard<std::mutex> guard(lists.mutex);
    errorShaderIds.swap(lists.errorShader);
    recheckIds.swap(lists.recheck);
}

bool HasPendingShaderFixups()
{
    PendingLists& lists = Pending();
    std::lock_guard<std::mutex> guard(lists.mutex);
    return !lists.errorShader.empty() || !lists.recheck.empty();
}

void ClearPendingShaderFixups()
{
    PendingLists& lists = Pending();
    std::lock_guard<std::mutex> guard(lists.mutex);
    dynamic_array<int32_t>(kMemLabelShader).swap(lists.errorShader);
    dynamic_array<int32_t>(kMemLabelShader).swap(lists.recheck);
}
} // namespace ShaderDesc
