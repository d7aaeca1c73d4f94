#include "Runtime/ios/SendMessageQueue.h"

#include "Runtime/foundation/log/ConsoleOutput.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {
const int kMaxArgumentDepth = 10;

ScriptingObjectPtr ToManaged(const SendMessageArgument& argument, int depth)
{
    if (depth >= kMaxArgumentDepth)
        return nullptr;
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return nullptr;
    const CommonScriptingClasses& classes = manager->GetCommonClasses();
    switch (argument.type) {
    case kSendMessageArgumentInt: {
        ScriptingObjectPtr boxed = classes.int32 != nullptr ? ManagedObjectNew(classes.int32) : nullptr;
        if (boxed != nullptr)
            *static_cast<int32_t*>(ManagedObjectUnbox(boxed)) = argument.intValue;
        return boxed;
    }
    case kSendMessageArgumentFloat: {
        ScriptingObjectPtr boxed = classes.single != nullptr ? ManagedObjectNew(classes.single) : nullptr;
        if (boxed != nullptr)
            *static_cast<float*>(ManagedObjectUnbox(boxed)) = argument.floatValue;
        return boxed;
    }
    case kSendMessageArgumentText:
        return reinterpret_cast<ScriptingObjectPtr>(
            ManagedStringFromUtf8Bytes(argument.text.c_str(), argument.text.size()));
    case kSendMessageArgumentArray: {
        if (classes.systemObject == nullptr)
            return nullptr;
        const int32_t count = static_cast<int32_t>(argument.elements.size());
        ScriptingArrayPtr array = ManagedArrayNew(classes.systemObject, count);
        if (array == nullptr)
            return nullptr;
        for (int32_t i = 0; i < count; ++i)
            ManagedArraySetReference(array, i, ToManaged(argument.elements[i], depth + 1));
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    default:
        return nullptr;
    }
}

// Calls the method on every script of the object that has it, in component order; stops
// when a call destroyed the object. False when no script had the method.
bool SendToScripts(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    const int32_t objectID = gameObject.GetInstanceID();
    bool received = false;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || component->GetClassID() != 114)
            continue;
        ScriptBehaviour* script = static_cast<ScriptBehaviour*>(component);
        if (script->GetInstance() == nullptr || script->GetClass() == nullptr)
            continue;
        ScriptingMethodPtr method = ManagedClassFindMethodByName(script->GetClass(), methodName, -1);
        if (method == nullptr)
            continue;
        received = true;
        // The receiver may destroy itself: the exception is logged with the id taken first.
        const int32_t scriptID = script->GetInstanceID();
        ScriptingObjectPtr exception = nullptr;
        script->CallMethodByName(method, value, &exception);
        if (exception != nullptr)
            LogManagedException(exception, scriptID, nullptr);
        if (Object::IDToPointer(objectID) == nullptr)
            break;
    }
    return received;
}
} // namespace

ScriptingObjectPtr SendMessageArgumentToManaged(const SendMessageArgument& argument)
{
    return ToManaged(argument, 0);
}

void SendMessageQueue::Push(const QueuedSendMessage& message)
{
    MutexAutoLock lock(m_Mutex);
    m_Messages.push_back(message);
}

size_t SendMessageQueue::Count()
{
    MutexAutoLock lock(m_Mutex);
    return m_Messages.size();
}

void SendMessageQueue::Deliver()
{
    MutexAutoLock lock(m_Mutex);
    // By index: receivers may append (and so move the array) during the pass.
    for (size_t i = 0; i < m_Messages.size(); ++i) {
        const EngineString objectName = m_Messages[i].objectName;
        const EngineString methodName = m_Messages[i].methodName;
        Transform* target = FindGameObjectByPath(objectName.c_str());
        GameObject* gameObject = target != nullptr ? target->GetGameObjectPtr() : nullptr;
        if (gameObject == nullptr) {
            PrintfConsole("SendMessage: object %s not found!\n", objectName.c_str());
            continue;
        }
        const ScriptingObjectPtr value = ToManaged(m_Messages[i].argument, 0);
        if (!gameObject->IsActive() || gameObject->GetComponentCount() == 0)
            continue;
        if (!SendToScripts(*gameObject, methodName.c_str(), value))
            PrintfConsole("SendMessage: object %s does not have receiver for function %s!\n", objectName.c_str(),
                          methodName.c_str());
    }
    m_Messages.clear();
}

SendMessageQueue& GetSendMessageQueue()
{
    static SendMessageQueue* queue = new SendMessageQueue();
    return *queue;
}

void QueueSendMessage(const char* objectName, const char* methodName, const char* text)
{
    QueuedSendMessage message;
    message.objectName = objectName != nullptr ? objectName : "";
    message.methodName = methodName != nullptr ? methodName : "";
    message.argument.type = kSendMessageArgumentText;
    message.argument.intValue = -1;
    message.argument.floatValue = -1.0f;
    message.argument.text = text != nullptr ? text : "";
    GetSendMessageQueue().Push(message);
}

void DeliverQueuedSendMessages(SendMessageQueue& queue)
{
    queue.Deliver();
}
