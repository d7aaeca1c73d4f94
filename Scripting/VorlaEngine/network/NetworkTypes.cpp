// The members of the legacy multiplayer types: wrappers of the internal calls over the
// network manager, its view ids and the engine's bit stream.
#include "Scripting/VorlaEngine/network/NetworkTypes.h"

#include <string>

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"
#include "Scripting/VorlaEngine/math/MathSupport.h"

namespace VorlaEngine {

// ---- NetworkPlayer -----------------------------------------------------------------------

namespace {

int32_t LocalPlayerIndex()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetPlayerIndex()")();
}

} // namespace

NetworkPlayer::NetworkPlayer(Ref<System::String>, int32_t)
{
    Debug::LogError(Ref<System::Object>(tarnic_string_new(
        "A NetworkPlayer is not made from an address and port: use the players the Network class reports.")));
    index = 0;
}

NetworkPlayer NetworkPlayer::get_unassigned()
{
    return FromIndex(-1);
}

// This peer's own values come from the peer; any other index from the connection layer.
Ref<System::String> NetworkPlayer::get_ipAddress() const
{
    if (index == LocalPlayerIndex()) {
        typedef System::String* (*Native)();
        return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetLocalIP()")();
    }
    typedef System::String* (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)")(index);
}

int32_t NetworkPlayer::get_port() const
{
    if (index == LocalPlayerIndex()) {
        typedef int32_t (*Native)();
        return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetLocalPort()")();
    }
    typedef int32_t (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetPort(System.Int32)")(index);
}

Ref<System::String> NetworkPlayer::get_guid() const
{
    if (index == LocalPlayerIndex()) {
        typedef System::String* (*Native)();
        return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetLocalGUID()")();
    }
    typedef System::String* (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetGUID(System.Int32)")(index);
}

Ref<System::String> NetworkPlayer::get_externalIP()
{
    typedef System::String* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetExternalIP()")();
}

int32_t NetworkPlayer::get_externalPort()
{
    typedef int32_t (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkPlayer::Internal_GetExternalPort()")();
}

bool NetworkPlayer::Equals(Ref<TarnicObject> other) const
{
    const NetworkPlayer* player = MathSupport::UnboxSame<NetworkPlayer>(other);
    return player != nullptr && player->index == index;
}

Ref<System::String> NetworkPlayer::ToString() const
{
    return tarnic_string_new(std::to_string(index).c_str());
}

// ---- NetworkViewID -----------------------------------------------------------------------

NetworkViewID NetworkViewID::get_unassigned()
{
    NetworkViewID id = {};
    typedef void (*Native)(NetworkViewID*);
    TARNIC_ICALL(Native, "VorlaEngine.NetworkViewID::INTERNAL_get_unassigned(VorlaEngine.NetworkViewID&)")(&id);
    return id;
}

bool NetworkViewID::get_isMine() const
{
    NetworkViewID id = *this;
    typedef int32_t (*Native)(NetworkViewID*);
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine(VorlaEngine.NetworkViewID&)")(
               &id) != 0;
}

NetworkPlayer NetworkViewID::get_owner() const
{
    NetworkViewID id = *this;
    NetworkPlayer owner = NetworkPlayer::get_unassigned();
    typedef int32_t (*Native)(NetworkViewID*, NetworkPlayer*);
    TARNIC_ICALL(Native, "VorlaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(VorlaEngine.NetworkViewID&,"
                         "VorlaEngine.NetworkPlayer&)")
    (&id, &owner);
    return owner;
}

Ref<System::String> NetworkViewID::ToString() const
{
    NetworkViewID id = *this;
    typedef System::String* (*Native)(NetworkViewID*);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(VorlaEngine.NetworkViewID&)")(&id);
}

bool NetworkViewID::op_Equality(NetworkViewID a, NetworkViewID b)
{
    typedef int32_t (*Native)(NetworkViewID*, NetworkViewID*);
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(VorlaEngine.NetworkViewID&,"
                                "VorlaEngine.NetworkViewID&)")(&a, &b) != 0;
}

bool NetworkViewID::Equals(Ref<TarnicObject> other) const
{
    const NetworkViewID* id = MathSupport::UnboxSame<NetworkViewID>(other);
    return id != nullptr && op_Equality(*this, *id);
}

// ---- NetworkView and NetworkMessageInfo --------------------------------------------------

Ref<NetworkView> NetworkView::Find(NetworkViewID viewID)
{
    typedef NetworkView* (*Native)(NetworkViewID*);
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkView::INTERNAL_CALL_Find(VorlaEngine.NetworkViewID&)")(&viewID);
}

Ref<NetworkView> NetworkMessageInfo::NullNetworkView()
{
    typedef NetworkView* (*Native)();
    return TARNIC_ICALL(Native, "VorlaEngine.NetworkMessageInfo::NullNetworkView()")();
}

Ref<NetworkView> NetworkMessageInfo::get_networkView() const
{
    if (NetworkViewID::op_Equality(m_ViewID, NetworkViewID::get_unassigned())) {
        Debug::LogError(Ref<System::Object>(
            tarnic_string_new("No NetworkView is assigned to this NetworkMessageInfo object. Note that "
                              "NetworkMessageInfo is zeroed when used in OnSerializeNetworkView().")));
        return NullNetworkView();
    }
    return NetworkView::Find(m_ViewID);
}

// ---- BitStream ---------------------------------------------------------------------------

void BitStream::Serialize(bool& value)
{
    int32_t number = value ? 1 : 0;
    typedef void (*Native)(BitStream*, int32_t*);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::Serializeb(System.Int32&)")(this, &number);
    value = number != 0;
}

void BitStream::Serialize(char16_t& value)
{
    typedef void (*Native)(BitStream*, char16_t*);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::Serializec(System.Char&)")(this, &value);
}

void BitStream::Serialize(int16_t& value)
{
    typedef void (*Native)(BitStream*, int16_t*);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::Serializes(System.Int16&)")(this, &value);
}

void BitStream::Serialize(int32_t& value)
{
    typedef void (*Native)(BitStream*, int32_t*);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::Serializei(System.Int32&)")(this, &value);
}

void BitStream::Serialize(float& value, float maxDelta)
{
    typedef void (*Native)(BitStream*, float*, float);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::Serializef(System.Single&,System.Single)")(this, &value, maxDelta);
}

void BitStream::Serialize(Quaternion& value, float maxDelta)
{
    typedef void (*Native)(BitStream*, Quaternion*, float);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::INTERNAL_CALL_Serializeq(VorlaEngine.BitStream,VorlaEngine."
                         "Quaternion&,System.Single)")
    (this, &value, maxDelta);
}

void BitStream::Serialize(Vector3& value, float maxDelta)
{
    typedef void (*Native)(BitStream*, Vector3*, float);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::INTERNAL_CALL_Serializev(VorlaEngine.BitStream,VorlaEngine."
                         "Vector3&,System.Single)")
    (this, &value, maxDelta);
}

void BitStream::Serialize(NetworkPlayer& value)
{
    int32_t index = value.index;
    Serialize(index);
    value.index = index;
}

void BitStream::Serialize(NetworkViewID& viewID)
{
    typedef void (*Native)(BitStream*, NetworkViewID*);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::INTERNAL_CALL_Serializen(VorlaEngine.BitStream,VorlaEngine."
                         "NetworkViewID&)")
    (this, &viewID);
}

void BitStream::Serialize(Ref<System::String>& value)
{
    System::String* text = value.Get();
    typedef void (*Native)(BitStream*, System::String**);
    TARNIC_ICALL(Native, "VorlaEngine.BitStream::Serialize(System.String&)")(this, &text);
    value = text;
}

bool BitStream::get_isReading()
{
    typedef int32_t (*Native)(BitStream*);
    return TARNIC_ICALL(Native, "VorlaEngine.BitStream::get_isReading()")(this) != 0;
}

bool BitStream::get_isWriting()
{
    typedef int32_t (*Native)(BitStream*);
    return TARNIC_ICALL(Native, "VorlaEngine.BitStream::get_isWriting()")(this) != 0;
}

} // namespace VorlaEngine

using namespace VorlaEngine;

TARNIC_DEFINE_CLASS(VorlaEngine::RPC, "VorlaEngine", "RPC", TarnicNoMembers)

TARNIC_DEFINE_STRUCT(VorlaEngine::NetworkPlayer, "VorlaEngine", "NetworkPlayer", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::NetworkPlayer V;
    TARNIC_STRUCT_FIELD(b, V, index);
    TARNIC_METHOD(b, V, get_unassigned);
    TARNIC_METHOD(b, V, get_ipAddress);
    TARNIC_METHOD(b, V, get_port);
    TARNIC_METHOD(b, V, get_guid);
    TARNIC_METHOD(b, V, get_externalIP);
    TARNIC_METHOD(b, V, get_externalPort);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, op_Inequality);
    TARNIC_METHOD(b, V, Equals);
    TARNIC_METHOD(b, V, GetHashCode);
    TARNIC_METHOD(b, V, ToString);
})

