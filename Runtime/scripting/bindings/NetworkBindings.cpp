// Internal calls of the legacy multiplayer types: players and view ids answered by the
// network manager, network views found by id, and the engine's bit stream that a managed
// VorlaEngine.BitStream holds in its first field (m_Ptr) while a view's state is read or
// written. Without a network manager players are unknown (empty text, port 0, GUID "0").
// Also the network views' bridge to scripts (installed with the calls): a script's remote
// calls, its "OnSerializeNetworkView" and its "OnNetworkInstantiate".
#include <cstddef>
#include <cstdint>
#include <string>

#include "Platform/tarnic/TarnicString.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkAddress.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkScriptBridge.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/network/NetworkViewID.h"
#include "Runtime/scripting/EngineScriptingClasses.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/ScriptingInvocation.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"

namespace {

ScriptingStringPtr Text(const std::string& text)
{
    return ManagedStringFromUtf8Bytes(text.data(), text.size());
}

// ---- NetworkPlayer -----------------------------------------------------------------------

ScriptingStringPtr NetworkPlayer_Internal_GetIPAddress(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager != nullptr ? manager->GetPlayerIP(index) : std::string());
}

int32_t NetworkPlayer_Internal_GetPort(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerPort(index) : 0;
}

ScriptingStringPtr NetworkPlayer_Internal_GetGUID(int32_t index)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager != nullptr ? manager->GetPlayerGUID(index) : std::string("0"));
}

ScriptingStringPtr NetworkPlayer_Internal_GetExternalIP()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager != nullptr ? manager->GetExternalIP() : std::string());
}

int32_t NetworkPlayer_Internal_GetExternalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetExternalPort() : 0;
}

ScriptingStringPtr NetworkPlayer_Internal_GetLocalIP()
{
    return Text(NetworkPlayer::Internal_GetLocalIP());
}

int32_t NetworkPlayer_Internal_GetLocalPort()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPort() : 0;
}

int32_t NetworkPlayer_Internal_GetPlayerIndex()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetPlayerID() : -1;
}

ScriptingStringPtr NetworkPlayer_Internal_GetLocalGUID()
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return Text(manager != nullptr ? manager->GetLocalGUID() : std::string("0"));
}

// ---- NetworkViewID -----------------------------------------------------------------------

// The managed id has the engine's layout (level prefix, id, type).
static_assert(sizeof(NetworkViewID) == 12);

int32_t OwnerOf(const NetworkViewID& id)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr ? manager->GetViewIDAllocator().FindOwner(id) : -1;
}

void NetworkViewID_INTERNAL_get_unassigned(NetworkViewID* out)
{
    *out = NetworkViewID::GetUnassigned();
}

int32_t NetworkViewID_INTERNAL_CALL_Internal_IsMine(const NetworkViewID* id)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    return manager != nullptr && OwnerOf(*id) == manager->GetPlayerID() ? 1 : 0;
}

int32_t NetworkViewID_INTERNAL_CALL_Internal_GetOwner(const NetworkViewID* id, int32_t* player)
{
    *player = OwnerOf(*id);
    return *player;
}

ScriptingStringPtr NetworkViewID_INTERNAL_CALL_Internal_GetString(const NetworkViewID* id)
{
    return Text(id->ToString());
}

int32_t NetworkViewID_INTERNAL_CALL_Internal_Compare(const NetworkViewID* a, const NetworkViewID* b)
{
    return *a == *b ? 1 : 0;
}

ScriptingObjectPtr NetworkView_INTERNAL_CALL_Find(const NetworkViewID* id)
{
    NetworkManager* manager = GetNetworkManagerPtr();
    NetworkViewLink* link = manager != nullptr ? manager->ViewIDToNetworkView(*id) : nullptr;
    return GetManagedWrapper(dynamic_cast<NetworkView*>(link));
}

// The null view of the network view class (the class is looked up, as for any view).
ScriptingObjectPtr NetworkMessageInfo_NullNetworkView()
{
    FindManagedClassForClassID(NetworkView::kClassID);
    return nullptr;
}

// ---- BitStream ---------------------------------------------------------------------------

