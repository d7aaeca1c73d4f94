// Builds class records from their registrations, in two phases: first the tables (ancestors,
// field offsets, methods, the virtual-call table, the interface table, the static-field
// block) from the parent's and the interfaces' tables only, then the member types (fields,
// returns, parameters), which may name any class. A record is marked ready after both, and a
// failure in either leaves it to be built again.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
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
    std::vector<TarnicObject* (*)()> attributeMakers; // beside customAttributes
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
    uintptr_t nativeCode;
    // Added with MethodAttribute, after those of customAttributes.
    std::vector<TarnicClassGetter> addedAttributes;
    std::vector<TarnicObject* (*)()> addedMakers; // beside addedAttributes
};

struct Pending
{
    std::vector<PendingField> fields;
    std::vector<PendingMethod> methods;
    std::vector<TarnicClassGetter> interfaces;
    std::vector<TarnicClassGetter> customAttributes;
    std::vector<TarnicObject* (*)()> attributeMakers; // beside customAttributes
    void (*staticConstructor)() = nullptr;
    bool finalizer = false;
    const char* image = nullptr;
    uint32_t typeAttributes = 0;
    size_t staticsSize = 0;
    TarnicClassGetter enumUnderlying = nullptr;
    std::vector<TarnicEnumValue> enumValues;
    TarnicClassGetter declaringClass = nullptr;
};

Pending& PendingOf(void* pending)
{
    return *static_cast<Pending*>(pending);
}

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

