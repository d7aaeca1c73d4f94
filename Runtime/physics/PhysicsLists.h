// The intrusive lists of the physics manager: bodies written back after each step, bodies
// with interpolation, and messages logged at the next step. The nodes belong to their
// owners; a list only links them.
#pragma once

#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"

class Object;
class Rigidbody;

struct PhysicsListNode
{
    PhysicsListNode* previous = nullptr;
    PhysicsListNode* next = nullptr;
    bool IsLinked() const { return next != nullptr; }
    // Takes the node out of its list and clears its links.
    void Unlink()
    {
        if (next != nullptr) {
            previous->next = next;
            next->previous = previous;
        }
        previous = next = nullptr;
    }
};

// A circular list around a head that is no element.
struct PhysicsList
{
    PhysicsListNode head;
    PhysicsList() { head.previous = head.next = &head; }
    PhysicsList(const PhysicsList&) = delete;
    PhysicsList& operator=(const PhysicsList&) = delete;
    bool IsEmpty() const { return head.next == &head; }
    void PushBack(PhysicsListNode& node)
    {
        node.Unlink();
        node.previous = head.previous;
        node.next = &head;
        head.previous->next = &node;
        head.previous = &node;
    }
    // Unlinks every node, leaving the list empty.
    void UnlinkAll()
    {
        while (!IsEmpty())
            head.next->Unlink();
    }
};

struct BodyNode : PhysicsListNode
{
    Vector3f previousPosition;
    Quaternionf previousRotation;
    Rigidbody* body = nullptr;
    int32_t skip = 0;
};

struct DeferredPhysicsMessage : PhysicsListNode
{
    const char* text = nullptr;
    Object* object = nullptr;
    bool isWarning = false;
};
