#include "Platform/tarnic/reflection/TarnicGenericClass.h"

#include <cstdlib>
#include <cstring>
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

namespace {

template <class T> T* NewRecords(size_t count)
{
    // Records live as long as the process, like those built from registrations.
    return static_cast<T*>(std::calloc(count == 0 ? 1 : count, sizeof(T)));
}

// A copy of the shared instance's record standing for the arguments.
TarnicClass* MakeSharedCopy(TarnicClass* shared, TarnicClass* const* arguments, int count)
{
    TarnicClass* objectClass = TarnicObject::StaticClass();
    TarnicClass* klass = NewRecords<TarnicClass>(1);
    *klass = *shared;
    klass->m_ByvalType.m_Class = klass;
    klass->m_TypeRecord = &klass->m_ByvalType;
    klass->m_ArrayClass = nullptr;
    klass->m_NullableClass = nullptr;
    klass->m_Ancestors = NewRecords<TarnicClass*>(shared->m_AncestorCount);
    std::memcpy(klass->m_Ancestors, shared->m_Ancestors, shared->m_AncestorCount * sizeof(TarnicClass*));
    klass->m_Ancestors[shared->m_AncestorCount - 1] = klass;
    // A parameter of the shared argument type stands for the argument: with one argument
    // that is the argument; with more, System.Object parameters stay (positions of type
    // parameters are not recorded).
    TarnicClass* substitute = count == 1 ? arguments[0] : nullptr;
    const TarnicMethodInfo** methods = NewRecords<const TarnicMethodInfo*>(shared->m_MethodCount);
    for (uint16_t i = 0; i < shared->m_MethodCount; ++i) {
        const TarnicMethodInfo* source = shared->m_Methods[i];
        TarnicMethodInfo* method = NewRecords<TarnicMethodInfo>(1);
        *method = *source;
        method->m_DeclaringClass = klass;
        const TarnicType** parameters = NewRecords<const TarnicType*>(source->m_ParameterCount + 1u);
        for (uint8_t p = 0; p < source->m_ParameterCount; ++p) {
            const TarnicType* type = source->m_ParameterTypes != nullptr ? source->m_ParameterTypes[p] : nullptr;
            if (substitute != nullptr && type != nullptr && type->m_Class == objectClass) {
                TarnicType* own = NewRecords<TarnicType>(1);
                *own = *substitute->m_TypeRecord;
                own->m_ByRef = type->m_ByRef;
                type = own;
            }
            parameters[p] = type;
        }
        method->m_ParameterTypes = parameters;
        methods[i] = method;
    }
    klass->m_Methods = methods;
    return klass;
}

} // namespace

TarnicClass* tarnic_generic_class_make_shared_instance(TarnicClass* definition, TarnicClass* const* arguments,
                                                       int count)
{
    if (definition == nullptr || count <= 0 || arguments == nullptr)
        return nullptr;
    for (int i = 0; i < count; ++i)
        if (arguments[i] == nullptr || (TarnicClassReady(arguments[i])->m_FlagsA & kTarnicClassValueType) != 0)
            return nullptr;
    if (TarnicClass* existing = tarnic_generic_class_find_instance(definition, arguments, count))
        return existing;
    std::vector<TarnicClass*> canonical(static_cast<size_t>(count), TarnicObject::StaticClass());
    TarnicClass* shared = tarnic_generic_class_find_instance(definition, canonical.data(), count);
    if (shared == nullptr)
        return nullptr;
    TarnicClass* klass = MakeSharedCopy(shared, arguments, count);
    std::lock_guard<std::mutex> lock(InstancesMutex());
    // Another thread may have made it meanwhile: the first one noted wins (the copy is kept,
    // unused, as records are never freed).
    for (const auto& [made, instance] : Instances()) {
        if (instance.definition != definition || static_cast<int>(instance.arguments.size()) != count)
            continue;
        bool same = true;
        for (int i = 0; i < count && same; ++i)
            same = instance.arguments[i] == arguments[i];
        if (same)
            return const_cast<TarnicClass*>(made);
    }
    GenericInstance instance;
    instance.definition = definition;
    instance.arguments.assign(arguments, arguments + count);
    Instances().emplace(klass, std::move(instance));
    return klass;
}