// The makers beside an attribute list; null when every attribute has its default constructor.
TarnicObject* (*const* MakeAttributeMakers(const std::vector<TarnicObject* (*)()>& pending))()
{
    bool anyMaker = false;
    for (TarnicObject* (*make)() : pending)
        anyMaker = anyMaker || make != nullptr;
    if (!anyMaker)
        return nullptr;
    typedef TarnicObject* (*Maker)();
    Maker* makers = AllocRecords<Maker>(pending.size());
    std::copy(pending.begin(), pending.end(), makers);
    return makers;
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
    return "Game.dll";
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

// A slot of the virtual-call table or the interface table needs the tables of the parent
// and of the interfaces only; member types are resolved afterwards (ResolveMembers), so a
// class reached through the member types of its own parent (a base with a field of a
// derived type) is built from complete tables whatever the order classes are first used in.
thread_local int t_TablesOnly = 0;

struct TablesOnlyScope
{
    TablesOnlyScope() { ++t_TablesOnly; }
    ~TablesOnlyScope() { --t_TablesOnly; }
};

void BuildTables(TarnicClass* klass, Pending& pending)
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
    klass->m_DefaultConstruct = reg.m_DefaultConstruct;
    if (reg.m_Kind == kTarnicRegisterStruct) {
        klass->m_FlagsA |= kTarnicClassValueType;
        // Scanned until proven pointer-free (ResolveMembers).
        klass->m_RuntimeFlags |= kTarnicClassHasReferences;
    }

    TarnicClass* parent = reg.m_ParentGetter != nullptr ? reg.m_ParentGetter() : nullptr;
    klass->m_Parent = parent;

    TarnicClassBuilder builder(reg, &pending);
    if (reg.m_Setup != nullptr)
        reg.m_Setup(builder);

    klass->m_Image = tarnic_image_get(pending.image != nullptr ? pending.image : DefaultImage(reg.m_NameSpace));
    klass->m_TypeAttributes = pending.typeAttributes;
    klass->m_DeclaringClass = pending.declaringClass != nullptr ? pending.declaringClass() : nullptr;
    if (pending.finalizer || (parent != nullptr && (parent->m_RuntimeFlags & kTarnicClassHasFinalizer) != 0))
        klass->m_RuntimeFlags |= kTarnicClassHasFinalizer;
    if (pending.enumUnderlying != nullptr)
        klass->m_RuntimeFlags |= kTarnicClassEnum;

    // Ancestors: root first, the class itself last. An interface lists only itself.
    uint32_t ancestorCount = parent != nullptr ? parent->m_AncestorCount + 1u : 1u;
    if (ancestorCount > 255) {
        tarnic_log(0, "Class '%s' is nested deeper than 255 levels", reg.m_Name);
        ancestorCount = 255;
    }
    TarnicClass** ancestors = AllocRecords<TarnicClass*>(ancestorCount);
    if (parent != nullptr)
        std::memcpy(ancestors, parent->m_Ancestors, (ancestorCount - 1) * sizeof(TarnicClass*));
    ancestors[ancestorCount - 1] = klass;

    // Fields with their offsets; their types come later.
    TarnicField* fields = AllocRecords<TarnicField>(pending.fields.size());
    for (size_t i = 0; i < pending.fields.size(); ++i) {
        const PendingField& pf = pending.fields[i];
        TarnicField& field = fields[i];
        field.m_Name = pf.name;
        field.m_Parent = klass;
        field.m_Offset = static_cast<int32_t>(pf.offset);
        field.m_Attributes = pf.attributes;
    }
    void* statics = nullptr;
    if (pending.staticsSize != 0)
        statics = tarnic_gc_alloc_uncollectable(pending.staticsSize);

    // Methods, without their signature types.
    const TarnicMethodInfo** methodList = AllocRecords<const TarnicMethodInfo*>(pending.methods.size());
    std::vector<TarnicMethodInfo*> methods;
    for (size_t i = 0; i < pending.methods.size(); ++i) {
        const PendingMethod& pm = pending.methods[i];
        TarnicMethodInfo* method = AllocRecords<TarnicMethodInfo>(1);
        method->m_Code = pm.code;
        method->m_NativeCode = pm.nativeCode;
        method->m_Name = pm.name;
        method->m_DeclaringClass = klass;
        method->m_ParameterCount = pm.parameterCount;
        method->m_Flags = pm.flags;
        method->m_Slot = -1;
        method->m_Invoker = pm.invoker;
        if (reg.m_Kind == kTarnicRegisterInterface)
            method->m_Flags |= kTarnicMethodVirtual | kTarnicMethodAbstract;
        methodList[i] = method;
        methods.push_back(method);
    }

    // Virtual-call table: the parent's slots, overridden by name and parameter count, then
    // new virtual methods, then the slots of interfaces the parent does not have.
    std::vector<TarnicVirtualEntry> table;
    if (parent != nullptr)
        table.assign(parent->m_VirtualTable, parent->m_VirtualTable + parent->m_VirtualCount);
    if (reg.m_Kind != kTarnicRegisterInterface) {
        for (TarnicMethodInfo* method : methods) {
            if ((method->m_Flags & kTarnicMethodVirtual) == 0)
                continue;
            bool overrides = false;
            for (size_t slot = 0; slot < table.size(); ++slot) {
                const TarnicMethodInfo* old = table[slot].m_Method;
                if (old->m_ParameterCount == method->m_ParameterCount &&
                    std::strcmp(old->m_Name, method->m_Name) == 0) {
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
    }

    // The class's methods are published before the interface slots are filled: an
    // implementation may be one of them.
    klass->m_MethodCount = static_cast<uint16_t>(pending.methods.size());
    klass->m_Methods = methodList;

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
            // Without a registered implementation the interface's own record serves: its
            // invoker calls the C++ virtual, which the class overrides.
            if (impl != nullptr)
                table.push_back({impl->m_Code, impl});
            else
                table.push_back({declared->m_Code, declared});
        }
    }
    TarnicVirtualEntry* virtualTable = AllocRecords<TarnicVirtualEntry>(table.size());
    std::copy(table.begin(), table.end(), virtualTable);
    TarnicInterfaceOffset* interfaceTable = AllocRecords<TarnicInterfaceOffset>(offsets.size());
    std::copy(offsets.begin(), offsets.end(), interfaceTable);

    klass->m_Ancestors = ancestors;
    klass->m_AncestorCount = static_cast<uint8_t>(ancestorCount);
    klass->m_FieldCount = static_cast<uint16_t>(pending.fields.size());
    klass->m_Fields = fields;
    klass->m_StaticsSize = static_cast<uint32_t>(pending.staticsSize);
    klass->m_StaticFields = statics;
    klass->m_VirtualCount = static_cast<uint16_t>(table.size());
    klass->m_VirtualTable = virtualTable;
    klass->m_InterfaceCount = static_cast<uint16_t>(offsets.size());
    klass->m_InterfaceOffsets = interfaceTable;
    klass->m_StaticConstructor = pending.staticConstructor;
    if (pending.staticConstructor != nullptr)
        klass->m_FlagsB |= kTarnicClassHasStaticConstructor;
}

// Size of a field's value as stored in the instance.
uint32_t FieldValueSize(const TarnicType* type)
{
    if (type->m_Class != nullptr && (type->m_Class->m_FlagsA & kTarnicClassValueType) != 0)
        return type->m_Class->m_ValueSize;
    return static_cast<uint32_t>(sizeof(void*));
}

// A value type is pointer-free when its C++ type cannot hold a pointer (aligned to less than
// a pointer) or when every pointer-aligned word of it overlaps a declared field that holds
// no reference: a pointer member the registration does not name lies in a word of its own,
// so it keeps the struct scanned.
bool ProvenPointerFree(const TarnicClass* klass)
{
    constexpr uint32_t kWord = sizeof(void*);
    if (klass->m_ValueAlign < kWord)
        return true;
    std::vector<bool> covered((klass->m_ValueSize + kWord - 1) / kWord, false);
    for (uint16_t i = 0; i < klass->m_FieldCount; ++i) {
        const TarnicField& field = klass->m_Fields[i];
        if ((field.m_Attributes & kTarnicFieldStatic) != 0)
            continue;
        if (IsReferenceKind(field.m_Type))
            return false;
        int64_t begin = static_cast<int64_t>(field.m_Offset) - kTarnicObjectHeaderSize;
        int64_t end = begin + FieldValueSize(field.m_Type);
        for (int64_t word = begin / kWord; word >= 0 && word * kWord < end && word < int64_t(covered.size()); ++word)
            covered[static_cast<size_t>(word)] = true;
    }
    for (bool c : covered)
        if (!c)
            return false;
    return true;
}

void ResolveMembers(TarnicClass* klass, Pending& pending)
{
    klass->m_CustomAttributes = MakeAttributeList(pending.customAttributes);
    klass->m_AttributeMakers = MakeAttributeMakers(pending.attributeMakers);
    for (size_t i = 0; i < pending.fields.size(); ++i) {
        const PendingField& pf = pending.fields[i];
        TarnicField& field = klass->m_Fields[i];
        field.m_Type = pf.type();
        field.m_CustomAttributes = MakeAttributeList(pf.customAttributes);
        field.m_AttributeMakers = MakeAttributeMakers(pf.attributeMakers);
    }
    for (size_t i = 0; i < pending.methods.size(); ++i) {
        const PendingMethod& pm = pending.methods[i];
        TarnicMethodInfo* method = const_cast<TarnicMethodInfo*>(klass->m_Methods[i]);
        method->m_ReturnType = pm.returnType != nullptr ? pm.returnType() : tarnic_void_type();
        const TarnicType** parameters = AllocRecords<const TarnicType*>(pm.parameterCount + 1u);
        for (uint8_t p = 0; p < pm.parameterCount; ++p)
            parameters[p] =
                pm.parameterTypes != nullptr && pm.parameterTypes[p] != nullptr ? pm.parameterTypes[p]() : nullptr;
        method->m_ParameterTypes = parameters;
        std::vector<TarnicClassGetter> attributes;
        for (const TarnicClassGetter* a = pm.customAttributes; a != nullptr && *a != nullptr; ++a)
            attributes.push_back(*a);
        std::vector<TarnicObject* (*)()> makers(attributes.size(), nullptr);
        attributes.insert(attributes.end(), pm.addedAttributes.begin(), pm.addedAttributes.end());
        makers.insert(makers.end(), pm.addedMakers.begin(), pm.addedMakers.end());
        method->m_CustomAttributes = MakeAttributeList(attributes);
        method->m_AttributeMakers = MakeAttributeMakers(makers);
    }
    if (pending.enumUnderlying != nullptr) {
        klass->m_ElementClass = pending.enumUnderlying();
        klass->m_EnumValueCount = static_cast<uint16_t>(pending.enumValues.size());
        TarnicEnumValue* values = AllocRecords<TarnicEnumValue>(pending.enumValues.size());
        std::copy(pending.enumValues.begin(), pending.enumValues.end(), values);
        klass->m_EnumValues = values;
    }
    if ((klass->m_FlagsA & kTarnicClassValueType) != 0 && ProvenPointerFree(klass)) {
        klass->m_RuntimeFlags &= ~kTarnicClassHasReferences;
        // Array and nullable classes made while the members were resolved follow.
        if (klass->m_ArrayClass != nullptr)
            klass->m_ArrayClass->m_RuntimeFlags &= ~kTarnicClassHasReferences;
        if (klass->m_NullableClass != nullptr)
            klass->m_NullableClass->m_RuntimeFlags &= ~kTarnicClassHasReferences;
    }
}

} // namespace

