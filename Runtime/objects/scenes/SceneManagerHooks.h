// The process-wide scene manager, created by a start-up callback (label SceneManager) and
// destroyed by its shut-down callback.
#pragma once

class RuntimeSceneManager;

// Null before start-up and after shut-down.
RuntimeSceneManager* GetSceneManager();