BitStream& Stream(ScriptingObjectPtr self)
{
    BitStream* stream = self != nullptr ? *static_cast<BitStream**>(ManagedObjectUnbox(self)) : nullptr;
    if (stream == nullptr)
        ThrowManagedNullReferenceException("CHECK_PTR");
    return *stream;
}

// Any non-zero integer is true; the variable is left 1 or 0.
void BitStream_Serializeb(ScriptingObjectPtr self, int32_t* value)
{
    bool flag = *value != 0;
    Stream(self).Serializeb(flag);
    *value = flag ? 1 : 0;
}

// Eight bits: the first byte of the char's storage; a read leaves the other byte alone.
void BitStream_Serializec(ScriptingObjectPtr self, char16_t* value)
{
    Stream(self).Serializec(*reinterpret_cast<char*>(value));
}

void BitStream_Serializes(ScriptingObjectPtr self, int16_t* value)
{
    Stream(self).Serializes(*value);
}

void BitStream_Serializei(ScriptingObjectPtr self, int32_t* value)
{
    Stream(self).Serializei(*value);
}

void BitStream_Serializef(ScriptingObjectPtr self, float* value, float maxDelta)
{
    Stream(self).Serializef(*value, maxDelta);
}

// The managed quaternion and vector are plain floats in the engine's order.
void BitStream_INTERNAL_CALL_Serializeq(ScriptingObjectPtr self, Quaternionf* value, float maxDelta)
{
    Stream(self).Serializeq(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializev(ScriptingObjectPtr self, Vector3f* value, float maxDelta)
{
    Stream(self).Serializev(*value, maxDelta);
}

void BitStream_INTERNAL_CALL_Serializen(ScriptingObjectPtr self, NetworkViewID* value)
{
    Stream(self).Serializen(*value);
}

int32_t BitStream_get_isReading(ScriptingObjectPtr self)
{
    return Stream(self).IsReading() ? 1 : 0;
}

int32_t BitStream_get_isWriting(ScriptingObjectPtr self)
{
    return Stream(self).IsWriting() ? 1 : 0;
}

// Written from the managed text (null as empty); read into a new managed string.
void BitStream_Serialize(ScriptingObjectPtr self, ScriptingStringPtr* value)
{
    BitStream& stream = Stream(self);
    std::string text;
    if (stream.IsWriting() && *value != nullptr) {
        EngineString utf8 = ManagedStringToUtf8(*value);
        text.assign(utf8.c_str(), utf8.size());
    }
    stream.Serialize(text);
    if (stream.IsReading())
        *value = Text(text);
}

// ---- the network views' bridge -----------------------------------------------------------

// The managed message information has the engine's layout.
static_assert(sizeof(NetworkMessageInfo) == 24 && offsetof(NetworkMessageInfo, sender) == 8 &&
              offsetof(NetworkMessageInfo, viewID) == 12);

ScriptBehaviour* ScriptOf(Component& script)
{
    return dynamic_cast<ScriptBehaviour*>(&script);
}

RPCParameterKind KindOf(ScriptingTypePtr type)
{
    const EngineScriptingClasses& classes = GetEngineScriptingClasses();
    switch (ManagedTypeRecordGetKind(type)) {
    case 0x02:
        return kRPCParameterBool;
    case 0x08:
        return kRPCParameterInt;
    case 0x0c:
        return kRPCParameterFloat;
    case 0x0e:
        return kRPCParameterString;
    case 0x11: {
        ScriptingClassPtr klass = ManagedTypeRecordGetClassOrElementClass(type);
        if (klass == nullptr)
            return kRPCParameterUnsupported;
        if (klass == classes.Class(classes.networkPlayer))
            return kRPCParameterNetworkPlayer;
        if (klass == classes.Class(classes.networkViewID))
            return kRPCParameterNetworkViewID;
        if (klass == classes.Class(classes.vector3))
            return kRPCParameterVector3;
        if (klass == classes.Class(classes.quaternion))
            return kRPCParameterQuaternion;
        if (klass == classes.Class(classes.networkMessageInfo))
            return kRPCParameterMessageInfo;
        return kRPCParameterUnsupported;
    }
    default:
        return kRPCParameterUnsupported;
    }
}

class ScriptNetworkBridge final : public INetworkScriptBridge
{
public:
    int FindRPCMethod(Component& script, const char* name, RPCMethod& method) override
    {
        ScriptBehaviour* behaviour = ScriptOf(script);
        ScriptingClassPtr klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        ScriptingMethodPtr found = klass != nullptr ? ScriptingInvocation::ForClassMethod(klass, name) : nullptr;
        if (found == nullptr)
            return 0;
        const char* className = ManagedClassGetName(klass);
        const EngineScriptingClasses& classes = GetEngineScriptingClasses();
        ScriptingClassPtr attribute = classes.Class(classes.rpc);
        if (attribute == nullptr || !ManagedMethodHasAttribute(found, attribute)) {
            ReportLogMessageFormat(kLogModeError, script.GetInstanceID(), __LINE__,
                                   "The method '%s' of '%s' is called remotely but is not marked with the RPC "
                                   "attribute.",
                                   name, className);
            return -1;
        }
        method.handle = const_cast<TarnicMethodInfo*>(found);
        method.name = name;
        method.className = className;
        method.parameters.clear();
        FillParameters(found, method);
        return 1;
    }

    bool InvokeRPCMethod(Component& script, const RPCMethod& method, const std::vector<RPCArgument>& arguments) override
    {
        ScriptBehaviour* behaviour = ScriptOf(script);
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        if (instance == nullptr || arguments.size() > ScriptingArgumentList::kMaxArguments)
            return false;
        ScriptingInvocation invocation(instance, static_cast<ScriptingMethodPtr>(method.handle));
        invocation.m_ObjectInstanceIDContextForException = script.GetInstanceID();
        for (const RPCArgument& argument : arguments) {
            void* value = const_cast<void*>(argument.value);
            switch (argument.type.kind) {
            case kRPCParameterBool:
                invocation.m_Arguments.PushBoolean(*static_cast<const uint8_t*>(value) != 0);
                break;
            case kRPCParameterInt:
                invocation.m_Arguments.PushInt(*static_cast<const int32_t*>(value));
                break;
            case kRPCParameterFloat:
                invocation.m_Arguments.PushFloat(*static_cast<const float*>(value));
                break;
            case kRPCParameterString:
                if (value == nullptr)
                    invocation.m_Arguments.PushObject(nullptr);
                else
                    invocation.m_Arguments.PushObject(
                        ManagedStringFromUtf8Bytes(static_cast<const char*>(value), argument.count));
                break;
            case kRPCParameterNetworkPlayer:
            case kRPCParameterNetworkViewID:
            case kRPCParameterVector3:
            case kRPCParameterQuaternion:
            case kRPCParameterMessageInfo:
                invocation.m_Arguments.PushStruct(value);
                break;
            default:
                return false;
            }
        }
        ScriptingObjectPtr exception = nullptr;
        invocation.Call(&exception);
        return exception == nullptr;
    }

    // The stream handed to the script is emptied afterwards: a script that keeps it gets
    // CHECK_PTR instead of a serializer that is gone.
    bool SerializeScript(Component& script, BitStream& serializer, const NetworkMessageInfo& info) override
    {
        ScriptBehaviour* behaviour = ScriptOf(script);
        ScriptingObjectPtr instance = behaviour != nullptr ? behaviour->GetInstance() : nullptr;
        const EngineScriptingClasses& classes = GetEngineScriptingClasses();
        ScriptingClassPtr streamClass = classes.Class(classes.bitStream);
        if (instance == nullptr || streamClass == nullptr)
            return false;
        ScriptingMethodPtr method =
            ScriptingInvocation::ForClassMethod(behaviour->GetClass(), "OnSerializeNetworkView");
        if (method == nullptr)
            return false;
        ScriptingObjectPtr stream = ManagedObjectNew(streamClass);
        BitStream** slot = static_cast<BitStream**>(ManagedObjectUnbox(stream));
        *slot = &serializer;
        NetworkMessageInfo copy = info;
        ScriptingInvocation invocation(instance, method);
        invocation.m_ObjectInstanceIDContextForException = script.GetInstanceID();
        invocation.m_Arguments.PushObject(stream);
        invocation.m_Arguments.PushStruct(&copy);
        ScriptingObjectPtr exception = nullptr;
        invocation.Call(&exception);
        *slot = nullptr;
        return true;
    }

    bool FindOnNetworkInstantiate(Component& script, RPCMethod& method) override
    {
        ScriptBehaviour* behaviour = ScriptOf(script);
        ScriptingClassPtr klass = behaviour != nullptr ? behaviour->GetClass() : nullptr;
        ScriptingMethodPtr found =
            klass != nullptr ? ScriptingInvocation::ForClassMethod(klass, "OnNetworkInstantiate") : nullptr;
        if (found == nullptr)
            return false;
        method.handle = const_cast<TarnicMethodInfo*>(found);
        method.name = "OnNetworkInstantiate";
        method.className = ManagedClassGetName(klass);
        method.parameters.clear();
        FillParameters(found, method);
        return true;
    }

    bool HasScriptInstance(Component& script) override
    {
        ScriptBehaviour* behaviour = ScriptOf(script);
        return behaviour != nullptr && behaviour->GetInstance() != nullptr;
    }

private:
    static void FillParameters(ScriptingMethodPtr found, RPCMethod& method)
    {
        const int count = ManagedMethodGetParameterCount(found);
        for (int i = 0; i < count; ++i) {
            RPCParameterType type;
            type.kind = KindOf(ManagedMethodGetParameterTypeRecord(found, i));
            method.parameters.push_back(type);
        }
    }
};

ScriptNetworkBridge s_Bridge;

} // namespace

void RegisterNetworkBindings()
{
    SetNetworkScriptBridge(&s_Bridge);
#define VORLA_PLAYER(name) RegisterBinding("VorlaEngine.NetworkPlayer::" #name, &NetworkPlayer_##name)
    VORLA_PLAYER(Internal_GetIPAddress);
    VORLA_PLAYER(Internal_GetPort);
    VORLA_PLAYER(Internal_GetExternalIP);
    VORLA_PLAYER(Internal_GetExternalPort);
    VORLA_PLAYER(Internal_GetLocalIP);
    VORLA_PLAYER(Internal_GetLocalPort);
    VORLA_PLAYER(Internal_GetPlayerIndex);
    VORLA_PLAYER(Internal_GetGUID);
    VORLA_PLAYER(Internal_GetLocalGUID);
#undef VORLA_PLAYER
#define VORLA_VIEW_ID(name) RegisterBinding("VorlaEngine.NetworkViewID::" #name, &NetworkViewID_##name)
    VORLA_VIEW_ID(INTERNAL_get_unassigned);
    VORLA_VIEW_ID(INTERNAL_CALL_Internal_IsMine);
    VORLA_VIEW_ID(INTERNAL_CALL_Internal_GetOwner);
    VORLA_VIEW_ID(INTERNAL_CALL_Internal_GetString);
    VORLA_VIEW_ID(INTERNAL_CALL_Internal_Compare);
#undef VORLA_VIEW_ID
    RegisterBinding("VorlaEngine.NetworkView::INTERNAL_CALL_Find", &NetworkView_INTERNAL_CALL_Find);
#define VORLA_STREAM(name) RegisterBinding("VorlaEngine.BitStream::" #name, &BitStream_##name)
    VORLA_STREAM(Serializeb);
    VORLA_STREAM(Serializec);
    VORLA_STREAM(Serializes);
    VORLA_STREAM(Serializei);
    VORLA_STREAM(Serializef);
    VORLA_STREAM(INTERNAL_CALL_Serializeq);
    VORLA_STREAM(INTERNAL_CALL_Serializev);
    VORLA_STREAM(INTERNAL_CALL_Serializen);
    VORLA_STREAM(get_isReading);
    VORLA_STREAM(get_isWriting);
    VORLA_STREAM(Serialize);
#undef VORLA_STREAM
    RegisterBinding("VorlaEngine.NetworkMessageInfo::NullNetworkView", &NetworkMessageInfo_NullNetworkView);
}