TARNIC_DEFINE_STRUCT(VorlaEngine::NetworkViewID, "VorlaEngine", "NetworkViewID", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::NetworkViewID V;
    TARNIC_STRUCT_FIELD(b, V, a);
    TARNIC_STRUCT_FIELD(b, V, b);
    TARNIC_STRUCT_FIELD(b, V, c);
    TARNIC_METHOD(b, V, get_unassigned);
    TARNIC_METHOD(b, V, get_isMine);
    TARNIC_METHOD(b, V, get_owner);
    TARNIC_METHOD(b, V, ToString);
    TARNIC_METHOD(b, V, op_Equality);
    TARNIC_METHOD(b, V, op_Inequality);
    TARNIC_METHOD(b, V, Equals);
    TARNIC_METHOD(b, V, GetHashCode);
})

TARNIC_DEFINE_STRUCT(VorlaEngine::NetworkMessageInfo, "VorlaEngine", "NetworkMessageInfo", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::NetworkMessageInfo V;
    TARNIC_STRUCT_FIELD(b, V, m_TimeStamp);
    TARNIC_STRUCT_FIELD(b, V, m_Sender);
    TARNIC_STRUCT_FIELD(b, V, m_ViewID);
    TARNIC_METHOD(b, V, get_timestamp);
    TARNIC_METHOD(b, V, get_sender);
    TARNIC_METHOD(b, V, get_networkView);
})

