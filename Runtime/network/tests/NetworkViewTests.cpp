// Network views through the player loop: state kept in step between two managers on
// 127.0.0.1 (one run with the client in a child process), scope and initial-state bits,
// scene ids, the authority over state updates, and the script calls on views with their
// argument decoding, relay, buffer, removal, network instantiation and destruction, against
// a recording script bridge and loopback players.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <map>

#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkScriptBridge.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/network/tests/NetworkTestSupport.h"
#include "Runtime/physics/tests/NullPhysics.h"

extern char** environ;

namespace {

NetworkViewID Allocated(uint32_t id)
{
    NetworkViewID out;
    out.SetAllocatedID(id);
    return out;
}

NetworkViewID Scene(uint32_t id)
{
    NetworkViewID out;
    out.SetSceneID(id);
    return out;
}

bool Near(const Vector3f& a, const Vector3f& b)
{
    return std::abs(a.x - b.x) < 1e-4f && std::abs(a.y - b.y) < 1e-4f && std::abs(a.z - b.z) < 1e-4f;
}

// Bodies' states by body, as the physics module would keep them.
class RecordingPhysics : public NullPhysics
{
public:
    void SetRigidbodyState(Rigidbody& body, const RigidbodyState& state) override { states[&body] = state; }
    void GetRigidbodyState(Rigidbody& body, RigidbodyState& out) override
    {
        auto found = states.find(&body);
        out = found != states.end() ? found->second : RigidbodyState{};
    }
    std::map<const void*, RigidbodyState> states;
};

// Script methods by component and name, and the calls they received.
class RecordingBridge : public INetworkScriptBridge
{
public:
    struct Method
    {
        std::vector<RPCParameterType> parameters;
        bool fails = false;
    };
    struct Call
    {
        Component* script;
        std::string name;
        std::vector<RPCArgument> arguments;
        std::vector<std::vector<uint8_t>> values;
    };

    int FindRPCMethod(Component& script, const char* name, RPCMethod& method) override
    {
        auto found = methods.find({&script, name});
        if (found == methods.end())
            return 0;
        method.name = name;
        method.className = "TestScriptClass";
        method.parameters = found->second.parameters;
        method.handle = &found->second;
        return 1;
    }
    bool InvokeRPCMethod(Component& script, const RPCMethod& method, const std::vector<RPCArgument>& arguments) override
    {
        Call call{&script, method.name, arguments, {}};
        for (const RPCArgument& argument : arguments) {
            size_t size = 0;
            switch (argument.type.kind) {
            case kRPCParameterInt:
            case kRPCParameterFloat:
            case kRPCParameterNetworkPlayer:
                size = 4;
                break;
            case kRPCParameterArray:
                size = argument.count * 4;
                break;
            case kRPCParameterMessageInfo:
                size = sizeof(NetworkMessageInfo);
                break;
            case kRPCParameterString:
                size = argument.count;
                break;
            default:
                break;
            }
            const uint8_t* bytes = static_cast<const uint8_t*>(argument.value);
            call.values.emplace_back(bytes, bytes + (bytes != nullptr ? size : 0));
        }
        calls.push_back(call);
        return !static_cast<const Method*>(method.handle)->fails;
    }
    bool SerializeScript(Component&, BitStream&, const NetworkMessageInfo&) override { return false; }
    bool FindOnNetworkInstantiate(Component&, RPCMethod&) override { return false; }
    bool HasScriptInstance(Component&) override { return true; }

    std::map<std::pair<Component*, std::string>, Method> methods;
    std::vector<Call> calls;
};

int32_t IntAt(const std::vector<uint8_t>& bytes, size_t index = 0)
{
    int32_t value = 0;
    std::memcpy(&value, bytes.data() + index * 4, 4);
    return value;
}

class NetworkViewTest : public NetworkManagerTest
{
protected:
    void TearDown() override
    {
        SetNetworkScriptBridge(nullptr);
        for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
            GameObject* object = *it;
            while (object->GetComponentCount() > 0) {
                Component* component = object->GetComponentAtIndex(object->GetComponentCount() - 1);
                object->RemoveComponentAtIndex(static_cast<int>(object->GetComponentCount()) - 1);
                DestroySingleObject(component);
            }
            DestroySingleObject(object);
        }
        m_Objects.clear();
        NetworkManagerTest::TearDown();
    }

