// Scene files for tests, written with the engine's own serialized-file writer and loaded
// back through the persistent manager, as the player reads them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Object;

// Writes the objects as local ids 1, 2, ... in their order (references between them
// stored as those ids); false when an object or the file cannot be written.
bool WriteObjectsToFile(const std::string& path, const std::vector<Object*>& objects, bool typeTrees = false,
                        bool otherByteOrder = false);

// The object of local id localID in the file at path, loaded through the persistent
// manager; null when it cannot be loaded.
Object* LoadObjectFromFile(const std::string& path, int64_t localID);
