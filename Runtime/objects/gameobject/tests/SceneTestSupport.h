// Shared pieces of the scene-entity tests: components that record the messages they get,
// a log capture, and helpers that build and destroy small game-object trees.
#pragma once

#include <string>
#include <vector>

#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/testing/LogCapture.h"

struct ReceivedMessage
{
    std::string message;
    int32_t receiverID;
    int32_t intValue;
    void* pointerValue;
};

// Handles the transform, layer and component-removal messages and records them.
class TestReceiver : public Component
{
    VORLA_OBJECT_CLASS(TestReceiver, Component, 7)

public:
    TestReceiver(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    static std::vector<ReceivedMessage> s_Received;
};

// Registers no handler of its own: it answers through its base's.
class TestDerivedReceiver : public TestReceiver
{
    VORLA_OBJECT_CLASS(TestDerivedReceiver, TestReceiver, 11)

public:
    TestDerivedReceiver(MemoryLabel label, CreationMode mode) : TestReceiver(label, mode) {}
};

// Handles nothing.
class TestPlainComponent : public Component
{
    VORLA_OBJECT_CLASS(TestPlainComponent, Component, 10)

public:
    TestPlainComponent(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
};

// The recorded messages named name, optionally only those received by one object.
std::vector<ReceivedMessage> ReceivedNamed(const char* name, int32_t receiverID = 0);

template <class T> T* NewObject()
{
    Object* object = CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    object->Reset();
    return static_cast<T*>(object);
}

// An active, awake GameObject with a Transform (a root).
GameObject* NewGameObject(const char* name, bool active = true);
Transform* NewTransformObject(const char* name, Transform* parent = nullptr, bool active = true);
template <class T> T* AddTestComponent(GameObject& gameObject)
{
    T* component = NewObject<T>();
    gameObject.AppendComponent(*component);
    return component;
}

// Destroys the GameObject of the transform with its whole subtree, as destruction does.
void DestroyTree(Transform* transform);
