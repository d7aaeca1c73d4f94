// What both sprite faders do on Init: hide the object and hang it under the parent keeping
// its local placement; the overlay renderer is the first sprite renderer among the children.
#pragma once

#include "Platform/tarnic/TarnicRef.h"

namespace VorlaEngine {
class GameObject;
class ScriptBehaviour;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game {

Ref<VorlaEngine::SpriteRenderer> AttachFader(VorlaEngine::ScriptBehaviour& fader, Ref<VorlaEngine::Transform> parent,
                                             Ref<VorlaEngine::GameObject>& host);

} // namespace Game
