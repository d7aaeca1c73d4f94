#include "Platform/tarnic/reflection/TarnicGenericClass.h"

#include <mutex>
#include <unordered_map>
#include <vector>

#include "Platform/tarnic/TarnicRuntimeInternal.h"

namespace {

struct GenericInstance
{
    TarnicClass* definition;
    std::vector<TarnicClass*> arguments;
};

// A leaf lock: nothing else is locked or built while it is held. Records are never freed,
// so neither are these.
std::mutex& InstancesMutex()
{
    static std::mutex* mutex = new std::mutex();
    return *mutex;
}
std::unordered_map<const TarnicClass*, GenericInstance>& Instances()
{
    static auto* instances = new std::unordered_map<const TarnicClass*, GenericInstance>();
    return *instances;
}

const GenericInstance* FindInstance(const TarnicClass* klass)
{
    auto found = Instances().find(klass);
    return found != Instances().end() ? &found->second : nullptr;
}

} // namespace

TarnicClass* tarnic_generic_instance_init(TarnicClassRegistration& registration, TarnicClassGetter definition,
                                          const TarnicClassGetter* arguments)
{
    TarnicClass* klass = &registration.m_Class;
    bool known;
    {
        std::lock_guard<std::mutex> lock(InstancesMutex());
        known = FindInstance(klass) != nullptr;
    }
    if (!known) {
        // Noted before the record is built: a member whose type refers back to this
        // instance sees it as generic while it is under construction. The arguments are
        // resolved first, without the lock (they may make other instances).
        GenericInstance instance;
        instance.definition = definition != nullptr ? definition() : nullptr;
        for (const TarnicClassGetter* a = arguments; a != nullptr && *a != nullptr; ++a)
            instance.arguments.push_back((*a)());
        std::lock_guard<std::mutex> lock(InstancesMutex());
        Instances().emplace(klass, std::move(instance));
    }
    return registration.Record();
}

TarnicClass* tarnic_generic_class_get_definition(TarnicClass* klass)
{
    std::lock_guard<std::mutex> lock(InstancesMutex());
    const GenericInstance* instance = klass != nullptr ? FindInstance(klass) : nullptr;
    return instance != nullptr ? instance->definition : nullptr;
}

int tarnic_generic_class_get_argument_count(TarnicClass* klass)
{
    std::lock_guard<std::mutex> lock(InstancesMutex());
    const GenericInstance* instance = klass != nullptr ? FindInstance(klass) : nullptr;
    return instance != nullptr ? static_cast<int>(instance->arguments.size()) : 0;
}

TarnicClass* tarnic_generic_class_get_argument(TarnicClass* klass, int index)
{
    std::lock_guard<std::mutex> lock(InstancesMutex());
    const GenericInstance* instance = klass != nullptr ? FindInstance(klass) : nullptr;
    if (instance == nullptr || index < 0 || index >= static_cast<int>(instance->arguments.size()))
        return nullptr;
    return instance->arguments[index];
}

TarnicClass* tarnic_generic_class_find_instance(TarnicClass* definition, TarnicClass* const* arguments, int count)
{
    if (definition == nullptr || count < 0 || (count > 0 && arguments == nullptr))
        return nullptr;
    TarnicClass* match = nullptr;
    {
        std::lock_guard<std::mutex> lock(InstancesMutex());
        for (const auto& [klass, instance] : Instances()) {
            if (instance.definition != definition || static_cast<int>(instance.arguments.size()) != count)
                continue;
            bool same = true;
            for (int i = 0; i < count && same; ++i)
                same = instance.arguments[i] == arguments[i];
            if (same) {
                match = const_cast<TarnicClass*>(klass);
                break;
            }
        }
    }
    return match != nullptr ? TarnicClassReady(match) : nullptr;
}
