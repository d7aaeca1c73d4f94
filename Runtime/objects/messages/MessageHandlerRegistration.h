// Registration of per-class message handlers at start-up and the sending of one message
// to one object. Registration is open from InitializeMessageRegistry to
// FinishMessageRegistration, which lets classes inherit their bases' handlers and builds
// the support table; afterwards only the table is consulted (main thread only).
//
// The rule for every caller: after a handler returns, hold no pointer taken before it. The
// handler may have destroyed any object (its own, its GameObject, a parent, an asset);
// resolve what is still needed by instance id (or the caller's own handle) and stop when it
// is gone. LiveObject<T> (Runtime/objects/references/LiveObject.h) carries the rule.
#pragma once

#include <cstdint>

#include "Runtime/objects/messages/ClassMessageHandlers.h"

class MessageRegistry;

// Creates the registry (empty support table, empty forwarder vector) and assigns the ids.
void InitializeMessageRegistry();
// Handler of classID for message, expecting the given parameter type code (0: any).
void RegisterMessageHandler(int32_t classID, const EngineMessage& message, MessageHandlerFunction handler,
                            int32_t parameterType);
// Fallback of classID for every script-receivable message it has no own handler for.
void SetMessageFallbackHandler(int32_t classID, MessageHandlerFunction fallback, MessageCanHandleFunction canHandle);
// Closes registration: inheritance along each class's bases (nearest first), then the
// support table; the forwarder vector is emptied.
void FinishMessageRegistration();
// Frees the registry and the forwarder vector (shut-down).
void CleanupMessageRegistry();

// Null outside InitializeMessageRegistry .. CleanupMessageRegistry.
MessageRegistry* GetMessageSupportTable();

// Calls the handler of the object's class (own, else fallback) when the support bit is set.
void SendMessageToObject(Object& object, const EngineMessage& message, MessagePayload* data);

// The highest class id among the classes derived from Component; computed on first use.
int32_t GetMaxComponentClassID();