TARNIC_DEFINE_CLASS(VorlaEngine::NetworkView, "VorlaEngine", "NetworkView",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, VorlaEngine::NetworkView, Find); })

TARNIC_DEFINE_CLASS(VorlaEngine::BitStream, "VorlaEngine", "BitStream", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::BitStream V;
    b.Field("m_Ptr", &V::m_Ptr, kTarnicFieldNotSerialized);
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(bool&));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(char16_t&));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(int16_t&));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(int32_t&));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(float&, float));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(VorlaEngine::Quaternion&, float));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(VorlaEngine::Vector3&, float));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(VorlaEngine::NetworkPlayer&));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(VorlaEngine::NetworkViewID&));
    VORLA_OVERLOAD(b, V, Serialize, void(V::*)(Ref<System::String>&));
    TARNIC_METHOD(b, V, get_isReading);
    TARNIC_METHOD(b, V, get_isWriting);
})

TARNIC_DEFINE_CLASS(VorlaEngine::HostData, "VorlaEngine", "HostData", [](TarnicClassBuilder& b) {
    typedef VorlaEngine::HostData V;
    b.Field("m_Nat", &V::m_Nat);
    b.Field("m_GameType", &V::m_GameType);
    b.Field("m_GameName", &V::m_GameName);
    b.Field("m_ConnectedPlayers", &V::m_ConnectedPlayers);
    b.Field("m_PlayerLimit", &V::m_PlayerLimit);
    b.Field("m_IP", &V::m_IP);
    b.Field("m_Port", &V::m_Port);
    b.Field("m_PasswordProtected", &V::m_PasswordProtected);
    b.Field("m_Comment", &V::m_Comment);
    b.Field("m_GUID", &V::m_GUID);
    TARNIC_METHOD(b, V, get_useNat);
    TARNIC_METHOD(b, V, set_useNat);
    TARNIC_METHOD(b, V, get_gameType);
    TARNIC_METHOD(b, V, set_gameType);
    TARNIC_METHOD(b, V, get_gameName);
    TARNIC_METHOD(b, V, set_gameName);
    TARNIC_METHOD(b, V, get_connectedPlayers);
    TARNIC_METHOD(b, V, set_connectedPlayers);
    TARNIC_METHOD(b, V, get_playerLimit);
    TARNIC_METHOD(b, V, set_playerLimit);
    TARNIC_METHOD(b, V, get_ip);
    TARNIC_METHOD(b, V, set_ip);
    TARNIC_METHOD(b, V, get_port);
    TARNIC_METHOD(b, V, set_port);
    TARNIC_METHOD(b, V, get_passwordProtected);
    TARNIC_METHOD(b, V, set_passwordProtected);
    TARNIC_METHOD(b, V, get_comment);
    TARNIC_METHOD(b, V, set_comment);
    TARNIC_METHOD(b, V, get_guid);
    TARNIC_METHOD(b, V, set_guid);
})
