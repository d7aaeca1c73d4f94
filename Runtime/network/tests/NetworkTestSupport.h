// Shared pieces of the network manager tests: a component that records the network
// notifications, a log capture that keeps the log type, frames of the player loop on a
// fake real clock with one manager at a time in the manager context, and loopback peers.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Platform/raknet/StringCompressor.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/Component.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/testing/LogCapture.h"

struct NetworkNotification
{
    std::string message;
    int32_t value;
    NetworkManager* manager; // the manager whose frame sent it
};

class TestNetworkReceiver : public Component
{
    VORLA_OBJECT_CLASS(TestNetworkReceiver, Component, 7)

public:
    TestNetworkReceiver(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    static std::vector<NetworkNotification> s_Received;
    static NetworkManager* s_CurrentManager;
    // Called with each notification's name as it arrives (null: none).
    static inline std::function<void(const std::string&)> s_OnNotification;
};

// Stand-ins of a rigid body and of a script component, which the network views treat by
// class id.
class StandInBody : public Component
{
    VORLA_OBJECT_CLASS(StandInBody, Component, 54)

public:
    StandInBody(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
};

class StandInScript : public Behaviour
{
    VORLA_OBJECT_CLASS(StandInScript, Behaviour, 114)

public:
    StandInScript(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}
    // The view id of the GameObject's network view when this script woke (while recording).
    void AwakeAfterLoad(int mode) override
    {
        Behaviour::AwakeAfterLoad(mode);
        if (s_RecordAwake && GetGameObjectPtr() != nullptr)
            if (Component* view = GetGameObjectPtr()->FindComponentOfType(NetworkView::kClassID))
                s_ViewIDsAtAwake.push_back(static_cast<NetworkView*>(view)->GetViewID());
    }
    static inline bool s_RecordAwake = false;
    static inline std::vector<NetworkViewID> s_ViewIDsAtAwake;

protected:
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}
};

void RegisterNetworkTestClasses();

// The program's mode that runs a network view client for a parent test:
// "<program> --network-view-client <server port>"; -1 in any other mode.
inline constexpr const char* kNetworkViewClientMode = "--network-view-client";
int RunNetworkViewClient(int argc, char** argv);
void RegisterNetworkTestHandlers();

// A kit peer on 127.0.0.1 the test drives by hand (a fake proxy, tester or server).
class LoopbackPeer
{
public:
    explicit LoopbackPeer(uint16_t incoming = 8)
    {
        RakNet::SocketDescriptor socket(0, "127.0.0.1");
        m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
        m_Peer->Startup(8, 1, &socket, 1);
        m_Peer->SetMaximumIncomingConnections(incoming);
    }
    ~LoopbackPeer() { RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer); }
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    RakNet::RakPeerInterface& Peer() { return *m_Peer; }
    RakNet::SystemAddress Address() const { return m_Peer->GetInternalID(); }
    // Keeps every packet received so far, calls included.
    void Pump()
    {
        while (RakNet::Packet* packet = m_Peer->ReceiveIgnoreRPC()) {
            received.push_back(
                {packet->systemAddress, std::vector<uint8_t>(packet->data, packet->data + packet->length)});
            m_Peer->DeallocatePacket(packet);
        }
    }
    const std::vector<uint8_t>* FirstWithID(uint8_t id) const
    {
        for (const auto& entry : received)
            if (!entry.second.empty() && entry.second[0] == id)
                return &entry.second;
        return nullptr;
    }
    bool Send(const RakNet::BitStream& stream, const RakNet::SystemAddress& to)
    {
        return m_Peer->Send(&stream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false);
    }

    std::vector<std::pair<RakNet::SystemAddress, std::vector<uint8_t>>> received;

private:
    RakNet::RakPeerInterface* m_Peer;
};

inline double gNetworkTestNow = 100.0;
inline double NetworkTestClock()
{
    return gNetworkTestNow;
}

class NetworkManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gNetworkTestNow = 100.0;
        SetRealClockSource(&NetworkTestClock);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Time->Reset();
        m_Time->ResetTime(true);
        SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        m_Delayed = static_cast<DelayedCallManager*>(
            CreateObjectByClassID(DelayedCallManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        SetManagerInContext(ManagerContext::kDelayedCallManager, m_Delayed);
        m_Receiver = New<GameObject>();
        m_Receiver->SetSelfActiveFlag(true);
        m_Receiver->AwakeAfterLoad(4);
        m_Receiver->AppendComponent(*New<Transform>());
        m_Receiver->AppendComponent(*New<TestNetworkReceiver>());
        TestNetworkReceiver::s_Received.clear();
    }
    void TearDown() override
    {
        SetManagerInContext(ManagerContext::kNetworkManager, nullptr);
        for (NetworkManager* manager : m_Managers)
            DestroySingleObject(manager);
        while (m_Receiver->GetComponentCount() > 0) {
            Component* component = m_Receiver->GetComponentAtIndex(m_Receiver->GetComponentCount() - 1);
            m_Receiver->RemoveComponentAtIndex(static_cast<int>(m_Receiver->GetComponentCount()) - 1);
            DestroySingleObject(component);
        }
        DestroySingleObject(m_Receiver);
        SetManagerInContext(ManagerContext::kDelayedCallManager, nullptr);
        DestroySingleObject(m_Delayed);
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        SetRealClockSource(nullptr);
        TestNetworkReceiver::s_Received.clear();
    }

    template <class T> T* New()
    {
        Object* object = CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        return static_cast<T*>(object);
    }
    NetworkManager* NewManager(int32_t debugLevel = 0)
    {
        NetworkManager* manager = New<NetworkManager>();
        manager->SetBindHost("127.0.0.1");
        manager->SetDebugLevel(debugLevel);
        m_Managers.push_back(manager);
        return manager;
    }
    // One player-loop frame with this manager in the context slot.
    void Frame(NetworkManager* manager)
    {
        SetManagerInContext(ManagerContext::kNetworkManager, manager);
        TestNetworkReceiver::s_CurrentManager = manager;
        PlayerLoop();
        TestNetworkReceiver::s_CurrentManager = nullptr;
    }
    // Frames of every manager (and pumps of the loopback peers) until done() holds, at
    // most about four seconds; the real clock's stand-in moves clockStep seconds a frame.
    template <class Done>
    bool RunUntil(std::initializer_list<NetworkManager*> managers, Done done,
                  std::initializer_list<LoopbackPeer*> peers = {}, double clockStep = 0.0)
    {
        for (int i = 0; i < 2000; ++i) {
            gNetworkTestNow += clockStep;
            for (NetworkManager* manager : managers)
                Frame(manager);
            for (LoopbackPeer* peer : peers)
                peer->Pump();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Queues a packet on the manager's peer as if sender had sent it.
    static void Inject(NetworkManager& manager, const std::vector<uint8_t>& bytes, const RakNet::SystemAddress& sender)
    {
        RakNet::Packet* packet = manager.GetPeer()->AllocatePacket(static_cast<uint32_t>(bytes.size()));
        std::copy(bytes.begin(), bytes.end(), packet->data);
        packet->systemAddress = sender;
        manager.GetPeer()->PushBackPacket(packet, false);
    }
    static std::vector<NetworkNotification> Received(const char* message, NetworkManager* manager = nullptr)
    {
        std::vector<NetworkNotification> out;
        for (const NetworkNotification& n : TestNetworkReceiver::s_Received)
            if (n.message == message && (manager == nullptr || n.manager == manager))
                out.push_back(n);
        return out;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
    GameObject* m_Receiver = nullptr;
    std::vector<NetworkManager*> m_Managers;
};

inline RakNet::SystemAddress Address(const char* text)
{
    RakNet::SystemAddress address;
    address.FromString(text);
    return address;
}

inline std::vector<uint8_t> Bytes(const RakNet::BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

inline std::vector<uint8_t> RequestInit()
{
    RakNet::BitStream stream;
    stream.Write(static_cast<uint8_t>(ID_REQUEST_CLIENT_INIT));
    stream.Write(static_cast<int32_t>(1));
    return Bytes(stream);
}

// The relay proxy's header: id, the client's address with every bit inverted, its port.
inline void WriteRelayedHeader(RakNet::BitStream& stream, uint8_t id, const RakNet::SystemAddress& client)
{
    stream.Write(id);
    const uint32_t inverted = ~client.binaryAddress;
    stream.Write(reinterpret_cast<const char*>(&inverted), 4);
    stream.Write(client.port);
}

// A kit call packet as a peer sends it.
inline std::vector<uint8_t> CallPacket(const char* name, const RakNet::BitStream& parameters)
{
    RakNet::BitStream stream;
    stream.Write(static_cast<uint8_t>(RakNet::ID_RPC));
    RakNet::StringCompressor::Instance()->EncodeString(name, 256, &stream);
    stream.Write(parameters.GetNumberOfBitsUsed());
    stream.WriteBits(parameters.GetData(), parameters.GetNumberOfBitsUsed(), false);
    return Bytes(stream);
}

// A received call packet taken apart: the name, the timestamp (0 without one) and the bits.
struct ReceivedCall
{
    std::string name;
    RakNet::RakNetTime timestamp = 0;
    RakNet::BitStream bits;
};

inline bool ParseCallPacket(const std::vector<uint8_t>& packet, ReceivedCall& out)
{
    RakNet::BitStream stream(packet.data(), packet.size());
    uint8_t id = 0;
    if (!stream.Read(id))
        return false;
    if (id == RakNet::ID_TIMESTAMP && !(stream.Read(out.timestamp) && stream.Read(id)))
        return false;
    uint32_t bits = 0;
    if (id != RakNet::ID_RPC || !RakNet::StringCompressor::Instance()->DecodeString(&out.name, 256, &stream) ||
        !stream.Read(bits))
        return false;
    std::vector<uint8_t> data((bits + 7) / 8 + 1, 0);
    if (bits > 0 && !stream.ReadBits(data.data(), bits, false))
        return false;
    out.bits = RakNet::BitStream();
    out.bits.WriteBits(data.data(), bits, false);
    return true;
}