// ---- builder ----------------------------------------------------------------------------

void TarnicClassBuilder::AddField(const char* name, size_t offset, TarnicTypeGetter type, uint16_t attributes)
{
    PendingOf(m_Pending).fields.push_back({name, offset, type, attributes, {}, {}});
}

void TarnicClassBuilder::AddMethod(const char* name, void* code, TarnicInvoker invoker, uint8_t parameterCount,
                                   uint8_t flags, TarnicTypeGetter returnType, const TarnicTypeGetter* parameterTypes,
                                   const TarnicClassGetter* attributes, uintptr_t nativeCode)
{
    PendingOf(m_Pending).methods.push_back(
        {name, code, invoker, parameterCount, flags, returnType, parameterTypes, attributes, nativeCode, {}, {}});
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

void TarnicClassBuilder::DeclaringClass(TarnicClassGetter outerClass)
{
    PendingOf(m_Pending).declaringClass = outerClass;
}

void TarnicClassBuilder::Image(const char* imageName)
{
    PendingOf(m_Pending).image = imageName;
}

void TarnicClassBuilder::Attribute(TarnicClassGetter attributeClass)
{
    Attribute(attributeClass, nullptr);
}

void TarnicClassBuilder::Attribute(TarnicClassGetter attributeClass, TarnicObject* (*make)())
{
    PendingOf(m_Pending).customAttributes.push_back(attributeClass);
    PendingOf(m_Pending).attributeMakers.push_back(make);
}

void TarnicClassBuilder::FieldAttribute(const char* fieldName, TarnicClassGetter attributeClass)
{
    FieldAttribute(fieldName, attributeClass, nullptr);
}

void TarnicClassBuilder::FieldAttribute(const char* fieldName, TarnicClassGetter attributeClass,
                                        TarnicObject* (*make)())
{
    for (PendingField& field : PendingOf(m_Pending).fields) {
        if (std::strcmp(field.name, fieldName) == 0) {
            field.customAttributes.push_back(attributeClass);
            field.attributeMakers.push_back(make);
        }
    }
}

void TarnicClassBuilder::MethodAttribute(const char* methodName, TarnicClassGetter attributeClass,
                                         TarnicObject* (*make)())
{
    for (PendingMethod& method : PendingOf(m_Pending).methods) {
        if (std::strcmp(method.name, methodName) == 0) {
            method.addedAttributes.push_back(attributeClass);
            method.addedMakers.push_back(make);
        }
    }
}

void TarnicClassBuilder::EnumUnderlying(TarnicClassGetter underlying)
{
    PendingOf(m_Pending).enumUnderlying = underlying;
}

void TarnicClassBuilder::EnumValue(const char* name, int64_t value)
{
    PendingOf(m_Pending).enumValues.push_back({name, value});
}

void TarnicClassBuilder::TypeAttributes(uint32_t attributes)
{
    PendingOf(m_Pending).typeAttributes = attributes;
}

// ---- registry -------------------------------------------------------------------------

namespace {
// Registrations link at static initialisation; the list only grows.
std::mutex& RegistryMutex()
{
    static std::mutex mutex;
    return mutex;
}
std::vector<TarnicClass*>& Registered()
{
    static std::vector<TarnicClass*>* list = new std::vector<TarnicClass*>();
    return *list;
}
} // namespace

TarnicClassRegistrar::TarnicClassRegistrar(TarnicClassRegistration& registration)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    if (registration.m_Linked)
        return;
    registration.m_Linked = true;
    Registered().push_back(&registration.m_Class);
}

