// The message handlers of one class: a handler and the parameter type it expects per
// message id, plus an optional fallback that receives every script-receivable message the
// class has no own handler for (with a check whether a receiver really handles it).
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"

class Object;
struct EngineMessage;
struct MessagePayload;

typedef void (*MessageHandlerFunction)(Object* receiver, int messageID, MessagePayload* data);
typedef bool (*MessageCanHandleFunction)(Object* receiver, int messageID);

class ClassMessageHandlers
{
public:
    ClassMessageHandlers() : handlers(kMemLabelNewDelete), parameterTypes(kMemLabelNewDelete) {}

    // Grows both arrays to messageID + 1 (new entries null and 0) and stores the pair.
    // A message without an id (-1) cannot be handled and is refused with an error.
    void RegisterHandler(int messageID, MessageHandlerFunction handler, int32_t parameterType);
    void SetFallback(MessageHandlerFunction fallback, MessageCanHandleFunction check);
    // Every message id without a handler takes the base's handler and parameter type; a
    // class without fallback takes the base's fallback together with its check.
    void InheritFrom(const ClassMessageHandlers& base);

    MessageHandlerFunction GetHandler(int messageID) const
    {
        return messageID >= 0 && static_cast<size_t>(messageID) < handlers.size() ? handlers[messageID] : nullptr;
    }
    int32_t GetParameterType(int messageID) const
    {
        return messageID >= 0 && static_cast<size_t>(messageID) < parameterTypes.size() ? parameterTypes[messageID] : 0;
    }

    // An own handler, or a fallback and a script-receivable message.
    bool HasHandler(const EngineMessage& message) const;
    // True with an own handler; else the fallback's check for this receiver, when the
    // class has a fallback and the message is script-receivable (no check: true).
    bool WillHandle(Object* receiver, const EngineMessage& message) const;
    // The own handler, else the fallback. The caller makes sure one exists.
    void HandleMessage(Object* receiver, int messageID, MessagePayload* data) const;

    dynamic_array<MessageHandlerFunction> handlers; // by message id; null = none
    dynamic_array<int32_t> parameterTypes;          // by message id; 0 = not declared
    MessageHandlerFunction fallbackHandler = nullptr;
    MessageCanHandleFunction canHandle = nullptr;
};
