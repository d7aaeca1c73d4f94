// Game.IGameState: a full-screen state of the state machine (a component of the state's
// prefab). Its operations keep the interface's slot order.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace VorlaEngine {
class Transform;
}

namespace Game {

class IGameState
{
    TARNIC_INTERFACE(IGameState)
    // An animation runs.
    virtual bool IsFading() = 0;
    // Once, right after the prefab is instantiated: parent under root, hidden.
    virtual void Init(Ref<VorlaEngine::Transform> root) = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    // Cover the screen over duration seconds in the colour.
    virtual void FadeOut(float duration, float r, float g, float b, float a) = 0;
    // Reveal the screen from the colour.
    virtual void FadeIn(float duration, float r, float g, float b, float a) = 0;
    // Reveal with the colour already set.
    virtual void FadeIn(float duration) = 0;
    // Every frame while current; false when the state need not stay.
    virtual bool Tick(float deltaTime) = 0;
};

} // namespace Game