    // An active GameObject with a Transform, woken with manager in the context.
    GameObject* MakeObject(NetworkManager* manager, Transform* parent = nullptr)
    {
        SetManagerInContext(ManagerContext::kNetworkManager, manager);
        GameObject* object = New<GameObject>();
        object->SetSelfActiveFlag(true);
        object->AwakeAfterLoad(4);
        object->AppendComponent(*New<Transform>());
        if (parent != nullptr)
            object->GetTransform()->SetParent(parent, false);
        m_Objects.push_back(object);
        return object;
    }
    NetworkView* AddView(GameObject* object, NetworkManager* manager, const NetworkViewID& id, int sync,
                         Component* observed)
    {
        SetManagerInContext(ManagerContext::kNetworkManager, manager);
        NetworkView* view = New<NetworkView>();
        view->SetStateSynchronization(sync);
        view->SetObserved(observed);
        object->AppendComponent(*view);
        view->SetViewID(id);
        return view;
    }
    // Frames with the real clock's stand-in moving a tenth of a second each, so that every
    // frame is a send time; until done() holds, at most about three seconds.
    template <class Done>
    bool Run(std::initializer_list<NetworkManager*> managers, Done done, std::initializer_list<LoopbackPeer*> peers = {})
    {
        for (int i = 0; i < 1500; ++i) {
            gNetworkTestNow += 0.1;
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
    void Frames(std::initializer_list<NetworkManager*> managers, int count, std::initializer_list<LoopbackPeer*> peers = {})
    {
        int i = 0;
        Run(managers, [&] { return ++i >= count; }, peers);
    }
    bool ConnectClient(NetworkManager* server, NetworkManager* client)
    {
        if (client->Connect("127.0.0.1", server->GetPort(), "") != 0)
            return false;
        return Run({server, client}, [&] { return client->IsClient(); });
    }
    // A loopback peer that connects and asks to become a player.
    bool JoinAsPlayer(NetworkManager* server, LoopbackPeer& peer, std::initializer_list<LoopbackPeer*> others = {})
    {
        const int before = server->GetConnectionCount();
        if (!peer.Peer().Connect("127.0.0.1", server->GetPort(), nullptr, 0))
            return false;
        RakNet::SystemAddress serverAddress;
        if (!Run({server}, [&] {
                for (const auto& entry : peer.received)
                    if (!entry.second.empty() && entry.second[0] == RakNet::ID_CONNECTION_REQUEST_ACCEPTED) {
                        serverAddress = entry.first;
                        return true;
                    }
                return false;
            }, {&peer}))
            return false;
        std::vector<uint8_t> bytes = RequestInit();
        peer.Peer().Send(reinterpret_cast<const char*>(bytes.data()), static_cast<uint32_t>(bytes.size()),
                         RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, serverAddress, false);
        std::vector<LoopbackPeer*> pumped(others);
        pumped.push_back(&peer);
        for (int i = 0; i < 1500 && server->GetConnectionCount() == before; ++i) {
            Frame(server);
            for (LoopbackPeer* p : pumped)
                p->Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return server->GetConnectionCount() == before + 1;
    }
    // A state message as an owner's view would build it, from a view outside any manager.
    std::vector<uint8_t> StateMessage(const NetworkViewID& id, uint8_t messageID, bool delta, const Vector3f& position)
    {
        GameObject* object = MakeObject(nullptr);
        object->GetTransform()->SetLocalPosition(position);
        NetworkView* view = AddView(object, nullptr, id, delta ? 1 : 2, object->GetTransform());
        RakNet::BitStream stream;
        dynamic_array<uint8_t> state;
        view->Serialize(stream, delta ? &state : nullptr, nullptr, 0, messageID);
        return Bytes(stream);
    }

    std::vector<GameObject*> m_Objects;
};

TEST_F(NetworkViewTest, TransformStateReachesEveryPlayerAndUnchangedStateSendsNothing)
{
    NetworkManager* server = NewManager(2);
    NetworkManager* client = NewManager(2);
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    ASSERT_TRUE(ConnectClient(server, client));
    TypedLogCapture log;

    GameObject* owner = MakeObject(server);
    NetworkView* sent = AddView(owner, server, Allocated(5), 1, owner->GetTransform());
    GameObject* copy = MakeObject(client);
    AddView(copy, client, Allocated(5), 1, copy->GetTransform());
    // The view with synchronization 0 is listed apart and never sends.
    GameObject* quiet = MakeObject(server);
    AddView(quiet, server, Allocated(6), 0, quiet->GetTransform());
    GameObject* quietCopy = MakeObject(client);
    AddView(quietCopy, client, Allocated(6), 0, quietCopy->GetTransform());
    quiet->GetTransform()->SetLocalPosition(Vector3f(9, 9, 9));

    EXPECT_EQ(sent->GetOwnerAddress(), server->GetInternalAddress());
    owner->GetTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    ASSERT_TRUE(Run({server, client}, [&] { return Near(copy->GetTransform()->GetLocalPosition(), Vector3f(1, 2, 3)); }));
    EXPECT_TRUE(log.Contains("Sending generic initial state update, broadcast on, view ID 'AllocatedID: 5'"));

    // Unchanged: no update goes out however many send times pass.
    const int updates = log.Count("Sending generic state update");
    Frames({server, client}, 10);
    EXPECT_EQ(log.Count("Sending generic state update"), updates);
    owner->GetTransform()->SetLocalPosition(Vector3f(4, 5, 6));
    ASSERT_TRUE(Run({server, client}, [&] { return Near(copy->GetTransform()->GetLocalPosition(), Vector3f(4, 5, 6)); }));
    EXPECT_GT(log.Count("Sending generic state update"), updates);

    // A new player still receives the full state of the unchanged view.
    NetworkManager* late = NewManager(2);
    GameObject* lateCopy = MakeObject(late);
    AddView(lateCopy, late, Allocated(5), 1, lateCopy->GetTransform());
    ASSERT_TRUE(ConnectClient(server, late));
    ASSERT_TRUE(Run({server, client, late},
                    [&] { return Near(lateCopy->GetTransform()->GetLocalPosition(), Vector3f(4, 5, 6)); }));
    EXPECT_FALSE(log.Contains("Sending generic initial state update, broadcast on, view ID 'AllocatedID: 6'"));
    EXPECT_FALSE(log.Contains("Sending generic state update, broadcast on, view ID 'AllocatedID: 6'"));
    EXPECT_TRUE(Near(quietCopy->GetTransform()->GetLocalPosition(), Vector3f(0, 0, 0)));
}

TEST_F(NetworkViewTest, UpdateBeforeInitialStateIsDroppedOnlyByReliableViews)
{
    NetworkManager* server = NewManager();
    NetworkManager* client = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    ASSERT_TRUE(ConnectClient(server, client));
    GameObject* reliable = MakeObject(client);
    AddView(reliable, client, Allocated(7), 1, reliable->GetTransform());
    GameObject* unreliable = MakeObject(client);
    AddView(unreliable, client, Allocated(8), 2, unreliable->GetTransform());
    TypedLogCapture log;

    Inject(*client, StateMessage(Allocated(7), ID_STATE_UPDATE, true, Vector3f(7, 8, 9)), client->GetServerAddress());
    Inject(*client, StateMessage(Allocated(8), ID_STATE_UPDATE, false, Vector3f(7, 8, 9)), client->GetServerAddress());
    Frame(client);
    EXPECT_TRUE(log.Contains("Received state update for view ID AllocatedID: 7 but no initial state has ever been "
                             "sent. Ignoring message.",
                             0));
    EXPECT_TRUE(Near(reliable->GetTransform()->GetLocalPosition(), Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(unreliable->GetTransform()->GetLocalPosition(), Vector3f(7, 8, 9)));

    // After its initial state the reliable view takes updates as differences.
    Inject(*client, StateMessage(Allocated(7), ID_STATE_INITIAL, true, Vector3f(1, 1, 1)), client->GetServerAddress());
    Frame(client);
    EXPECT_TRUE(Near(reliable->GetTransform()->GetLocalPosition(), Vector3f(1, 1, 1)));
}

TEST_F(NetworkViewTest, ScopeAndInitialStateBitsGrowOnDemand)
{
    GameObject* object = MakeObject(nullptr);
    NetworkView* view = AddView(object, nullptr, Allocated(1), 1, object->GetTransform());
    view->SetScope(0, true);
    view->SetScope(1, true);
    ASSERT_EQ(view->GetScopeBits().size(), 2u);
    EXPECT_TRUE(view->IsInScope(5));
    EXPECT_EQ(view->GetScopeBits(), (std::vector<bool>{true, true, false, false, false, true}));

    view->SetInitialStateSent(3, false);
    EXPECT_TRUE(view->GetInitialStateBits().empty());
    view->SetInitialStateSent(3, true);
    EXPECT_EQ(view->GetInitialStateBits(), (std::vector<bool>{false, false, false, true}));
    view->ClearInitialState();
    EXPECT_TRUE(view->GetInitialStateBits().empty());
}

TEST_F(NetworkViewTest, UnsupportedObservedKindLogsAndSendsNoUpdate)
{
    NetworkManager* server = NewManager(2);
    NetworkManager* client = NewManager(2);
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    ASSERT_TRUE(ConnectClient(server, client));
    TypedLogCapture log;
    GameObject* owner = MakeObject(server);
    Component* renderer = static_cast<Component*>(CreateObjectByClassID(23, 0, kMemLabelBaseObject, kCreateAndRegister));
    renderer->Reset();
    owner->AppendComponent(*renderer);
    AddView(owner, server, Allocated(5), 1, renderer);
    Frames({server, client}, 5);
    EXPECT_TRUE(log.Contains("Network View synchronization of  MeshRenderer is not supported. Pack the state manually "
                             "from a script.",
                             0));
    EXPECT_EQ(log.Count("Sending generic state update"), 0);
}

TEST_F(NetworkViewTest, BodyStateReachesTheOtherSide)
{
    IPhysics* previous = GetPhysicsInterface();
    RecordingPhysics physics;
    SetPhysicsInterface(&physics);
    NetworkManager* server = NewManager();
    NetworkManager* client = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    ASSERT_TRUE(ConnectClient(server, client));
    GameObject* owner = MakeObject(server);
    StandInBody* body = New<StandInBody>();
    owner->AppendComponent(*body);
    AddView(owner, server, Allocated(5), 1, body);
    GameObject* copy = MakeObject(client);
    StandInBody* copyBody = New<StandInBody>();
    copy->AppendComponent(*copyBody);
    AddView(copy, client, Allocated(5), 1, copyBody);

    RigidbodyState state;
    state.position = Vector3f(3, 4, 5);
    state.velocity = Vector3f(0, -1, 0);
    physics.states[body] = state;
    const bool reached = Run({server, client}, [&] {
        return physics.states.count(copyBody) != 0 && Near(physics.states[copyBody].position, Vector3f(3, 4, 5));
    });
    SetPhysicsInterface(previous);
    ASSERT_TRUE(reached);
    EXPECT_TRUE(Near(physics.states[copyBody].velocity, Vector3f(0, -1, 0)));
}

TEST_F(NetworkViewTest, ServerTakesStateOnlyFromTheOwnerAndFromEnabledGroups)
{
    NetworkManager* server = NewManager();
    NetworkManager* client = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    ASSERT_TRUE(ConnectClient(server, client));
    GameObject* serverOwned = MakeObject(server);
    AddView(serverOwned, server, Allocated(5), 2, serverOwned->GetTransform());
    GameObject* clientOwned = MakeObject(server);
    AddView(clientOwned, server, Allocated(100), 2, clientOwned->GetTransform());
    const RakNet::SystemAddress from = server->GetPlayerTable()[0].address;
    TypedLogCapture log;

    Inject(*server, StateMessage(Allocated(5), ID_STATE_UPDATE, false, Vector3f(1, 0, 0)), from);
    Inject(*server, StateMessage(Allocated(100), ID_STATE_UPDATE, false, Vector3f(2, 0, 0)), from);
    Frame(server);
    EXPECT_TRUE(log.Contains("State update for view ID AllocatedID: 5 from player 1, who does not own it, was ignored.", 0));
    EXPECT_TRUE(Near(serverOwned->GetTransform()->GetLocalPosition(), Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(clientOwned->GetTransform()->GetLocalPosition(), Vector3f(2, 0, 0)));

    server->SetDebugLevel(1);
    ASSERT_TRUE(server->SetReceivingEnabled(1, 0, false));
    Inject(*server, StateMessage(Allocated(100), ID_STATE_UPDATE, false, Vector3f(3, 0, 0)), from);
    Frame(server);
    EXPECT_TRUE(log.Contains("Received state update for view 'AllocatedID: 100' and ignored it because the channel 0 is "
                             "disabled."));
    EXPECT_TRUE(Near(clientOwned->GetTransform()->GetLocalPosition(), Vector3f(2, 0, 0)));
}

TEST_F(NetworkViewTest, SceneViewIDsAreAllocatedAboveTheHighestAndDuplicatesFixed)
{
    NetworkManager* manager = NewManager();
    EXPECT_EQ(manager->AllocateSceneViewID(), Scene(1));
    GameObject* first = MakeObject(manager);
    NetworkView* a = AddView(first, manager, Scene(3), 1, first->GetTransform());
    GameObject* second = MakeObject(manager);
    NetworkView* b = AddView(second, manager, Scene(3), 1, second->GetTransform());
    TypedLogCapture log;
    EXPECT_EQ(manager->ValidSceneViewID(a, Allocated(0)), Scene(4));
    EXPECT_EQ(manager->ValidSceneViewID(b, Scene(3)), Scene(4));
    EXPECT_TRUE(log.Contains("Fixing invalid scene view ID SceneID: 3 Level Prefix: 0", 3));
    b->SetViewID(Scene(9));
    EXPECT_EQ(manager->ValidSceneViewID(a, Scene(3)), Scene(3));
    EXPECT_EQ(manager->AllocateSceneViewID(), Scene(10));
}

} // namespace
