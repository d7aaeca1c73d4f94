// The scripts' faces of legacy multiplayer: players by index, network view ids, the
// information of a received message, the stream a view's state is serialized through,
// view lookup by id and the master server's host record. Every member that needs the
// engine forwards to an internal call.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/reflection/TarnicAttribute.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"

namespace VorlaEngine {

// On a script method: other peers may call it remotely.
class RPC final : public System::Attribute
{
    TARNIC_CLASS(RPC, System::Attribute)
};

struct NetworkPlayer
{
    TARNIC_STRUCT(NetworkPlayer)

    NetworkPlayer() = default;
    // Logs an error: players are not made from an address; the index becomes 0.
    NetworkPlayer(Ref<System::String> ip, int32_t port);
    static NetworkPlayer get_unassigned();
    static NetworkPlayer FromIndex(int32_t index)
    {
        NetworkPlayer player;
        player.index = index;
        return player;
    }

    Ref<System::String> get_ipAddress() const;
    int32_t get_port() const;
    Ref<System::String> get_guid() const;
    static Ref<System::String> get_externalIP();
    static int32_t get_externalPort();
    static bool op_Equality(NetworkPlayer a, NetworkPlayer b) { return a.index == b.index; }
    static bool op_Inequality(NetworkPlayer a, NetworkPlayer b) { return a.index != b.index; }
    bool Equals(Ref<TarnicObject> other) const;
    int32_t GetHashCode() const { return index; }
    Ref<System::String> ToString() const;

    int32_t index; // -1 unassigned
};

struct NetworkViewID
{
    TARNIC_STRUCT(NetworkViewID)

    static NetworkViewID get_unassigned();
    bool get_isMine() const;
    NetworkPlayer get_owner() const;
    Ref<System::String> ToString() const;
    static bool op_Equality(NetworkViewID a, NetworkViewID b);
    static bool op_Inequality(NetworkViewID a, NetworkViewID b) { return !op_Equality(a, b); }
    bool Equals(Ref<TarnicObject> other) const;
    int32_t GetHashCode() const { return static_cast<int32_t>(a ^ b ^ c); }

    // The engine's layout: level prefix, id, type.
    uint32_t a;
    uint32_t b;
    int32_t c;
};

class NetworkView final : public Behaviour
{
    TARNIC_CLASS(NetworkView, Behaviour)
    // Null when no view has the id (the engine logs it).
    static Ref<NetworkView> Find(NetworkViewID viewID);
};

struct NetworkMessageInfo
{
    TARNIC_STRUCT(NetworkMessageInfo)

    double get_timestamp() const { return m_TimeStamp; }
    NetworkPlayer get_sender() const { return m_Sender; }
    // Logs an error and gives null for a message without a view.
    Ref<NetworkView> get_networkView() const;

    double m_TimeStamp;
    NetworkPlayer m_Sender;
    NetworkViewID m_ViewID;

private:
    static Ref<NetworkView> NullNetworkView();
};

// Reads into each argument when the stream reads, writes it when the stream writes.
class BitStream final : public System::Object
{
    TARNIC_CLASS(BitStream, System::Object)

    static constexpr float kDefaultMaxDelta = 0.00001f;

    void Serialize(bool& value);
    void Serialize(char16_t& value);
    void Serialize(int16_t& value);
    void Serialize(int32_t& value);
    void Serialize(float& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(Quaternion& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(Vector3& value, float maxDelta = kDefaultMaxDelta);
    void Serialize(NetworkPlayer& value);
    void Serialize(NetworkViewID& viewID);
    void Serialize(Ref<System::String>& value);
    bool get_isReading();
    bool get_isWriting();

    void* m_Ptr;
};

// A host of the master server's list.
class HostData final : public System::Object
{
    TARNIC_CLASS(HostData, System::Object)

    bool get_useNat() { return m_Nat != 0; }
    void set_useNat(bool value) { m_Nat = value ? 1 : 0; }
    Ref<System::String> get_gameType() { return m_GameType; }
    void set_gameType(Ref<System::String> value) { m_GameType = value; }
    Ref<System::String> get_gameName() { return m_GameName; }
    void set_gameName(Ref<System::String> value) { m_GameName = value; }
    int32_t get_connectedPlayers() { return m_ConnectedPlayers; }
    void set_connectedPlayers(int32_t value) { m_ConnectedPlayers = value; }
    int32_t get_playerLimit() { return m_PlayerLimit; }
    void set_playerLimit(int32_t value) { m_PlayerLimit = value; }
    Ref<Array<Ref<System::String>>> get_ip() { return m_IP; }
    void set_ip(Ref<Array<Ref<System::String>>> value) { m_IP = value; }
    int32_t get_port() { return m_Port; }
    void set_port(int32_t value) { m_Port = value; }
    bool get_passwordProtected() { return m_PasswordProtected != 0; }
    void set_passwordProtected(bool value) { m_PasswordProtected = value ? 1 : 0; }
    Ref<System::String> get_comment() { return m_Comment; }
    void set_comment(Ref<System::String> value) { m_Comment = value; }
    Ref<System::String> get_guid() { return m_GUID; }
    void set_guid(Ref<System::String> value) { m_GUID = value; }

    int32_t m_Nat;
    Ref<System::String> m_GameType;
    Ref<System::String> m_GameName;
    int32_t m_ConnectedPlayers;
    int32_t m_PlayerLimit;
    Ref<Array<Ref<System::String>>> m_IP;
    int32_t m_Port;
    int32_t m_PasswordProtected;
    Ref<System::String> m_Comment;
    Ref<System::String> m_GUID;
};

} // namespace VorlaEngine
