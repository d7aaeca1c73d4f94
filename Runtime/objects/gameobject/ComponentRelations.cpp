#include "Runtime/objects/gameobject/ComponentRelations.h"

#include <algorithm>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/startup/InitCleanupCallbacks.h"
#include "Runtime/objects/TypeRegistry.h"

namespace {

// A class relation: A requires (or conflicts with) B.
struct ClassRelation
{
    int32_t classA;
    int32_t classB;
};

const ClassRelation kRequirements[] = {
    {25, 4},    {33, 4},    {12, 4},    {15, 4},    {76, 4},    {198, 4},   {199, 4},   {20, 4},   {108, 4}, {212, 4},
    {54, 4},    {50, 4},    {53, 4},    {230, 4},   {230, 50},  {247, 50},  {133, 4},   {82, 4},   {81, 4},  {167, 4},
    {164, 180}, {165, 180}, {166, 180}, {168, 180}, {169, 180}, {170, 180}, {102, 4},   {102, 23}, {56, 4},  {57, 54},
    {75, 54},   {124, 20},  {92, 20},   {122, 4},   {223, 224}, {183, 4},   {183, 137},
};

const ClassRelation kConflicts[] = {
    {33, 102}, {33, 212}, {102, 33}, {23, 212}, {212, 33}, {212, 23}, {54, 50},  {54, 53},  {54, 230},
    {56, 50},  {56, 53},  {56, 230}, {57, 50},  {57, 53},  {57, 230}, {75, 50},  {75, 53},  {75, 230},
    {50, 54},  {50, 56},  {50, 57},  {50, 75},  {53, 54},  {53, 56},  {53, 57},  {53, 75},  {230, 54},
    {230, 56}, {230, 57}, {230, 75}, {246, 54}, {246, 56}, {246, 57}, {248, 54}, {248, 56}, {248, 248},
};

const int32_t kMultipleAllowed[] = {45,  58,  59,  60,  61,  64,  65,  68,  82,  114, 135, 136, 138, 144,
                                    145, 148, 153, 191, 231, 232, 233, 234, 235, 247, 254, 255, 256, 257};

const MemoryLabel kRelationsLabel = kMemLabelResource;

struct ClassSet
{
    dynamic_array<int32_t> classes{kRelationsLabel};
};

// Sets indexed by class id.
struct ComponentRelationTables
{
    ClassSet required[kClassIDBound];
    ClassSet conflicting[kClassIDBound];
    dynamic_array<int32_t> multipleAllowed{kRelationsLabel};
    bool built = false;
};

ComponentRelationTables* gRelations = nullptr;

void CreateRelationTables(void*)
{
    gRelations = VorlaNew<ComponentRelationTables>(kRelationsLabel);
}

void DestroyRelationTables(void*)
{
    VorlaDelete(gRelations, kRelationsLabel);
    gRelations = nullptr;
}

[[maybe_unused]] const int s_RelationTablesRegistered =
    RegisterStartupCallbacks(0, &CreateRelationTables, &DestroyRelationTables, 0, nullptr);

void Record(ClassSet* sets, const ClassRelation& relation)
{
    dynamic_array<int32_t> classes(kMemLabelTempAlloc);
    FindAllDerivedClasses(relation.classA, classes, false);
    InsertIntoSortedSet(classes, relation.classA);
    for (int32_t classID : classes)
        InsertIntoSortedSet(sets[classID].classes, relation.classB);
}

void BuildComponentClassRelations()
{
    for (int i = 0; i < kClassIDBound; ++i) {
        gRelations->required[i].classes.clear();
        gRelations->conflicting[i].classes.clear();
    }
    gRelations->multipleAllowed.clear();
    for (const ClassRelation& relation : kRequirements)
        Record(gRelations->required, relation);
    for (const ClassRelation& relation : kConflicts)
        Record(gRelations->conflicting, relation);
    for (int32_t classID : kMultipleAllowed)
        InsertIntoSortedSet(gRelations->multipleAllowed, classID);
    gRelations->built = true;
}

ComponentRelationTables* GetBuiltRelations()
{
    if (gRelations == nullptr)
        return nullptr;
    if (!gRelations->built)
        BuildComponentClassRelations();
    return gRelations;
}

const dynamic_array<int32_t>& EmptySet()
{
    static const dynamic_array<int32_t> empty(kRelationsLabel);
    return empty;
}

} // namespace

SortedInsertResult InsertIntoSortedSet(dynamic_array<int32_t>& set, int32_t value)
{
    int32_t* place = std::lower_bound(set.begin(), set.end(), value);
    const size_t position = static_cast<size_t>(place - set.begin());
    if (place != set.end() && *place == value)
        return SortedInsertResult{position, false};
    set.insert(place, value);
    return SortedInsertResult{position, true};
}

const dynamic_array<int32_t>& GetRequiredClasses(int32_t classID)
{
    ComponentRelationTables* tables = GetBuiltRelations();
    if (tables == nullptr || classID < 0 || classID >= kClassIDBound)
        return EmptySet();
    return tables->required[classID].classes;
}

const dynamic_array<int32_t>& GetConflictingClasses(int32_t classID)
{
    ComponentRelationTables* tables = GetBuiltRelations();
    if (tables == nullptr || classID < 0 || classID >= kClassIDBound)
        return EmptySet();
    return tables->conflicting[classID].classes;
}

bool IsMultipleAllowedClass(int32_t classID)
{
    ComponentRelationTables* tables = GetBuiltRelations();
    if (tables == nullptr)
        return false;
    return std::binary_search(tables->multipleAllowed.begin(), tables->multipleAllowed.end(), classID);
}
