// The managed wrappers of engine objects in one include: VorlaEngine.Object and the engine
// classes the engine creates wrappers for or checks scripts against (one header each in
// objects/).
#pragma once

#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/objects/Collision.h"
#include "Scripting/VorlaEngine/objects/Collision2D.h"
#include "Scripting/VorlaEngine/objects/Component.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/objects/Object.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
