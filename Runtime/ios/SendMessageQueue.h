// Messages from native code to scripts. Native code on any thread (plug-ins, platform
// callbacks) queues a message for a GameObject by its hierarchy path; the player loop
// delivers the queue on the main thread once per frame, after the late update's delayed
// calls, calling the named method on every script of the object that has it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/foundation/threads/Mutex.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

enum SendMessageArgumentType : int32_t
{
    kSendMessageArgumentInt = 2,
    kSendMessageArgumentFloat = 3,
    kSendMessageArgumentText = 4,
    kSendMessageArgumentArray = 5, // any other type stands for no argument
};

struct SendMessageArgument
{
    int32_t type = 0;
    int32_t intValue = 0;
    float floatValue = 0.0f;
    EngineString text;
    dynamic_array<SendMessageArgument> elements{kMemLabelScriptingNativeRuntime};
};

struct QueuedSendMessage
{
    EngineString objectName;
    EngineString methodName;
    SendMessageArgument argument;
};

class SendMessageQueue
{
public:
    void Push(const QueuedSendMessage& message);
    // Delivers every message in order (also those queued by receivers during the pass),
    // then empties the queue.
    void Deliver();
    size_t Count();

private:
    Mutex m_Mutex; // recursive: a receiver may queue during delivery
    dynamic_array<QueuedSendMessage> m_Messages{kMemLabelScriptingNativeRuntime};
};

// The process-wide queue, created on first use and never destroyed.
SendMessageQueue& GetSendMessageQueue();
// Queues a text message (UTF-8); a null object or method name is taken as empty, a null
// text as empty.
void QueueSendMessage(const char* objectName, const char* methodName, const char* text);
// The player loop's hook.
void DeliverQueuedSendMessages(SendMessageQueue& queue);
// The managed value of an argument: boxed Int32 or Single, a string, an object array;
// null for no argument and for arrays nested deeper than 10 levels.
ScriptingObjectPtr SendMessageArgumentToManaged(const SendMessageArgument& argument);
