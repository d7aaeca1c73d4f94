// Game.ISceneRoot: the root component of a scene, found by the scene-root tag and driven by
// the scene loader with the game's frame times. Its operations keep the interface's slot order.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace System::Collections {
class IEnumerator;
}

namespace Game {

class ISceneRoot
{
    TARNIC_INTERFACE(ISceneRoot)
    // Once, when the loader has found the root after its scene loaded: a coroutine (never
    // null) that the loader steps one step a frame until it ends.
    virtual Ref<System::Collections::IEnumerator> Enter() = 0;
    // Every frame while the root is current (or the loading scene's root).
    virtual void Update(float deltaTime, float unscaledDeltaTime) = 0;
    // Every frame after all Update work.
    virtual void LateUpdate(float deltaTime, float unscaledDeltaTime) = 0;
    // When a scene change is requested.
    virtual void Leave() = 0;
};

} // namespace Game
