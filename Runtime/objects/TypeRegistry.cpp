#include "Runtime/objects/TypeRegistry.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"

namespace {

struct ClassRegistration
{
    ClassCallbackFunction registerType;
    ClassCallbackFunction initialize;
    ClassCallbackFunction postInitialize;
    ClassCallbackFunction cleanup;
};

struct ClassRange
{
    int32_t first;
    int32_t count;
};

// Byte-wise ordering of class names.
struct ClassNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

typedef std::map<int32_t, ClassTypeInfo*, std::less<int32_t>,
                 LabelledStlAllocator<std::pair<const int32_t, ClassTypeInfo*>, kMemLabelBaseObject>>
    ClassMap;
typedef std::map<const char*, int32_t, ClassNameLess,
                 LabelledStlAllocator<std::pair<const char* const, int32_t>, kMemLabelBaseObject>>
    ClassNameMap;
typedef dynamic_array<ClassRegistration> RegistrationTable;

const int32_t kUnregisteredFirst = INT32_MIN; // 0x80000000

// Written on the main thread during start-up only; read-only afterwards.
RegistrationTable* gRegistrationTable = nullptr;
ClassMap* gClassMap = nullptr;
ClassNameMap* gClassNameMap = nullptr;
ClassRange* gClassRanges = nullptr;
int32_t gClassIDBound = 0;

bool IsValidClassID(int32_t classID)
{
    return classID >= 0 && classID < kClassIDBound;
}

void CallEveryCallback(ClassCallbackFunction ClassRegistration::*member)
{
    if (gRegistrationTable == nullptr)
        return;
    // A callback may register further entries: index and re-read the table each time.
    for (size_t i = 0; i < gRegistrationTable->size(); ++i) {
        ClassCallbackFunction function = (*gRegistrationTable)[i].*member;
        if (function != nullptr)
            function();
    }
}

struct RangeNode
{
    int32_t classID;
    int32_t firstChild;
    int32_t nextSibling;
};

class RangeBuilder
{
public:
    RangeBuilder() : m_Nodes(kMemLabelTempAlloc), m_NodeOfClass(kClassIDBound, -1, kMemLabelTempAlloc)
    {
        m_Nodes.push_back(RangeNode{0, -1, -1});
        m_NodeOfClass[0] = 0;
    }

    // The node of a class, adding it (and its bases first) when it has none; -1 when
    // the class cannot be placed in the tree.
    int32_t AddClass(const ClassTypeInfo* record)
    {
        if (!IsValidClassID(record->classID))
            return -1;
        int32_t node = m_NodeOfClass[record->classID];
        if (node != -1)
            return node;
        if (record->base == nullptr) {
            ErrorFormat("Class %s (%d) has no base class and is left out of the class tree",
                        record->className != nullptr ? record->className : "", record->classID);
            return -1;
        }
        const int32_t baseNode = AddClass(record->base);
        if (baseNode == -1)
            return -1;
        node = static_cast<int32_t>(m_Nodes.size());
        m_Nodes.push_back(RangeNode{record->classID, -1, m_Nodes[baseNode].firstChild});
        m_Nodes[baseNode].firstChild = node;
        m_NodeOfClass[record->classID] = node;
        return node;
    }

    // Pre-order numbering from node 0; children in list order (the latest added first).
    void Number(dynamic_array<ClassRange>& ranges)
    {
        ranges.resize(m_Nodes.size());
        int32_t counter = 0;
        NumberNode(0, counter, ranges);
    }

    int32_t NodeOfClass(int32_t classID) const { return m_NodeOfClass[classID]; }

private:
    void NumberNode(int32_t node, int32_t& counter, dynamic_array<ClassRange>& ranges)
    {
        const int32_t first = counter++;
        for (int32_t child = m_Nodes[node].firstChild; child != -1; child = m_Nodes[child].nextSibling)
            NumberNode(child, counter, ranges);
        ranges[node].first = first;
        ranges[node].count = counter - first;
    }

    dynamic_array<RangeNode> m_Nodes;
    dynamic_array<int32_t> m_NodeOfClass;
};

void BuildDerivedRanges()
{
    RangeBuilder builder;
    for (ClassMap::const_iterator it = gClassMap->begin(); it != gClassMap->end(); ++it)
        builder.AddClass(it->second);

    dynamic_array<ClassRange> nodeRanges(kMemLabelTempAlloc);
    builder.Number(nodeRanges);

    if (gClassRanges == nullptr)
        gClassRanges = static_cast<ClassRange*>(VORLA_MALLOC(kMemLabelBaseObject, sizeof(ClassRange) * kClassIDBound));
    for (int32_t i = 0; i < kClassIDBound; ++i)
        gClassRanges[i] = ClassRange{kUnregisteredFirst, 0};

    for (ClassMap::iterator it = gClassMap->begin(); it != gClassMap->end(); ++it) {
        const int32_t node = builder.NodeOfClass(it->first);
        if (node == -1)
            continue;
        gClassRanges[it->first] = nodeRanges[node];
        it->second->derivedFirst = nodeRanges[node].first;
        it->second->derivedCount = nodeRanges[node].count;
    }
}

} // namespace

void CreateTypeRegistryState()
{
    if (gClassMap == nullptr)
        gClassMap = VorlaNew<ClassMap>(kMemLabelBaseObject);
    if (gClassNameMap == nullptr)
        gClassNameMap = VorlaNew<ClassNameMap>(kMemLabelBaseObject);
}

