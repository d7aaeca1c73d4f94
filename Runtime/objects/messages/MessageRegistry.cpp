#include "Runtime/objects/messages/MessageRegistry.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/foundation/strings/EngineString.h"

MessageRegistry::MessageRegistry()
    : supportBits(kMemLabelPermanent), classHandlers(kMemLabelNewDelete), classCount(0), messageCount(0),
      messagesByID(kMemLabelNewDelete)
{
}

const char* MessageRegistry::GetMessageName(int32_t messageID) const
{
    const NumberedEngineMessage* message = GetMessageIdentifier(messageID);
    return message != nullptr ? message->messageName : nullptr;
}

int32_t MessageRegistry::GetMessageParameterType(int32_t messageID) const
{
    const NumberedEngineMessage* message = GetMessageIdentifier(messageID);
    return message != nullptr ? message->parameterClassID : 0;
}

const NumberedEngineMessage* MessageRegistry::GetMessageIdentifier(int32_t messageID) const
{
    if (messageID < 0 || static_cast<size_t>(messageID) >= messagesByID.size())
        return nullptr;
    return &messagesByID[messageID];
}

int32_t MessageRegistry::FindMessageID(const char* name) const
{
    if (name == nullptr)
        return -1;
    size_t low = 0;
    size_t high = messagesByID.size();
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        const int order = std::strcmp(messagesByID[middle].messageName, name);
        if (order == 0)
            return static_cast<int32_t>(middle);
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return -1;
}

namespace {
struct MessageNameLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

void ReportConflict(const char* prefix, const char* name, const char* suffix)
{
    EngineString text(prefix);
    text.Append(name);
    text.Append(suffix);
    ErrorString(text.c_str());
}

// The first record of each name, by name; later records of a name are checked against it.
void CollectEngineMessages(
    std::map<const char*, const EngineMessage*, MessageNameLess,
             LabelledStlAllocator<std::pair<const char* const, const EngineMessage*>, kMemLabelNewDelete>>& collected)
{
    for (EngineMessageListNode* node = GetEngineMessageListHead(); node != nullptr; node = node->next) {
        const EngineMessage& message = *node->message;
        if ((message.options & kMessageWithoutID) != 0)
            continue;
        auto inserted = collected.emplace(message.messageName, &message);
        if (inserted.second)
            continue;
        const EngineMessage& kept = *inserted.first->second;
        static const char kDefinitions[] = "There are conflicting definitions of the message: ";
        static const char kSameParameter[] =
            ". The parameter of one message has to be the same across all definitions of that message.";
        if (kept.parameterClassID != message.parameterClassID)
            ReportConflict(kDefinitions, message.messageName, kSameParameter);
        if (kept.scriptParameterClass != message.scriptParameterClass)
            ReportConflict(kDefinitions, message.messageName, kSameParameter);
        if (kept.options != message.options)
            ReportConflict("There are conflicting options of the message: ", message.messageName, "");
    }
}
} // namespace

void AssignMessageIDs(MessageRegistry& registry)
{
    std::map<const char*, const EngineMessage*, MessageNameLess,
             LabelledStlAllocator<std::pair<const char* const, const EngineMessage*>, kMemLabelNewDelete>>
        collected;
    CollectEngineMessages(collected);

    registry.messagesByID.clear();
    registry.messagesByID.resize(collected.size());
    int32_t id = 0;
    for (const auto& [name, message] : collected) {
        NumberedEngineMessage& numbered = registry.messagesByID[id];
        static_cast<EngineMessage&>(numbered) = *message;
        numbered.messageID = id;
        ++id;
    }
    for (EngineMessageListNode* node = GetEngineMessageListHead(); node != nullptr; node = node->next) {
        const int32_t found = registry.FindMessageID(node->message->messageName);
        if (found >= 0)
            node->message->messageID = found;
    }
}

void BuildMessageSupportTable(MessageRegistry& registry, const dynamic_array<ClassMessageHandlers>& forwarders)
{
    registry.classHandlers = forwarders;
    registry.classCount = static_cast<int32_t>(forwarders.size());
    registry.messageCount = static_cast<int32_t>(registry.messagesByID.size());

    const size_t bitCount = static_cast<size_t>(registry.classCount) * static_cast<size_t>(registry.messageCount);
    registry.supportBits.ResizeFilled((bitCount + 31) / 32, 0u, false);
    if (bitCount % 32 != 0)
        registry.supportBits.back() &= (1u << (bitCount % 32)) - 1u;

    for (int32_t m = 0; m < registry.messageCount; ++m) {
        const NumberedEngineMessage& message = registry.messagesByID[m];
        for (int32_t c = 0; c < registry.classCount; ++c) {
            const ClassMessageHandlers& handlers = registry.classHandlers[c];
            bool supported = handlers.HasHandler(message);
            const int32_t classType = handlers.GetParameterType(m);
            if (supported && classType != 0 && classType != message.parameterClassID) {
                char text[4096];
                std::snprintf(text, sizeof(text),
                              "The message: %s in the class with classID: %d uses a parameter type that is different "
                              "from the message's parameter type: %d != %d.",
                              message.messageName, c, classType, message.parameterClassID);
                ErrorString(text);
                supported = false;
            }
            const uint32_t bit = static_cast<uint32_t>(c + registry.classCount * m);
            if (supported)
                registry.supportBits[bit >> 5] |= 1u << (bit & 31);
            else
                registry.supportBits[bit >> 5] &= ~(1u << (bit & 31));
        }
    }
}

bool HasMessageReceiver(const MessageRegistry& registry, Object* receiver, int32_t classID, int32_t messageID)
{
    const ClassMessageHandlers* handlers = registry.GetClassHandlers(classID);
    const NumberedEngineMessage* message = registry.GetMessageIdentifier(messageID);
    return handlers != nullptr && message != nullptr && handlers->WillHandle(receiver, *message);
}
