// Engine start-up and shut-down around the object model: class registration and the
// class callbacks, in the order the engine depends on.
#pragma once

// Records the main thread, registers every class and builds the class tree, then runs
// the classes' initialize callbacks. Returns true.
bool InitializeEngine();
// Once the graphics device exists: the classes' post-initialize callbacks, the main job
// queue and the background job queue's workers.
void InitializeEngineGraphics();
// The classes' cleanup callbacks, batched deletion and both job queues.
void CleanupEngine();
