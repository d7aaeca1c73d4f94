#include "Runtime/player/resources/ResourceManager.h"

#include <algorithm>

#include "Runtime/foundation/utility/StringUtility.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/managers/ManagerContext.h"

VORLA_IMPLEMENT_OBJECT_CLASS(ResourceManager)
VORLA_REGISTER_ENGINE_CLASS(ResourceManager, nullptr, nullptr, nullptr);

namespace {

EngineString LowerCase(const char* text)
{
    EngineString lower(text != nullptr ? text : "");
    for (size_t i = 0; i < lower.size(); ++i)
        lower[i] = ToLowerAscii(lower[i]);
    return lower;
}

} // namespace

ResourceManager::ResourceManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Container(label), m_DependentAssets(label)
{
}

template <class TransferFunction> void ResourceManager::TransferFields(TransferFunction& transfer)
{
    transfer.Transfer(m_Container, "m_Container");
    transfer.Transfer(m_DependentAssets, "m_DependentAssets");
}

VORLA_IMPLEMENT_OBJECT_TRANSFER(ResourceManager)

void ResourceManager::AwakeAfterLoad(int mode)
{
    GlobalGameManager::AwakeAfterLoad(mode);
    Sort();
}

void ResourceManager::Sort()
{
    for (ResourceEntry& entry : m_Container)
        entry.path = LowerCase(entry.path.c_str());
    std::stable_sort(m_Container.begin(), m_Container.end(),
                     [](const ResourceEntry& a, const ResourceEntry& b) { return a.path < b.path; });
    std::stable_sort(m_DependentAssets.begin(), m_DependentAssets.end(),
                     [](const ResourceDependencies& a, const ResourceDependencies& b) {
                         return a.asset.GetInstanceID() < b.asset.GetInstanceID();
                     });
}

void ResourceManager::AddResource(const char* path, int32_t instanceID)
{
    m_Container.push_back(ResourceEntry{EngineString(path), PPtr<Object>(instanceID)});
    Sort();
}

void ResourceManager::AddDependencies(int32_t instanceID, const dynamic_array<int32_t>& dependencies)
{
    ResourceDependencies entry;
    entry.asset = PPtr<Object>(instanceID);
    for (int32_t id : dependencies)
        entry.dependencies.push_back(PPtr<Object>(id));
    m_DependentAssets.push_back(entry);
    Sort();
}

void ResourceManager::GetPathRange(const char* path, dynamic_array<const ResourceEntry*>& out) const
{
    const EngineString key = LowerCase(path);
    auto first =
        std::lower_bound(m_Container.begin(), m_Container.end(), key,
                         [](const ResourceEntry& entry, const EngineString& value) { return entry.path < value; });
    for (auto it = first; it != m_Container.end() && it->path == key; ++it)
        out.push_back(&*it);
}

const ResourceDependencies* ResourceManager::FindDependencies(int32_t instanceID) const
{
    auto found = std::lower_bound(
        m_DependentAssets.begin(), m_DependentAssets.end(), instanceID,
        [](const ResourceDependencies& entry, int32_t id) { return entry.asset.GetInstanceID() < id; });
    return found != m_DependentAssets.end() && found->asset.GetInstanceID() == instanceID ? &*found : nullptr;
}

void ResourceManager::PreloadDependencies(int32_t instanceID)
{
    // Every dependency reachable from the asset, each once, in the order first reached.
    dynamic_array<int32_t> reached(kMemLabelTempAlloc);
    dynamic_array<int32_t> pending(kMemLabelTempAlloc);
    pending.push_back(instanceID);
    while (!pending.empty()) {
        const int32_t id = pending.back();
        pending.pop_back();
        const ResourceDependencies* entry = FindDependencies(id);
        if (entry == nullptr)
            continue;
        for (const PPtr<Object>& dependency : entry->dependencies) {
            const int32_t dependencyID = dependency.GetInstanceID();
            if (dependencyID == 0 || dependencyID == instanceID ||
                std::find(reached.begin(), reached.end(), dependencyID) != reached.end())
                continue;
            reached.push_back(dependencyID);
            pending.push_back(dependencyID);
        }
    }
    for (int32_t id : reached)
        PPtrToObject(id);
}

ResourceManager* GetResourceManagerPtr()
{
    Object* manager = GetManagerFromContext(ManagerContext::kResourceManager);
    return manager != nullptr && manager->GetClassID() == ResourceManager::kClassID
               ? static_cast<ResourceManager*>(manager)
               : nullptr;
}
