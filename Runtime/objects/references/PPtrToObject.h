// Resolution of object references (instance ids) to objects. Live objects come from the
// instance-id map; stored objects that are not in memory are loaded through the
// persistent manager, which installs its loaders here when it is created.
#pragma once

#include <cstdint>

class Object;

typedef Object* (*ReferenceLoaderFunction)(int32_t instanceID);

// readObject: loads one stored object on demand on the main thread (null when no file
// provides it). produceForReference: on the loading thread, gives the live object, the
// queued one, or a new queued object to be read later. Null functions remove them.
void SetReferenceLoaders(ReferenceLoaderFunction readObject, ReferenceLoaderFunction produceForReference);

// 0 gives null; a map hit gives the object; otherwise LoadObjectFromPersistentManager.
// Main thread; reads the map without the object-map mutex.
Object* PPtrToObject(int32_t instanceID);
// Ids <= 0 give null (run-time objects are never loadable); positive ids are read
// through the persistent manager's loader.
Object* LoadObjectFromPersistentManager(int32_t instanceID);
// A reference met while an object's data is read (possibly on the loading thread).
Object* ResolveReferenceWhileReading(int32_t instanceID);
