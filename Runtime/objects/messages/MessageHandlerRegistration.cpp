#include "Runtime/objects/messages/MessageHandlerRegistration.h"

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/messages/MessageRegistry.h"

namespace {
const int32_t kComponentClassID = 2;

MessageRegistry* g_MessageRegistry = nullptr;
dynamic_array<ClassMessageHandlers>* g_Forwarders = nullptr;
int32_t g_MaxComponentClassID = -1;

ClassMessageHandlers* ForwarderFor(int32_t classID)
{
    if (g_Forwarders == nullptr) {
        ErrorString("Message handlers can only be registered after the message registry is initialized.");
        return nullptr;
    }
    if (classID < 0 || classID >= kClassIDBound) {
        ErrorFormat("A message handler was registered for the invalid class id %d.", classID);
        return nullptr;
    }
    const int32_t maxComponent = GetMaxComponentClassID();
    const size_t needed = static_cast<size_t>((maxComponent > classID ? maxComponent : classID) + 1);
    if (g_Forwarders->size() < needed)
        g_Forwarders->resize(needed);
    return &(*g_Forwarders)[classID];
}
} // namespace

int32_t GetMaxComponentClassID()
{
    if (g_MaxComponentClassID < 0) {
        dynamic_array<int32_t> derived(kMemLabelTempAlloc);
        FindAllDerivedClasses(kComponentClassID, derived, false);
        if (!derived.empty())
            g_MaxComponentClassID = derived.back();
    }
    return g_MaxComponentClassID;
}

void InitializeMessageRegistry()
{
    CleanupMessageRegistry();
    g_MessageRegistry = VorlaNew<MessageRegistry>(kMemLabelNewDelete);
    g_Forwarders = VorlaNew<dynamic_array<ClassMessageHandlers>>(kMemLabelNewDelete, kMemLabelNewDelete);
    AssignMessageIDs(*g_MessageRegistry);
}

void RegisterMessageHandler(int32_t classID, const EngineMessage& message, MessageHandlerFunction handler,
                            int32_t parameterType)
{
    if (ClassMessageHandlers* forwarder = ForwarderFor(classID))
        forwarder->RegisterHandler(message.messageID, handler, parameterType);
}

void SetMessageFallbackHandler(int32_t classID, MessageHandlerFunction fallback, MessageCanHandleFunction canHandle)
{
    if (ClassMessageHandlers* forwarder = ForwarderFor(classID))
        forwarder->SetFallback(fallback, canHandle);
}

void FinishMessageRegistration()
{
    if (g_MessageRegistry == nullptr || g_Forwarders == nullptr) {
        ErrorString("The message registry is not initialized.");
        return;
    }
    int32_t highest = -1;
    for (int32_t classID = 0; classID < kClassIDBound; ++classID) {
        if (FindTypeInfoByClassID(classID) != nullptr)
            highest = classID;
    }
    dynamic_array<ClassMessageHandlers>& forwarders = *g_Forwarders;
    forwarders.resize(static_cast<size_t>(highest + 1));

    for (int32_t classID = 0; classID <= highest; ++classID) {
        if (FindTypeInfoByClassID(classID) == nullptr)
            continue;
        for (int32_t base = GetBaseClassID(classID); base != 0; base = GetBaseClassID(base))
            forwarders[classID].InheritFrom(forwarders[base]);
    }
    BuildMessageSupportTable(*g_MessageRegistry, forwarders);
    forwarders.clear();
}

void CleanupMessageRegistry()
{
    VorlaDelete(g_MessageRegistry, kMemLabelNewDelete);
    g_MessageRegistry = nullptr;
    VorlaDelete(g_Forwarders, kMemLabelNewDelete);
    g_Forwarders = nullptr;
}

MessageRegistry* GetMessageSupportTable()
{
    return g_MessageRegistry;
}

void SendMessageToObject(Object& object, const EngineMessage& message, MessagePayload* data)
{
    const MessageRegistry* registry = g_MessageRegistry;
    if (registry == nullptr)
        return;
    const int32_t classID = object.GetClassID();
    if (!registry->IsSupported(classID, message.messageID))
        return;
    registry->classHandlers[classID].HandleMessage(&object, message.messageID, data);
}
