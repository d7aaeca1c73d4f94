// The animation module's place in engine start-up and shut-down, and the object-reference
// helper its parts share.
#pragma once

#include <cstdint>

class Object;
struct GlobalCallbacks;

// Adds the module's callbacks to the engine module lists: a no-op to the unused list,
// InitializeAnimationModule to the start-up list, CleanupAnimationModule to the clean-up
// list. Set as the animation module's registration at static initialisation.
void RegisterAnimationModule(GlobalCallbacks& block);
// Installs the skinned-mesh pose hook, and the interface when the slot is empty.
void InitializeAnimationModule();
// Clears the pose hook and the interface slot.
void CleanupAnimationModule();

// 0 gives null; else the live object of that id, or the one loaded from its stored file.
Object* ResolvePPtr(int32_t instanceID);
