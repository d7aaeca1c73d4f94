// The native query behind every script GetComponent*: the components of a GameObject (and
// of its children or parents) whose type is a managed System.Type: an engine class, a game
// script class or an interface.
#pragma once

#include <cstdint>

#include "Runtime/scripting/managed/ManagedTypes.h"

class GameObject;

struct GetComponentsQuery
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr systemType = nullptr;
    // A managed List`1 to fill, or null for a new array.
    ScriptingObjectPtr resultList = nullptr;
    bool recursive = false;
    bool single = false;
    bool includeInactive = false;
    // 1: the GameObject, then its parents upwards; 0: the GameObject, then its children.
    int32_t direction = 0;
    // A new array's element class is the type's class; otherwise Component.
    bool elementClassFromType = true;
};

// Single: the found component's wrapper or null. Multiple without a list: a new array.
// With a list: null (the list is filled). A null type raises System.ArgumentException.
ScriptingObjectPtr GetComponentsOfManagedType(const GetComponentsQuery& query);
ScriptingObjectPtr GetComponentOfManagedTypeFastPath(GameObject& gameObject, ScriptingObjectPtr systemType);
