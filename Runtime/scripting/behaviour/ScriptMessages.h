// Script messages by method name (SendMessage, SendMessageUpwards, BroadcastMessage): each
// script component of an active GameObject whose class has an instance method of that name
// is called with the value. Native components never receive them, and a message nobody
// receives is dropped silently.
#pragma once

#include "Runtime/scripting/managed/ManagedTypes.h"

class GameObject;

// The scripts of the GameObject, in component order. The component count is read again
// after every call, and the GameObject looked up again by id: a receiver that destroys it
// ends the delivery.
void SendMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
// The GameObject, then the GameObject of each ancestor up to the root.
void SendMessageUpwardsToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
// The GameObject, then depth first each child that was there when its parent had been served
// and still exists; an inactive GameObject ends the walk below it.
void BroadcastMessageToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
