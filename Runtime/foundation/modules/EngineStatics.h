// Engine-wide statics created by start-up callbacks and destroyed by their shut-down
// callbacks: placeholders of the absent audio module and the terrain and tree statics.
#pragma once

class MemoryPool;

// The pool for quad-tree node renderers (328-byte blocks, 4096-byte bubbles, label
// Terrain); null outside start-up and shut-down.
MemoryPool* GetQuadTreeNodeRendererPool();
// Number of engine statics currently alive (all of them after start-up, 0 after shut-down).
int GetEngineStaticsAliveCount();
