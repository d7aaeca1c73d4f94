// The managed-reference walk: which objects of a class family are reachable from the
// managed side. It scans the collected heap the way the collector does, conservatively:
// every word of a reachable block that points into another block makes that block
// reachable, so references held in fields, arrays, delegates and coroutine frames all
// count. Roots are the objects handed to tarnic_reference_walk_visit and the static-field
// blocks of the registered classes. Each reachable object whose class derives from the
// walk's reported class is passed to the callback once. Main thread; the caller keeps
// managed threads from mutating references while it walks (the collector does not move
// objects, so a stale word at worst keeps something alive).
#pragma once

class TarnicObject;
struct TarnicClass;
struct TarnicReferenceWalk;

typedef void (*TarnicWalkFound)(TarnicObject* object, void* userData);

TarnicReferenceWalk* tarnic_reference_walk_begin(TarnicClass* reported, TarnicWalkFound found, void* userData);
// Marks everything reachable from the object (nothing for null or memory outside the heap).
void tarnic_reference_walk_visit(TarnicReferenceWalk* walk, TarnicObject* object);
// Marks everything reachable from the static fields of every registered class.
void tarnic_reference_walk_visit_statics(TarnicReferenceWalk* walk);
// Clears the marks and frees the walk.
void tarnic_reference_walk_end(TarnicReferenceWalk* walk);
