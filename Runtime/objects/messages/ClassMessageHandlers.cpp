#include "Runtime/objects/messages/ClassMessageHandlers.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/messages/EngineMessage.h"

void ClassMessageHandlers::RegisterHandler(int messageID, MessageHandlerFunction handler, int32_t parameterType)
{
    if (messageID < 0) {
        ErrorString("A message handler was registered for a message that has no message id.");
        return;
    }
    const size_t needed = static_cast<size_t>(messageID) + 1;
    if (handlers.size() < needed) {
        handlers.ResizeFilled(needed, nullptr, false);
        parameterTypes.ResizeFilled(needed, 0, false);
    }
    handlers[messageID] = handler;
    parameterTypes[messageID] = parameterType;
}

void ClassMessageHandlers::SetFallback(MessageHandlerFunction fallback, MessageCanHandleFunction check)
{
    fallbackHandler = fallback;
    canHandle = check;
}

void ClassMessageHandlers::InheritFrom(const ClassMessageHandlers& base)
{
    const size_t size = handlers.size() > base.handlers.size() ? handlers.size() : base.handlers.size();
    handlers.ResizeFilled(size, nullptr, false);
    parameterTypes.ResizeFilled(size, 0, false);
    for (size_t i = 0; i < base.handlers.size(); ++i) {
        if (handlers[i] == nullptr) {
            handlers[i] = base.handlers[i];
            parameterTypes[i] = base.parameterTypes[i];
        }
    }
    if (fallbackHandler == nullptr) {
        fallbackHandler = base.fallbackHandler;
        canHandle = base.canHandle;
    }
}

bool ClassMessageHandlers::HasHandler(const EngineMessage& message) const
{
    if (GetHandler(message.messageID) != nullptr)
        return true;
    return fallbackHandler != nullptr && (message.options & kMessageScriptReceivable) != 0;
}

bool ClassMessageHandlers::WillHandle(Object* receiver, const EngineMessage& message) const
{
    if (GetHandler(message.messageID) != nullptr)
        return true;
    if (fallbackHandler == nullptr || (message.options & kMessageScriptReceivable) == 0)
        return false;
    return canHandle == nullptr || canHandle(receiver, message.messageID);
}

void ClassMessageHandlers::HandleMessage(Object* receiver, int messageID, MessagePayload* data) const
{
    MessageHandlerFunction handler = GetHandler(messageID);
    if (handler == nullptr)
        handler = fallbackHandler;
    if (handler != nullptr)
        handler(receiver, messageID, data);
}
