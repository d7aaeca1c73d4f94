// Unused-asset collection: every live object that nothing reachable refers to is deleted.
// Roots are scene components, objects kept by hide flag 32, the global managers and what
// engine callback list 7 marks (the asset reference storage, the scene manager's level
// managers); marking follows every object reference and, when asked, the references
// held by managed script objects. Synchronous, on the main thread.
#pragma once

#include <cstdint>

class Object;
class GenericSlowGarbageCollector;

void CollectUnusedAssets(bool traceManagedReferences);

// The walk of a class whose references the generic transfer walk does not describe
// (materials, mesh renderers, mesh filters): it marks what the object holds with
// MarkInstanceID. Classes without a registered walk take the generic walk. Null removes it.
typedef void (*UnusedAssetReferenceWalk)(Object& object, GenericSlowGarbageCollector& collector);
void RegisterUnusedAssetReferenceWalk(int32_t classID, UnusedAssetReferenceWalk walk);

// True for the classes whose objects are marked but whose references are never followed.
bool IsUnusedAssetLeafClass(int32_t classID);