size_t TarnicRegisteredClassCount()
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return Registered().size();
}

TarnicClass* TarnicRegisteredClassAt(size_t index)
{
    std::lock_guard<std::mutex> lock(RegistryMutex());
    return index < Registered().size() ? Registered()[index] : nullptr;
}

std::recursive_mutex& TarnicClassLock()
{
    static std::recursive_mutex* lock = new std::recursive_mutex();
    return *lock;
}

TarnicInitState& TarnicGetInitState(TarnicClass* klass)
{
    std::lock_guard<std::recursive_mutex> lock(TarnicClassLock());
    if (klass->m_InitState == nullptr)
        klass->m_InitState = new TarnicInitState();
    return *static_cast<TarnicInitState*>(klass->m_InitState);
}

namespace {

// Builds the tables of a class (its parent's and interfaces' first). A failure puts the
// record back as it was before, so a later use builds it again.
void EnsureTables(TarnicClass* klass, TarnicInitState& state)
{
    if (state.phase != TarnicInitState::kNothing)
        return; // built, or being built further up this thread's stack
    TarnicClass saved = *klass;
    Pending* pending = new Pending();
    state.phase = TarnicInitState::kBuildingTables;
    try {
        TablesOnlyScope tablesOnly;
        BuildTables(klass, *pending);
    } catch (...) {
        // Keep what other records already point at: the state and the derived classes.
        void* initState = klass->m_InitState;
        TarnicClass* arrayClass = klass->m_ArrayClass;
        TarnicClass* nullableClass = klass->m_NullableClass;
        *klass = saved;
        klass->m_InitState = initState;
        klass->m_ArrayClass = arrayClass;
        klass->m_NullableClass = nullableClass;
        state.phase = TarnicInitState::kNothing;
        delete pending;
        throw;
    }
    state.pending = pending;
    state.phase = TarnicInitState::kTablesReady;
}

} // namespace

void tarnic_class_init(TarnicClass* klass)
{
    if (klass == nullptr)
        return;
    std::lock_guard<std::recursive_mutex> lock(TarnicClassLock());
    if ((klass->m_FlagsA & kTarnicClassInitialized) != 0 || klass->m_Registration == nullptr)
        return;
    TarnicInitState& state = TarnicGetInitState(klass);
    EnsureTables(klass, state);
    // Reached while its own tables are built (an interface naming its implementer), while
    // its member types are resolved (a field of its own type), or by the tables of another
    // class: returned as it stands, its names and type record are set.
    if (t_TablesOnly > 0 || state.phase != TarnicInitState::kTablesReady)
        return;
    Pending* pending = static_cast<Pending*>(state.pending);
    state.phase = TarnicInitState::kBuildingMembers;
    try {
        ResolveMembers(klass, *pending);
    } catch (...) {
        state.phase = TarnicInitState::kTablesReady; // the types are resolved again next time
        throw;
    }
    state.pending = nullptr;
    delete pending;
    state.phase = TarnicInitState::kTablesReady;
    __atomic_or_fetch(&klass->m_FlagsA, kTarnicClassInitialized, __ATOMIC_RELEASE);
}
