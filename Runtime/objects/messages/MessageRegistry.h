// The message registry: message ids by name order, and a bit table that records for each
// pair of class id and message id whether objects of the class handle the message, so
// that deciding costs one bit test and the call one indexed load.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/objects/messages/ClassMessageHandlers.h"
#include "Runtime/objects/messages/EngineMessage.h"

class Object;

// A copy of a message record with its id filled in.
struct NumberedEngineMessage : EngineMessage
{
};

class MessageRegistry
{
public:
    MessageRegistry();

    // Bit classID + classCount * messageID; false outside the table.
    bool IsSupported(int32_t classID, int32_t messageID) const
    {
        if (classID < 0 || classID >= classCount || messageID < 0 || messageID >= messageCount)
            return false;
        const uint32_t bit = static_cast<uint32_t>(classID + classCount * messageID);
        return (supportBits[bit >> 5] >> (bit & 31)) & 1u;
    }
    // The handlers of a class; null beyond the class count.
    const ClassMessageHandlers* GetClassHandlers(int32_t classID) const
    {
        return classID >= 0 && static_cast<size_t>(classID) < classHandlers.size() ? &classHandlers[classID] : nullptr;
    }

    int32_t GetMessageCount() const { return static_cast<int32_t>(messagesByID.size()); }
    // Null name, type 0 and a null record for ids out of range.
    const char* GetMessageName(int32_t messageID) const;
    int32_t GetMessageParameterType(int32_t messageID) const;
    const NumberedEngineMessage* GetMessageIdentifier(int32_t messageID) const;
    // -1 for names without an id. The ids follow the names' byte order, so the search
    // runs over messagesByID.
    int32_t FindMessageID(const char* name) const;

    dynamic_array<uint32_t> supportBits; // label 6
    dynamic_array<ClassMessageHandlers> classHandlers;
    int32_t classCount;
    int32_t messageCount;
    dynamic_array<NumberedEngineMessage> messagesByID; // in the names' byte order
};

// Gives every listed message an id: the distinct names (records with option bit 1 left
// out) in byte order get 0, 1, ...; conflicting definitions of a name are logged and the
// first stays in force.
void AssignMessageIDs(MessageRegistry& registry);

// Copies the per-class forwarders (index = class id) into the registry and fills the
// support bits. A handler whose declared parameter type differs from the message's is
// logged and its pair left unsupported.
void BuildMessageSupportTable(MessageRegistry& registry, const dynamic_array<ClassMessageHandlers>& forwarders);

// Whether this receiver of the class will handle the message (own handler, or fallback
// and its check).
bool HasMessageReceiver(const MessageRegistry& registry, Object* receiver, int32_t classID, int32_t messageID);