void DestroyTypeRegistryState()
{
    VorlaDelete(gClassMap, kMemLabelBaseObject);
    gClassMap = nullptr;
    VorlaDelete(gClassNameMap, kMemLabelBaseObject);
    gClassNameMap = nullptr;
    if (gClassRanges != nullptr)
        VORLA_FREE(kMemLabelBaseObject, gClassRanges);
    gClassRanges = nullptr;
    gClassIDBound = 0;
}

void RegisterClassID(int32_t classID, ClassCallbackFunction registerType, ClassCallbackFunction initialize,
                     ClassCallbackFunction postInitialize, ClassCallbackFunction cleanup)
{
    if (!IsValidClassID(classID)) {
        ErrorFormat("ClassID: %d is outside the engine's class-id range 0-%d", classID, kClassIDBound - 1);
        return;
    }
    if (gRegistrationTable == nullptr)
        gRegistrationTable = VorlaNew<RegistrationTable>(kMemLabelBaseObject, kMemLabelBaseObject);
    if (gRegistrationTable->size() <= static_cast<size_t>(classID))
        gRegistrationTable->ResizeFilled(classID + 1, ClassRegistration{}, false);

    ClassRegistration& entry = (*gRegistrationTable)[classID];
    if (entry.registerType != nullptr || entry.initialize != nullptr || entry.postInitialize != nullptr ||
        entry.cleanup != nullptr) {
        char message[512];
        std::snprintf(message, sizeof(message), "ClassID: %d is already registered. ClassID's have to be unique",
                      classID);
        ErrorString(message);
    }
    entry = ClassRegistration{registerType, initialize, postInitialize, cleanup};
}

ClassCallbackFunction FindRegisterTypeFunction(int32_t classID)
{
    if (gRegistrationTable == nullptr || classID < 0 || static_cast<size_t>(classID) >= gRegistrationTable->size())
        return nullptr;
    return (*gRegistrationTable)[classID].registerType;
}

void RegisterTypeInfo(int32_t classID, ClassTypeInfo* record, const ClassTypeInfo* baseRecord, const char* className,
                      uint32_t size, ObjectFactoryFunction factory, bool isAbstract)
{
    if (!IsValidClassID(classID) || record == nullptr || className == nullptr) {
        ErrorFormat("Class %s (%d) cannot be registered", className != nullptr ? className : "", classID);
        return;
    }
    CreateTypeRegistryState();
    if (gClassMap->find(classID) != gClassMap->end())
        return;
    record->base = baseRecord;
    record->factory = factory;
    record->className = className;
    record->classID = classID;
    record->size = size;
    record->isAbstract = isAbstract;
    gClassMap->insert(ClassMap::value_type(classID, record));
    (*gClassNameMap)[className] = classID;
}

const ClassTypeInfo* FindTypeInfoByClassID(int32_t classID)
{
    if (gClassMap == nullptr)
        return nullptr;
    ClassMap::const_iterator it = gClassMap->find(classID);
    return it != gClassMap->end() ? it->second : nullptr;
}

const char* ClassIDToString(int32_t classID)
{
    const ClassTypeInfo* record = FindTypeInfoByClassID(classID);
    return record != nullptr ? record->className : "";
}

int32_t StringToClassID(const char* name)
{
    if (gClassNameMap == nullptr || name == nullptr)
        return -1;
    ClassNameMap::const_iterator it = gClassNameMap->find(name);
    return it != gClassNameMap->end() ? it->second : -1;
}

int32_t StringToClassID(const EngineString& name)
{
    // Names never hold NUL, so a string with one matches no class.
    if (std::strlen(name.c_str()) != name.size())
        return -1;
    return StringToClassID(name.c_str());
}

int32_t GetBaseClassID(int32_t classID)
{
    const ClassTypeInfo* record = FindTypeInfoByClassID(classID);
    if (record == nullptr || record->base == nullptr)
        return 0;
    return record->base->classID;
}

bool IsDerivedFrom(int32_t classA, int32_t classB)
{
    if (gClassRanges == nullptr || classA < 0 || classA >= gClassIDBound || classB < 0 || classB >= gClassIDBound)
        return false;
    const ClassRange& a = gClassRanges[classA];
    const ClassRange& b = gClassRanges[classB];
    return static_cast<uint32_t>(a.first) - static_cast<uint32_t>(b.first) < static_cast<uint32_t>(b.count);
}

bool IsDerivedFrom(const Object* object, int32_t classID)
{
    return object != nullptr && IsDerivedFrom(object->GetClassID(), classID);
}

void FindAllDerivedClasses(int32_t classID, dynamic_array<int32_t>& out, bool onlyConcrete)
{
    if (gClassMap == nullptr)
        return;
    for (ClassMap::const_iterator it = gClassMap->begin(); it != gClassMap->end(); ++it) {
        if (onlyConcrete && it->second->isAbstract)
            continue;
        if (IsDerivedFrom(it->first, classID))
            out.push_back(it->first);
    }
}

void InitializeClassRegistry()
{
    if (gRegistrationTable == nullptr)
        return;
    CreateTypeRegistryState();
    CallEveryCallback(&ClassRegistration::registerType);
    gClassIDBound = kClassIDBound;
    BuildDerivedRanges();
}

void CallClassInitializeCallbacks()
{
    CallEveryCallback(&ClassRegistration::initialize);
}

void CallClassPostInitializeCallbacks()
{
    CallEveryCallback(&ClassRegistration::postInitialize);
}

void CallClassCleanupCallbacks()
{
    CallEveryCallback(&ClassRegistration::cleanup);
    VorlaDelete(gRegistrationTable, kMemLabelBaseObject);
    gRegistrationTable = nullptr;
}
