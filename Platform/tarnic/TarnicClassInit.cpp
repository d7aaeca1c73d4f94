// Builds class records from their registrations: ancestors, fields, methods, the
// virtual-call table, the interface table and the static-field block.
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntimeInternal.h"

namespace {

struct PendingField
{
    const char* name;
    size_t offset;
    TarnicTypeGetter type;
    uint16_t attributes;
    std::vector<TarnicClassGetter> customAttributes;
};

struct PendingMethod
{
    const char* name;
    void* code;
    TarnicInvoker invoker;
    uint8_t parameterCount;
    uint8_t flags;
    TarnicTypeGetter returnType;
    const TarnicTypeGetter* parameterTypes;
    const TarnicClassGetter* customAttributes;
};

struct Pending
{
    std::vector<PendingField> fields;
    std::vector<PendingMethod> methods;
    std::vector<TarnicClassGetter> interfaces;
    std::vector<TarnicClassGetter> customAttributes;
    void (*staticConstructor)() = nullptr;
    bool finalizer = false;
    const char* image = nullptr;
    uint32_t typeAttributes = 0;
    size_t staticsSize = 0;
};

Pending& PendingOf(void* pending)
{
    return *static_cast<Pending*>(pending);
}

TarnicClassRegistration* g_FirstRegistration = nullptr;
TarnicClassRegistration* g_LastRegistration = nullptr;

template <class T> T* AllocRecords(size_t count)
{
    return static_cast<T*>(std::calloc(count == 0 ? 1 : count, sizeof(T)));
}

TarnicAttributeList MakeAttributeList(const std::vector<TarnicClassGetter>& getters)
{
    if (getters.empty())
        return nullptr;
    TarnicClass** list = AllocRecords<TarnicClass*>(getters.size() + 1);
    for (size_t i = 0; i < getters.size(); ++i)
        list[i] = getters[i]();
    return list;
}

bool IsReferenceKind(const TarnicType* type)
{
    switch (type->m_Kind) {
    case kTarnicTypeString:
    case kTarnicTypeClass:
    case kTarnicTypeObject:
    case kTarnicTypeSzArray:
    case kTarnicTypeVar:
    case kTarnicTypeMVar:
        return true;
    case kTarnicTypeGenericInst:
        return type->m_Class == nullptr || (type->m_Class->m_FlagsA & kTarnicClassValueType) == 0 ||
               (type->m_Class->m_RuntimeFlags & kTarnicClassHasReferences) != 0;
    case kTarnicTypeValueType:
        return type->m_Class == nullptr || (type->m_Class->m_RuntimeFlags & kTarnicClassHasReferences) != 0;
    default:
        return false;
    }
}

const char* DefaultImage(const char* nameSpace)
{
    if (std::strncmp(nameSpace, "System", 6) == 0 && (nameSpace[6] == '\0' || nameSpace[6] == '.'))
        return "mscorlib.dll";
    if (std::strncmp(nameSpace, "VorlaEngine", 11) == 0 && (nameSpace[11] == '\0' || nameSpace[11] == '.'))
        return "VorlaEngine.dll";
    return "Assembly-CSharp.dll";
}

// Finds the method implementing (name, parameter count) in the class or its bases.
const TarnicMethodInfo* FindImplementation(TarnicClass* klass, const char* name, uint8_t parameterCount)
{
    for (TarnicClass* c = klass; c != nullptr; c = c->m_Parent) {
        for (uint16_t i = 0; i < c->m_MethodCount; ++i) {
            const TarnicMethodInfo* m = c->m_Methods[i];
            if ((m->m_Flags & kTarnicMethodStatic) == 0 && m->m_ParameterCount == parameterCount &&
                std::strcmp(m->m_Name, name) == 0)
                return m;
        }
    }
    return nullptr;
}

void AddInterfaceWithBases(std::vector<TarnicClass*>& out, TarnicClass* interfaceClass)
{
    for (TarnicClass* existing : out)
        if (existing == interfaceClass)
            return;
    out.push_back(interfaceClass);
    for (uint16_t i = 0; i < interfaceClass->m_InterfaceCount; ++i)
        AddInterfaceWithBases(out, interfaceClass->m_InterfaceOffsets[i].m_Interface);
}

void BuildClass(TarnicClass* klass, TarnicInitState& state)
{
    TarnicClassRegistration& reg = *klass->m_Registration;
    klass->m_Name = reg.m_Name;
    klass->m_Namespace = reg.m_NameSpace;
    klass->m_ByvalType.m_Class = klass;
    klass->m_ByvalType.m_Kind = reg.m_TypeKind;
    klass->m_TypeRecord = &klass->m_ByvalType;
    klass->m_RuntimeFlags = reg.m_RuntimeFlags;
    klass->m_InstanceSize = reg.m_InstanceSize;
    klass->m_ValueSize = reg.m_ValueSize;
    klass->m_ValueAlign = reg.m_ValueAlign;
    klass->m_Construct = reg.m_Construct;
    if (reg.m_Kind == kTarnicRegisterStruct)
        klass->m_FlagsA |= kTarnicClassValueType;

    TarnicClass* parent = reg.m_ParentGetter != nullptr ? reg.m_ParentGetter() : nullptr;
    klass->m_Parent = parent;

    Pending pending;
    TarnicClassBuilder builder(reg, &pending);
    if (reg.m_Setup != nullptr)
        reg.m_Setup(builder);

    klass->m_Image = tarnic_image_get(pending.image != nullptr ? pending.image : DefaultImage(reg.m_NameSpace));
    klass->m_TypeAttributes = pending.typeAttributes;
    klass->m_CustomAttributes = MakeAttributeList(pending.customAttributes);
    if (pending.finalizer || (parent != nullptr && (parent->m_RuntimeFlags & kTarnicClassHasFinalizer) != 0))
        klass->m_RuntimeFlags |= kTarnicClassHasFinalizer;

    // Ancestors: root first, the class itself last. An interface lists only itself.
    uint32_t ancestorCount = parent != nullptr ? parent->m_AncestorCount + 1u : 1u;
    if (ancestorCount > 255) {
        tarnic_log(0, "Class '%s' is nested deeper than 255 levels", reg.m_Name);
        ancestorCount = 255;
    }
    klass->m_Ancestors = AllocRecords<TarnicClass*>(ancestorCount);
    if (parent != nullptr)
        std::memcpy(klass->m_Ancestors, parent->m_Ancestors, (ancestorCount - 1) * sizeof(TarnicClass*));
    klass->m_Ancestors[ancestorCount - 1] = klass;
    klass->m_AncestorCount = static_cast<uint8_t>(ancestorCount);

    // Fields, instance and static, in declaration order.
    klass->m_FieldCount = static_cast<uint16_t>(pending.fields.size());
    klass->m_Fields = AllocRecords<TarnicField>(pending.fields.size());
    bool valueHasReferences = false;
    for (size_t i = 0; i < pending.fields.size(); ++i) {
        const PendingField& pf = pending.fields[i];
        TarnicField& field = klass->m_Fields[i];
        field.m_Name = pf.name;
        field.m_Type = pf.type();
        field.m_Parent = klass;
        field.m_Offset = static_cast<int32_t>(pf.offset);
        field.m_Attributes = pf.attributes;
        field.m_CustomAttributes = MakeAttributeList(pf.customAttributes);
        if ((pf.attributes & kTarnicFieldStatic) == 0 && IsReferenceKind(field.m_Type))
            valueHasReferences = true;
    }
    if (reg.m_Kind == kTarnicRegisterStruct && (valueHasReferences || pending.fields.empty()))
        klass->m_RuntimeFlags |= kTarnicClassHasReferences;
    if (pending.staticsSize != 0) {
        klass->m_StaticsSize = static_cast<uint32_t>(pending.staticsSize);
        klass->m_StaticFields = tarnic_gc_alloc_uncollectable(pending.staticsSize);
    }

    // Methods.
    klass->m_MethodCount = static_cast<uint16_t>(pending.methods.size());
    klass->m_Methods = AllocRecords<const TarnicMethodInfo*>(pending.methods.size());
    std::vector<TarnicMethodInfo*> methods;
    for (size_t i = 0; i < pending.methods.size(); ++i) {
        const PendingMethod& pm = pending.methods[i];
        TarnicMethodInfo* method = AllocRecords<TarnicMethodInfo>(1);
        method->m_Code = pm.code;
        method->m_Name = pm.name;
        method->m_DeclaringClass = klass;
        method->m_ParameterCount = pm.parameterCount;
        method->m_Flags = pm.flags;
        method->m_Slot = -1;
        method->m_Invoker = pm.invoker;
        method->m_ReturnType = pm.returnType != nullptr ? pm.returnType() : tarnic_void_type();
        const TarnicType** parameters = AllocRecords<const TarnicType*>(pm.parameterCount + 1u);
        for (uint8_t p = 0; p < pm.parameterCount; ++p)
            parameters[p] =
                pm.parameterTypes != nullptr && pm.parameterTypes[p] != nullptr ? pm.parameterTypes[p]() : nullptr;
        method->m_ParameterTypes = parameters;
        std::vector<TarnicClassGetter> attributes;
        for (const TarnicClassGetter* a = pm.customAttributes; a != nullptr && *a != nullptr; ++a)
            attributes.push_back(*a);
        method->m_CustomAttributes = MakeAttributeList(attributes);
        klass->m_Methods[i] = method;
        methods.push_back(method);
    }

    // Virtual-call table: the parent's slots, overridden by name and parameter count, then
    // new virtual methods, then the slots of interfaces the parent does not have.
    std::vector<TarnicVirtualEntry> table;
    if (parent != nullptr)
        table.assign(parent->m_VirtualTable, parent->m_VirtualTable + parent->m_VirtualCount);
    for (TarnicMethodInfo* method : methods) {
        if ((method->m_Flags & kTarnicMethodVirtual) == 0)
            continue;
        bool overrides = false;
        for (size_t slot = 0; slot < table.size(); ++slot) {
            const TarnicMethodInfo* old = table[slot].m_Method;
            if (old->m_ParameterCount == method->m_ParameterCount && std::strcmp(old->m_Name, method->m_Name) == 0) {
                table[slot] = {method->m_Code, method};
                if (!overrides)
                    method->m_Slot = static_cast<int16_t>(slot);
                overrides = true;
            }
        }
        if (!overrides) {
            method->m_Slot = static_cast<int16_t>(table.size());
            table.push_back({method->m_Code, method});
        }
    }

    std::vector<TarnicClass*> interfaces;
    for (TarnicClassGetter getter : pending.interfaces)
        AddInterfaceWithBases(interfaces, getter());
    std::vector<TarnicInterfaceOffset> offsets;
    if (parent != nullptr)
        offsets.assign(parent->m_InterfaceOffsets, parent->m_InterfaceOffsets + parent->m_InterfaceCount);
    for (TarnicClass* interfaceClass : interfaces) {
        bool inherited = false;
        for (const TarnicInterfaceOffset& o : offsets)
            inherited = inherited || o.m_Interface == interfaceClass;
        if (inherited)
            continue;
        if (reg.m_Kind == kTarnicRegisterInterface) {
            // An interface lists the interfaces it extends; it has no slots of its own.
            offsets.push_back({interfaceClass, -1});
            continue;
        }
        offsets.push_back({interfaceClass, static_cast<int32_t>(table.size())});
        for (uint16_t i = 0; i < interfaceClass->m_MethodCount; ++i) {
            const TarnicMethodInfo* declared = interfaceClass->m_Methods[i];
            const TarnicMethodInfo* impl = FindImplementation(klass, declared->m_Name, declared->m_ParameterCount);
            if (impl != nullptr)
                table.push_back({impl->m_Code, impl});
            else
                table.push_back({nullptr, declared});
        }
    }
    if (reg.m_Kind == kTarnicRegisterInterface) {
        for (TarnicMethodInfo* method : methods)
            method->m_Flags |= kTarnicMethodVirtual | kTarnicMethodAbstract;
    }
    klass->m_VirtualCount = static_cast<uint16_t>(table.size());
    klass->m_VirtualTable = AllocRecords<TarnicVirtualEntry>(table.size());
    std::copy(table.begin(), table.end(), klass->m_VirtualTable);
    klass->m_InterfaceCount = static_cast<uint16_t>(offsets.size());
    klass->m_InterfaceOffsets = AllocRecords<TarnicInterfaceOffset>(offsets.size());
    std::copy(offsets.begin(), offsets.end(), klass->m_InterfaceOffsets);

    klass->m_StaticConstructor = pending.staticConstructor;
    if (pending.staticConstructor != nullptr)
        klass->m_FlagsB |= kTarnicClassHasStaticConstructor;
    (void)state;
}

} // namespace

