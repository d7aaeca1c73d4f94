// An engine message: a named notification that the engine sends to the components of a
// game object. Each message is one static record; start-up gives it its message id. The
// records sit in the message list in declaration order.
#pragma once

#include <cstdint>

enum EngineMessageOptions : int32_t
{
    kMessageScriptReceivable = 1 << 0, // the fallback handler (scripts) may receive it
    kMessageWithoutID = 1 << 1,        // takes no part in the id table; its id stays -1
    kMessageScriptCallback = 1 << 2,   // render and animator callbacks, read by the script side
};

// Parameter type codes. A registered class id stands for an engine object of that class.
enum MessageParameterType : int32_t
{
    kMessageParameterNone = 0,
    kMessageParameterInt = 100000,
    kMessageParameterBool = 100001,
    kMessageParameterFloat = 100002,
    kMessageParameterManagedObject = 100003,
    kMessageParameterCollision = 100004,
    kMessageParameterVelocityChange = 100005, // engine-internal payloads: 100005, 100006, 100008-100010
    kMessageParameterAnimatorMove = 100006,
    kMessageParameterCollision2D = 100007,
    kMessageParameterAudioMixerFloat = 100008,
    kMessageParameterAudioMixerBool = 100009,
    kMessageParameterPolygon2D = 100010,
};

struct EngineMessage
{
    const char* messageName;
    const char* scriptParameterClass; // scripting parameter type name, or null
    int32_t messageID;                // -1 until start-up assigns it
    int32_t parameterClassID;         // a parameter type code
    int32_t options;                  // EngineMessageOptions bits
};

// The argument of a message: its type code and the value that code names.
struct MessagePayload
{
    int32_t type;
    union {
        int32_t intValue;
        bool boolValue;
        float floatValue;
        void* pointerValue;
    };
};

// The doubly linked message list (nodes under the permanent label).
struct EngineMessageListNode
{
    EngineMessageListNode* previous;
    EngineMessageListNode* next;
    EngineMessage* message;
};

// Appends a record; the declared messages are appended by a start-up callback.
void AddToEngineMessageList(EngineMessage& message);
// Unlinks the first node of the record; nothing when absent.
void RemoveFromEngineMessageList(EngineMessage& message);
// The first node, null when the list is empty.
EngineMessageListNode* GetEngineMessageListHead();

// The list's start-up and shut-down callbacks (registered at static initialisation).
void CreateEngineMessageList(void* unused = nullptr);
void DestroyEngineMessageList(void* unused = nullptr);