// ---- builder ----------------------------------------------------------------------------

void TarnicClassBuilder::AddField(const char* name, size_t offset, TarnicTypeGetter type, uint16_t attributes)
{
    PendingOf(m_Pending).fields.push_back({name, offset, type, attributes, {}});
}

void TarnicClassBuilder::AddMethod(const char* name, void* code, TarnicInvoker invoker, uint8_t parameterCount,
                                   uint8_t flags, TarnicTypeGetter returnType, const TarnicTypeGetter* parameterTypes,
                                   const TarnicClassGetter* attributes)
{
    PendingOf(m_Pending).methods.push_back(
        {name, code, invoker, parameterCount, flags, returnType, parameterTypes, attributes});
}

void TarnicClassBuilder::MethodWithoutCode(const char* name, uint8_t parameterCount, uint8_t flags)
{
    AddMethod(name, nullptr, nullptr, parameterCount, flags, nullptr, nullptr, nullptr);
}

void TarnicClassBuilder::SetStatics(size_t size)
{
    PendingOf(m_Pending).staticsSize = size;
}

void TarnicClassBuilder::Interface(TarnicClassGetter interfaceClass)
{
    PendingOf(m_Pending).interfaces.push_back(interfaceClass);
}

void TarnicClassBuilder::StaticConstructor(void (*constructor)())
{
    PendingOf(m_Pending).staticConstructor = constructor;
}

void TarnicClassBuilder::Finalizer()
{
    PendingOf(m_Pending).finalizer = true;
}

void TarnicClassBuilder::Image(const char* imageName)
{
    PendingOf(m_Pending).image = imageName;
}

void TarnicClassBuilder::Attribute(TarnicClassGetter attributeClass)
{
    PendingOf(m_Pending).customAttributes.push_back(attributeClass);
}

void TarnicClassBuilder::FieldAttribute(const char* fieldName, TarnicClassGetter attributeClass)
{
    for (PendingField& field : PendingOf(m_Pending).fields)
        if (std::strcmp(field.name, fieldName) == 0)
            field.customAttributes.push_back(attributeClass);
}

void TarnicClassBuilder::TypeAttributes(uint32_t attributes)
{
    PendingOf(m_Pending).typeAttributes = attributes;
}

// ---- registry -------------------------------------------------------------------------

TarnicClassRegistrar::TarnicClassRegistrar(TarnicClassRegistration& registration)
{
    std::lock_guard<std::recursive_mutex> lock(TarnicRuntimeLock());
    if (registration.m_Linked)
        return;
    registration.m_Linked = true;
    if (g_LastRegistration != nullptr)
        g_LastRegistration->m_Next = &registration;
    else
        g_FirstRegistration = &registration;
    g_LastRegistration = &registration;
}

std::vector<TarnicClass*> TarnicRegisteredClasses()
{
    std::lock_guard<std::recursive_mutex> lock(TarnicRuntimeLock());
    std::vector<TarnicClass*> classes;
    for (TarnicClassRegistration* r = g_FirstRegistration; r != nullptr; r = r->m_Next)
        classes.push_back(&r->m_Class);
    return classes;
}

TarnicInitState& TarnicGetInitState(TarnicClass* klass)
{
    if (klass->m_InitState == nullptr)
        klass->m_InitState = new TarnicInitState();
    return *static_cast<TarnicInitState*>(klass->m_InitState);
}

void tarnic_class_init(TarnicClass* klass)
{
    if (klass == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(TarnicRuntimeLock());
    if ((klass->m_FlagsA & kTarnicClassInitialized) != 0)
        return;
    TarnicInitState& state = TarnicGetInitState(klass);
    // A class used while its own record is being built (a field of its own type) is
    // returned as it stands: its names and type record are already set.
    if (state.building || klass->m_Registration == nullptr)
        return;
    state.building = true;
    BuildClass(klass, state);
    state.building = false;
    __atomic_or_fetch(&klass->m_FlagsA, kTarnicClassInitialized, __ATOMIC_RELEASE);
}
