// Network views through the player loop: state kept in step between two managers on
// 127.0.0.1 (one run with the client in a child process), scope and initial-state bits,
// scene ids, the authority over state updates, and the script calls on views with their
// argument decoding, relay, buffer, removal, network instantiation and destruction, against
// a recording script bridge and loopback players.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <map>

#include "Runtime/foundation/modules/ModuleInterfaces.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkScriptBridge.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/network/tests/NetworkTestSupport.h"
#include "Runtime/objects/transfer/TransferUtility.h"
#include "Runtime/physics/tests/NullPhysics.h"
#include "Runtime/serialization/typetree/TypeTree.h"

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
            case kRPCParameterBool:
                size = 1;
                break;
            case kRPCParameterNetworkViewID:
            case kRPCParameterVector3:
                size = 12;
                break;
            case kRPCParameterQuaternion:
                size = 16;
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
    // The script's state is one int.
    bool SerializeScript(Component& script, BitStream& serializer, const NetworkMessageInfo&) override
    {
        int32_t value = states[&script];
        serializer.Serializei(value);
        if (serializer.IsReading() && serializer.IsOk())
            states[&script] = value;
        return true;
    }
    bool FindOnNetworkInstantiate(Component&, RPCMethod& method) override
    {
        if (!onNetworkInstantiate)
            return false;
        method.name = "OnNetworkInstantiate";
        method.className = "TestScriptClass";
        method.parameters = {RPCParameterType{kRPCParameterMessageInfo, kRPCParameterUnsupported}};
        method.handle = &instantiateMethod;
        return true;
    }
    bool HasScriptInstance(Component&) override { return true; }

    std::map<std::pair<Component*, std::string>, Method> methods;
    std::vector<Call> calls;
    std::map<Component*, int32_t> states;
    bool onNetworkInstantiate = false;
    Method instantiateMethod;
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
    // frame is a send time; until done() holds.
    template <class Done>
    bool Run(std::initializer_list<NetworkManager*> managers, Done done,
             std::initializer_list<LoopbackPeer*> peers = {})
    {
        return RunUntil(managers, done, peers, 0.1);
    }
    void Frames(std::initializer_list<NetworkManager*> managers, int count,
                std::initializer_list<LoopbackPeer*> peers = {})
    {
        int i = 0;
        Run(
            managers, [&] { return ++i >= count; }, peers);
    }
    // A server and one client connected to it.
    bool StartWithClient(NetworkManager*& server, NetworkManager*& client, int32_t debugLevel = 0)
    {
        server = NewManager(debugLevel);
        client = NewManager(debugLevel);
        return server->InitializeServer(4, 0) == 0 && ConnectClient(server, client);
    }
    bool ConnectClient(NetworkManager* server, NetworkManager* client)
    {
        if (client->Connect("127.0.0.1", server->GetPort(), "") != 0)
            return false;
        return Run({server, client}, [&] { return client->IsClient(); });
    }
    // A loopback peer connected to the server's kit peer, not yet a player.
    bool ConnectPeer(NetworkManager* server, LoopbackPeer& peer, RakNet::SystemAddress& serverAddress)
    {
        if (!peer.Peer().Connect("127.0.0.1", server->GetPort(), nullptr, 0))
            return false;
        return Run({server},
                   [&] {
                       for (const auto& entry : peer.received)
                           if (!entry.second.empty() && entry.second[0] == RakNet::ID_CONNECTION_REQUEST_ACCEPTED) {
                               serverAddress = entry.first;
                               return true;
                           }
                       return false;
                   },
                   {&peer});
    }
    // A loopback peer that connects and asks to become a player.
    bool JoinAsPlayer(NetworkManager* server, LoopbackPeer& peer, std::initializer_list<LoopbackPeer*> others = {})
    {
        const int before = server->GetConnectionCount();
        RakNet::SystemAddress serverAddress;
        if (!ConnectPeer(server, peer, serverAddress))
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
    // A GameObject under manager with a new T and a view (id, reliable) that observes it.
    template <class T> T* ObservedComponent(NetworkManager* manager, uint32_t id)
    {
        GameObject* object = MakeObject(manager);
        T* component = New<T>();
        object->AppendComponent(*component);
        AddView(object, manager, Allocated(id), 1, component);
        return component;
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
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client, 2));
    LogCapture log;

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
    ASSERT_TRUE(
        Run({server, client}, [&] { return Near(copy->GetTransform()->GetLocalPosition(), Vector3f(1, 2, 3)); }));
    EXPECT_TRUE(log.Contains("Sending generic initial state update, broadcast on, view ID 'AllocatedID: 5'"));

    // Unchanged: no update goes out however many send times pass.
    const int updates = log.Count("Sending generic state update");
    Frames({server, client}, 10);
    EXPECT_EQ(log.Count("Sending generic state update"), updates);
    owner->GetTransform()->SetLocalPosition(Vector3f(4, 5, 6));
    ASSERT_TRUE(
        Run({server, client}, [&] { return Near(copy->GetTransform()->GetLocalPosition(), Vector3f(4, 5, 6)); }));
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

TEST_F(NetworkViewTest, StateReachesAClientInAnotherProcess)
{
    NetworkManager* server = NewManager();
    ASSERT_EQ(server->InitializeServer(4, 0), 0);
    GameObject* owner = MakeObject(server);
    AddView(owner, server, Allocated(5), 1, owner->GetTransform());
    owner->GetTransform()->SetLocalPosition(Vector3f(1, 2, 3));

    const std::string port = std::to_string(server->GetPort());
    char program[] = "test_network";
    std::string mode = kNetworkViewClientMode;
    char* arguments[] = {program, mode.data(), const_cast<char*>(port.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/proc/self/exe", nullptr, nullptr, arguments, environ), 0);
    int status = 0;
    bool ended = false;
    for (int i = 0; i < 5000 && !ended; ++i) {
        gNetworkTestNow += 0.1;
        Frame(server);
        ended = waitpid(child, &status, WNOHANG) == child;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    ASSERT_TRUE(ended);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST_F(NetworkViewTest, UpdateBeforeInitialStateIsDroppedOnlyByReliableViews)
{
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client));
    GameObject* reliable = MakeObject(client);
    AddView(reliable, client, Allocated(7), 1, reliable->GetTransform());
    GameObject* unreliable = MakeObject(client);
    AddView(unreliable, client, Allocated(8), 2, unreliable->GetTransform());
    LogCapture log;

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
    for (int32_t index : {2, 3, 4})
        EXPECT_FALSE(view->IsInScope(index)) << index;

    view->SetInitialStateSent(3, false);
    EXPECT_TRUE(view->GetInitialStateBits().empty());
    view->SetInitialStateSent(3, true);
    EXPECT_EQ(view->GetInitialStateBits(), (std::vector<bool>{false, false, false, true}));
    view->ClearInitialState();
    EXPECT_TRUE(view->GetInitialStateBits().empty());
}

TEST_F(NetworkViewTest, UnsupportedObservedKindLogsAndSendsNoUpdate)
{
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client, 2));
    LogCapture log;
    GameObject* owner = MakeObject(server);
    Component* renderer =
        static_cast<Component*>(CreateObjectByClassID(23, 0, kMemLabelBaseObject, kCreateAndRegister));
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
    RecordingPhysics physics;
    struct Installed
    {
        IPhysics* previous = GetPhysicsInterface();
        explicit Installed(IPhysics* module) { SetPhysicsInterface(module); }
        ~Installed() { SetPhysicsInterface(previous); }
    } installed(&physics);
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client));
    StandInBody* body = ObservedComponent<StandInBody>(server, 5);
    StandInBody* copyBody = ObservedComponent<StandInBody>(client, 5);

    RigidbodyState state;
    state.position = Vector3f(3, 4, 5);
    state.velocity = Vector3f(0, -1, 0);
    physics.states[body] = state;
    const bool reached = Run({server, client}, [&] {
        return physics.states.count(copyBody) != 0 && Near(physics.states[copyBody].position, Vector3f(3, 4, 5));
    });
    ASSERT_TRUE(reached);
    EXPECT_TRUE(Near(physics.states[copyBody].velocity, Vector3f(0, -1, 0)));
}

TEST_F(NetworkViewTest, ScriptStateGoesThroughItsSerializeMethod)
{
    RecordingBridge bridge;
    SetNetworkScriptBridge(&bridge);
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client));
    StandInScript* script = ObservedComponent<StandInScript>(server, 5);
    StandInScript* copyScript = ObservedComponent<StandInScript>(client, 5);
    bridge.states[script] = 42;
    EXPECT_TRUE(Run({server, client}, [&] { return bridge.states[copyScript] == 42; }));
    bridge.states[script] = -7;
    EXPECT_TRUE(Run({server, client}, [&] { return bridge.states[copyScript] == -7; }));
}

TEST_F(NetworkViewTest, ClientAsksTheServerToRemoveItsBufferedCalls)
{
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client));
    RakNet::BitStream bits;
    Allocated(5).Write(bits);
    server->AddRPCToBuffer("Hit", 0, Allocated(5), 0, bits);
    server->AddRPCToBuffer("Hit", 1, Allocated(5), 0, bits);
    server->AddRPCToBuffer("Hit", 1, Allocated(5), 2, bits);
    LogCapture log;
    client->SetDebugLevel(1);
    client->RemoveRPCs(1, NetworkViewID::GetUnassigned(), 1u);
    EXPECT_TRUE(log.Contains("Sent remove RPCs player command to server"));
    ASSERT_TRUE(Run({server, client}, [&] { return server->GetRPCBuffer().size() == 2; }));
    EXPECT_EQ(server->GetRPCBuffer()[0].playerIndex, 0);
    EXPECT_EQ(server->GetRPCBuffer()[1].group, 2u);
}

TEST_F(NetworkViewTest, ClientSendsOnlyTheStateOfItsOwnViews)
{
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client, 2));
    GameObject* mine = MakeObject(client);
    NetworkView* own = AddView(mine, client, Allocated(100), 1, mine->GetTransform());
    GameObject* theirs = MakeObject(client);
    AddView(theirs, client, Allocated(5), 1, theirs->GetTransform());
    GameObject* mineOnServer = MakeObject(server);
    AddView(mineOnServer, server, Allocated(100), 1, mineOnServer->GetTransform());
    GameObject* theirsOnServer = MakeObject(server);
    AddView(theirsOnServer, server, Allocated(5), 1, theirsOnServer->GetTransform());
    EXPECT_EQ(own->GetOwnerAddress(), client->GetInternalAddress());

    LogCapture log;
    mine->GetTransform()->SetLocalPosition(Vector3f(1, 0, 0));
    theirs->GetTransform()->SetLocalPosition(Vector3f(2, 0, 0));
    ASSERT_TRUE(Run({server, client},
                    [&] { return Near(mineOnServer->GetTransform()->GetLocalPosition(), Vector3f(1, 0, 0)); }));
    Frames({server, client}, 5);
    EXPECT_TRUE(Near(theirsOnServer->GetTransform()->GetLocalPosition(), Vector3f(0, 0, 0)));
    EXPECT_TRUE(log.Contains("Sending generic initial state update, broadcast off, view ID 'AllocatedID: 100'"));
    // The server's state of its own view overrides the client's local move.
    EXPECT_TRUE(Near(theirs->GetTransform()->GetLocalPosition(), Vector3f(0, 0, 0)));
}

TEST_F(NetworkViewTest, ServerTakesStateOnlyFromTheOwnerAndFromEnabledGroups)
{
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client));
    GameObject* serverOwned = MakeObject(server);
    AddView(serverOwned, server, Allocated(5), 2, serverOwned->GetTransform());
    GameObject* clientOwned = MakeObject(server);
    AddView(clientOwned, server, Allocated(100), 2, clientOwned->GetTransform());
    const RakNet::SystemAddress from = server->GetPlayerTable()[0].address;
    LogCapture log;

    Inject(*server, StateMessage(Allocated(5), ID_STATE_UPDATE, false, Vector3f(1, 0, 0)), from);
    Inject(*server, StateMessage(Allocated(100), ID_STATE_UPDATE, false, Vector3f(2, 0, 0)), from);
    Frame(server);
    EXPECT_TRUE(
        log.Contains("State update for view ID AllocatedID: 5 from player 1, who does not own it, was ignored.", 0));
    EXPECT_TRUE(Near(serverOwned->GetTransform()->GetLocalPosition(), Vector3f(0, 0, 0)));
    EXPECT_TRUE(Near(clientOwned->GetTransform()->GetLocalPosition(), Vector3f(2, 0, 0)));

    server->SetDebugLevel(1);
    ASSERT_TRUE(server->SetReceivingEnabled(1, 0, false));
    Inject(*server, StateMessage(Allocated(100), ID_STATE_UPDATE, false, Vector3f(3, 0, 0)), from);
    Frame(server);
    EXPECT_TRUE(
        log.Contains("Received state update for view 'AllocatedID: 100' and ignored it because the channel 0 is "
                     "disabled."));
    EXPECT_TRUE(Near(clientOwned->GetTransform()->GetLocalPosition(), Vector3f(2, 0, 0)));
}

TEST_F(NetworkViewTest, ClientTakesANetworkDestroyOnlyFromTheServer)
{
    NetworkManager *server = nullptr, *client = nullptr;
    ASSERT_TRUE(StartWithClient(server, client, 1));
    GameObject* object = MakeObject(client);
    AddView(object, client, Allocated(5), 0, object->GetTransform());
    const int32_t objectID = object->GetInstanceID();
    RakNet::BitStream bits;
    Allocated(5).Write(bits);

    // From anyone but the server: ignored.
    LogCapture log;
    Inject(*client, CallPacket("__RPCNetworkDestroy", bits), Address("127.0.0.1:9"));
    Frames({server, client}, 4);
    EXPECT_TRUE(log.Contains("Network.Destroy of view ID 'AllocatedID: 5' from 127.0.0.1:9, which does not own it, "
                             "ignored."));
    EXPECT_NE(Object::IDToPointer(objectID), nullptr);

    // From the server, over the connection: the GameObject goes.
    server->SendRPCToOthers("__RPCNetworkDestroy", bits, RakNet::HIGH_PRIORITY, RakNet::UNASSIGNED_SYSTEM_ADDRESS,
                            nullptr, 0);
    const bool destroyed = Run({server, client}, [&] { return Object::IDToPointer(objectID) == nullptr; });
    if (destroyed)
        m_Objects.erase(std::find(m_Objects.begin(), m_Objects.end(), object));
    EXPECT_TRUE(destroyed);
}

TEST_F(NetworkViewTest, StoredLayoutNamesItsFieldsInOrder)
{
    NetworkView* view = New<NetworkView>();
    TypeTree tree;
    GenerateTypeTree(*view, tree);
    std::vector<std::string> fields;
    for (TypeTreeIterator field = tree.Root().FirstChild(); !field.IsNull(); field = field.Next())
        fields.push_back(std::string(field.Name()) + ":" + field.Type());
    const std::vector<std::string> expected = {"m_GameObject:PPtr<GameObject>", "m_Enabled:UInt8",
                                               "m_StateSynchronization:int", "m_Observed:PPtr<Component>",
                                               "m_ViewID:NetworkViewID"};
    EXPECT_EQ(fields, expected);
    TypeTreeIterator id = tree.Root().FirstChild();
    while (!id.IsNull() && std::string(id.Name()) != "m_ViewID")
        id = id.Next();
    ASSERT_FALSE(id.IsNull());
    EXPECT_EQ(id.GetNode().m_MetaFlag & 16u, 16u);
    EXPECT_STREQ(id.FirstChild().Name(), "m_ID");
    EXPECT_STREQ(id.FirstChild().Next().Name(), "m_Type");
    DestroySingleObject(view);
}

TEST_F(NetworkViewTest, SceneViewIDsAreAllocatedAboveTheHighestAndDuplicatesFixed)
{
    NetworkManager* manager = NewManager();
    EXPECT_EQ(manager->AllocateSceneViewID(), Scene(1));
    GameObject* first = MakeObject(manager);
    NetworkView* a = AddView(first, manager, Scene(3), 1, first->GetTransform());
    GameObject* second = MakeObject(manager);
    NetworkView* b = AddView(second, manager, Scene(3), 1, second->GetTransform());
    LogCapture log;
    EXPECT_EQ(manager->ValidSceneViewID(a, Allocated(0)), Scene(4));
    EXPECT_EQ(manager->ValidSceneViewID(b, Scene(3)), Scene(4));
    EXPECT_TRUE(log.Contains("Fixing invalid scene view ID SceneID: 3 Level Prefix: 0", 3));
    b->SetViewID(Scene(9));
    EXPECT_EQ(manager->ValidSceneViewID(a, Scene(3)), Scene(3));
    EXPECT_EQ(manager->AllocateSceneViewID(), Scene(10));

    // Woken with a level, a scene id takes the manager's level prefix; an allocated id not.
    manager->SetLevelPrefix(7);
    b->AwakeAfterLoad(1);
    EXPECT_EQ(b->GetViewID().levelPrefix, 7u);
    a->SetViewID(Allocated(3));
    a->AwakeAfterLoad(1);
    EXPECT_EQ(a->GetViewID(), Allocated(3));
}

// The calls named name a peer received.
std::vector<ReceivedCall> Calls(const LoopbackPeer& peer, const char* name)
{
    std::vector<ReceivedCall> out;
    for (const auto& entry : peer.received) {
        ReceivedCall call;
        if (ParseCallPacket(entry.second, call) && call.name == name)
            out.push_back(std::move(call));
    }
    return out;
}

// The front of a call's bits on a view: its id and the mode.
RakNet::BitStream Header(const NetworkViewID& id, uint8_t mode)
{
    RakNet::BitStream bits;
    id.Write(bits);
    bits.WriteBits(&mode, 3, true);
    return bits;
}

// A server with two loopback players (A is player 1, B player 2) and a view with id 5 and
// synchronization 0 on a GameObject with two script components.
class NetworkCallTest : public NetworkViewTest
{
protected:
    void SetUp() override
    {
        NetworkViewTest::SetUp();
        SetNetworkScriptBridge(&bridge);
        server = NewManager(1);
        ASSERT_EQ(server->InitializeServer(8, 0), 0);
        ASSERT_TRUE(JoinAsPlayer(server, a));
        ASSERT_TRUE(JoinAsPlayer(server, b, {&a}));
        fromA = server->GetPlayerTable()[0].address;
        fromB = server->GetPlayerTable()[1].address;
        target = MakeObject(server);
        view = AddView(target, server, Allocated(5), 0, target->GetTransform());
        first = New<StandInScript>();
        target->AppendComponent(*first);
        second = New<StandInScript>();
        target->AppendComponent(*second);
        a.received.clear();
        b.received.clear();
    }
    void Deliver(const char* name, const RakNet::BitStream& bits, const RakNet::SystemAddress& sender)
    {
        // As the script message-table builder does for every RPC method it meets.
        NetworkView::RegisterRPCName(name);
        Inject(*server, CallPacket(name, bits), sender);
        Frames({server}, 6, {&a, &b});
    }
    // Frames until peer holds count calls named name: relays cross a real socket, and on a
    // loaded machine they may need more frames than a delivery runs.
    void AwaitCalls(LoopbackPeer& peer, const char* name, size_t count)
    {
        Run({server}, [&] { return Calls(peer, name).size() >= count; }, {&a, &b});
    }
    RecordingBridge bridge;
    NetworkManager* server = nullptr;
    LoopbackPeer a, b;
    RakNet::SystemAddress fromA, fromB;
    GameObject* target = nullptr;
    NetworkView* view = nullptr;
    StandInScript* first = nullptr;
    StandInScript* second = nullptr;
};

RPCParameterType Kind(RPCParameterKind kind, RPCParameterKind element = kRPCParameterUnsupported)
{
    return RPCParameterType{kind, element};
}

TEST_F(NetworkCallTest, CallsAreRoutedFoundAndDecoded)
{
    using Method = RecordingBridge::Method;
    bridge.methods[{first, "Hit"}] = Method{{Kind(kRPCParameterInt)}, false};
    bridge.methods[{first, "Both"}] = Method{{Kind(kRPCParameterInt)}, true};
    bridge.methods[{second, "Both"}] = Method{{Kind(kRPCParameterInt)}, false};
    bridge.methods[{first, "Once"}] = Method{{Kind(kRPCParameterInt)}, false};
    bridge.methods[{second, "Once"}] = Method{{Kind(kRPCParameterInt)}, false};
    bridge.methods[{first, "WithDouble"}] = Method{{Kind(kRPCParameterInt), Kind(kRPCParameterUnsupported)}, false};
    bridge.methods[{first, "Ints"}] =
        Method{{Kind(kRPCParameterArray, kRPCParameterInt), Kind(kRPCParameterInt)}, false};
    bridge.methods[{first, "Info"}] =
        Method{{Kind(kRPCParameterInt), Kind(kRPCParameterMessageInfo), Kind(kRPCParameterInt)}, false};
    bridge.methods[{first, "Texts"}] = Method{{Kind(kRPCParameterArray, kRPCParameterString)}, false};
    bridge.methods[{first, "Grouped"}] = Method{{Kind(kRPCParameterInt)}, false};

    auto ints = [](std::initializer_list<int32_t> values, RakNet::BitStream bits) {
        BitStream writer(&bits, false);
        for (int32_t value : values)
            writer.Serializei(value);
        return bits;
    };
    auto targeted = [&](int32_t player) {
        RakNet::BitStream bits = Header(Allocated(5), 3);
        bits.Write1();
        bits.Write(player);
        return ints({41}, bits);
    };
    RakNet::BitStream toServer = Header(Allocated(5), 3);
    toServer.Write0();
    RakNet::BitStream array = Header(Allocated(5), 0);
    {
        BitStream writer(&array, false);
        int32_t count = 3;
        writer.Serializei(count);
        int32_t raw[3] = {10, 20, 30};
        writer.SerializeBytes(reinterpret_cast<char*>(raw), 12);
        int32_t after = 77;
        writer.Serializei(after);
    }
    RakNet::BitStream texts = Header(Allocated(5), 0);
    {
        BitStream writer(&texts, false);
        int32_t count = 1;
        writer.Serializei(count);
        char raw[8] = {};
        writer.SerializeBytes(raw, 8);
    }
    struct Case
    {
        const char* name;
        const char* method;
        RakNet::BitStream bits;
        std::vector<Component*> ran; // scripts invoked, in order
        bool reachesB;
        const char* line;
    };
    Case cases[] = {
        {"target 3 without a player runs on the server", "Hit", ints({41}, toServer), {first}, false, nullptr},
        {"target 3 for player 2 goes there only", "Hit", targeted(2), {}, true, nullptr},
        {"the second script runs when the first fails",
         "Both",
         ints({41}, Header(Allocated(5), 0)),
         {first, second},
         false,
         nullptr},
        {"only the first script runs when it succeeds",
         "Once",
         ints({41}, Header(Allocated(5), 0)),
         {first},
         false,
         nullptr},
        {"a double parameter is never invoked",
         "WithDouble",
         ints({41, 0, 0}, Header(Allocated(5), 0)),
         {},
         false,
         "Failed to invoke arriving RPC method because the parameters didn't match the function declaration. "
         "'WithDouble' of 'TestScriptClass'."},
        {"an int array reads its raw bytes", "Ints", array, {first}, false, nullptr},
        {"the message information takes no bits",
         "Info",
         ints({41, 42}, Header(Allocated(5), 0)),
         {first},
         false,
         nullptr},
        {"a text array is refused", "Texts", texts, {}, false, "'Texts' of 'TestScriptClass'."},
        {"a missing view ends the call",
         "Hit",
         ints({41}, Header(Allocated(9), 0)),
         {},
         false,
         "Could't invoke RPC function 'Hit' because the networkView 'AllocatedID: 9' doesn't exist"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        bridge.calls.clear();
        b.received.clear();
        LogCapture log;
        Deliver(c.method, c.bits, fromA);
        std::vector<Component*> ran;
        for (const RecordingBridge::Call& call : bridge.calls)
            ran.push_back(call.script);
        EXPECT_EQ(ran, c.ran);
        if (c.reachesB)
            AwaitCalls(b, c.method, 1);
        EXPECT_EQ(Calls(b, c.method).size(), c.reachesB ? 1u : 0u);
        EXPECT_TRUE(Calls(a, c.method).empty());
        if (c.line != nullptr) {
            EXPECT_TRUE(log.Contains(c.line, 0));
        }
        if (!bridge.calls.empty() && std::string(c.method) != "Ints" && std::string(c.method) != "Info") {
            EXPECT_EQ(IntAt(bridge.calls.back().values[0]), 41);
        }
        if (std::string(c.method) == "Ints" && !bridge.calls.empty()) {
            const RecordingBridge::Call& call = bridge.calls[0];
            ASSERT_EQ(call.arguments[0].count, 3u);
            EXPECT_EQ(IntAt(call.values[0], 0), 10);
            EXPECT_EQ(IntAt(call.values[0], 2), 30);
            EXPECT_EQ(IntAt(call.values[1]), 77);
        }
        if (std::string(c.method) == "Info" && !bridge.calls.empty()) {
            const RecordingBridge::Call& call = bridge.calls[0];
            NetworkMessageInfo info;
            std::memcpy(static_cast<void*>(&info), call.values[1].data(), sizeof(info));
            EXPECT_EQ(IntAt(call.values[0]), 41);
            EXPECT_EQ(IntAt(call.values[2]), 42);
            EXPECT_EQ(info.sender, 1);
            EXPECT_EQ(info.viewID, Allocated(5));
        }
        if (c.reachesB) {
            // The forwarded call names no target any more and keeps the arguments.
            ReceivedCall call = Calls(b, c.method)[0];
            NetworkViewID id;
            uint8_t mode = 0;
            bool given = true;
            int32_t value = 0;
            ASSERT_TRUE(id.Read(call.bits) && call.bits.ReadBits(&mode, 3, true) && call.bits.ReadBit(given));
            BitStream reader(&call.bits, true);
            reader.Serializei(value);
            EXPECT_EQ(id, Allocated(5));
            EXPECT_EQ(mode, 3);
            EXPECT_FALSE(given);
            EXPECT_EQ(value, 41);
        }
    }

    // A group the sender may not use: neither relayed, buffered nor invoked.
    ASSERT_TRUE(server->SetReceivingEnabled(1, 0, false));
    bridge.calls.clear();
    LogCapture log;
    Deliver("Grouped", ints({41}, Header(Allocated(5), 6)), fromA);
    EXPECT_TRUE(bridge.calls.empty());
    EXPECT_TRUE(Calls(b, "Grouped").empty());
    EXPECT_TRUE(server->GetRPCBuffer().empty());
    EXPECT_TRUE(log.Contains("RPC Grouped is ignored since the group of the network view is disabled."));
}

TEST_F(NetworkCallTest, TargetedCallsAreForwardedOnlyForPlayersThatMayUseTheViewsGroup)
{
    // Calls for player 2 sent through the kit: from a peer that connected but never asked to
    // become a player, from player 1, and from player 1 once its group 0 is disabled.
    bridge.methods[{first, "Hit"}] = RecordingBridge::Method{{Kind(kRPCParameterInt)}, false};
    NetworkView::RegisterRPCName("Hit");
    RakNet::BitStream call = Header(Allocated(5), 3);
    call.Write1();
    call.Write(static_cast<int32_t>(2));
    {
        BitStream writer(&call, false);
        int32_t value = 41;
        writer.Serializei(value);
    }
    RakNet::BitStream packet;
    for (uint8_t byte : CallPacket("Hit", call))
        packet.Write(byte);
    LoopbackPeer c;
    RakNet::SystemAddress serverAddress;
    ASSERT_TRUE(ConnectPeer(server, c, serverAddress));
    ASSERT_EQ(server->GetConnectionCount(), 2);

    LogCapture log;
    ASSERT_TRUE(c.Send(packet, serverAddress));
    const char* refusal = "RPC 'Hit' for player 2 from 127.0.0.1:";
    EXPECT_TRUE(Run({server}, [&] { return log.Contains(refusal); }, {&a, &b, &c}));
    EXPECT_TRUE(log.Contains("which is not a player, is not relayed."));
    Frames({server}, 6, {&a, &b, &c});
    EXPECT_TRUE(Calls(b, "Hit").empty());

    ASSERT_TRUE(a.Send(packet, serverAddress));
    AwaitCalls(b, "Hit", 1);
    EXPECT_EQ(Calls(b, "Hit").size(), 1u);

    ASSERT_TRUE(server->SetReceivingEnabled(1, 0, false));
    ASSERT_TRUE(a.Send(packet, serverAddress));
    const char* groupLine = "RPC Hit is ignored since the group of the network view is disabled.";
    EXPECT_TRUE(Run({server}, [&] { return log.Contains(groupLine); }, {&a, &b, &c}));
    Frames({server}, 6, {&a, &b, &c});
    EXPECT_EQ(Calls(b, "Hit").size(), 1u);
    EXPECT_TRUE(Calls(a, "Hit").empty());
    EXPECT_TRUE(Calls(c, "Hit").empty());
    EXPECT_TRUE(bridge.calls.empty());
}

TEST_F(NetworkCallTest, EveryScalarKindIsDecodedInOrder)
{
    bridge.methods[{first, "All"}] = RecordingBridge::Method{
        {Kind(kRPCParameterBool), Kind(kRPCParameterFloat), Kind(kRPCParameterString), Kind(kRPCParameterNetworkViewID),
         Kind(kRPCParameterVector3), Kind(kRPCParameterQuaternion), Kind(kRPCParameterNetworkPlayer)},
        false};
    RakNet::BitStream bits = Header(Allocated(5), 0);
    BitStream writer(&bits, false);
    bool flag = true;
    float number = 2.5f;
    std::string text = "hello";
    NetworkViewID id = Scene(12);
    Vector3f vector(1, 2, 3);
    Quaternionf rotation(0, 0, 1, 0);
    int32_t player = 2;
    writer.Serializeb(flag);
    writer.Serializef(number, 0.0f);
    writer.Serialize(text);
    writer.Serializen(id);
    writer.Serializev(vector, 0.0f);
    writer.Serializeq(rotation, 0.0f);
    writer.Serializei(player);
    Deliver("All", bits, fromA);
    ASSERT_EQ(bridge.calls.size(), 1u);
    const std::vector<std::vector<uint8_t>>& values = bridge.calls[0].values;
    ASSERT_EQ(values.size(), 7u);
    EXPECT_EQ(values[0][0], 1);
    float decodedNumber = 0;
    std::memcpy(&decodedNumber, values[1].data(), 4);
    EXPECT_EQ(decodedNumber, 2.5f);
    EXPECT_EQ(std::string(values[2].begin(), values[2].end()), "hello");
    NetworkViewID decodedID;
    std::memcpy(static_cast<void*>(&decodedID), values[3].data(), 12);
    EXPECT_EQ(decodedID, Scene(12));
    Vector3f decodedVector;
    std::memcpy(static_cast<void*>(&decodedVector), values[4].data(), 12);
    EXPECT_TRUE(Near(decodedVector, vector));
    Quaternionf decodedRotation;
    std::memcpy(static_cast<void*>(&decodedRotation), values[5].data(), 16);
    EXPECT_EQ(decodedRotation.z, 1.0f);
    EXPECT_EQ(IntAt(values[6]), 2);

    // The same call cut short before its last values: the method is not invoked.
    bridge.calls.clear();
    RakNet::BitStream cut;
    cut.WriteBits(bits.GetData(), bits.GetNumberOfBitsUsed() - 200, false);
    LogCapture log;
    Deliver("All", cut, fromA);
    EXPECT_TRUE(bridge.calls.empty());
    EXPECT_TRUE(log.Contains("'All' of 'TestScriptClass'.", 0));
}

TEST_F(NetworkCallTest, BufferedCallsReachLaterPlayersUntilRemoved)
{
    bridge.methods[{first, "Hit"}] = RecordingBridge::Method{{}, false};
    LogCapture log;
    Deliver("Hit", Header(Allocated(5), 6), fromA);
    AwaitCalls(b, "Hit", 1);
    EXPECT_EQ(Calls(b, "Hit").size(), 1u);
    EXPECT_TRUE(Calls(a, "Hit").empty());
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(server->GetRPCBuffer()[0].playerIndex, 1);
    EXPECT_EQ(bridge.calls.size(), 1u);

    // Mode 4: for the server and later players, not for the others now.
    b.received.clear();
    Deliver("Hit", Header(Allocated(5), 4), fromB);
    EXPECT_TRUE(Calls(b, "Hit").empty());
    EXPECT_TRUE(Calls(a, "Hit").empty());
    ASSERT_EQ(server->GetRPCBuffer().size(), 2u);

    // A later player gets both after its initialization, stamped with the replay time.
    LoopbackPeer late;
    const RakNet::RakNetTime beforeJoin = RakNet::GetTime();
    ASSERT_TRUE(JoinAsPlayer(server, late, {&a, &b}));
    Frames({server}, 4, {&a, &b, &late});
    size_t init = late.received.size(), firstCall = late.received.size();
    std::vector<ReceivedCall> replayed;
    for (size_t i = 0; i < late.received.size(); ++i) {
        ReceivedCall call;
        if (late.received[i].second[0] == ID_CLIENT_INIT && init == late.received.size())
            init = i;
        if (ParseCallPacket(late.received[i].second, call) && call.name == "Hit") {
            firstCall = std::min(firstCall, i);
            replayed.push_back(std::move(call));
        }
    }
    ASSERT_EQ(replayed.size(), 2u);
    EXPECT_LT(init, firstCall);
    EXPECT_GE(replayed[0].timestamp, beforeJoin);
    EXPECT_EQ(replayed[0].timestamp, replayed[1].timestamp);

    // A player's removal request removes its own calls only, whatever player it names.
    RakNet::BitStream request;
    request.Write(static_cast<uint8_t>(ID_REMOVE_RPCS));
    request.Write(static_cast<int32_t>(2));
    NetworkViewID::GetUnassigned().Write(request);
    request.Write(0xFFFFFFFFu);
    Inject(*server, Bytes(request), fromA);
    Frame(server);
    ASSERT_EQ(server->GetRPCBuffer().size(), 1u);
    EXPECT_EQ(server->GetRPCBuffer()[0].playerIndex, 2);

    server->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0);
    EXPECT_TRUE(log.Contains("0 RPC function were removed with RemoveRPC"));
    EXPECT_EQ(server->GetRPCBuffer().size(), 1u);
    Deliver("Hit", Header(Allocated(5), 4), fromB);
    server->RemoveRPCs(-1, NetworkViewID::GetUnassigned(), 0xFFFFFFFFu);
    EXPECT_TRUE(log.Contains("2 RPC function were removed with RemoveRPC"));
    EXPECT_TRUE(server->GetRPCBuffer().empty());
}

TEST_F(NetworkCallTest, BufferKeepsAtMostItsLimitButStillRelays)
{
    bridge.methods[{first, "Hit"}] = RecordingBridge::Method{{}, false};
    const RakNet::BitStream bits = Header(Allocated(5), 6);
    for (size_t i = 0; i < NetworkManager::kMaxBufferedRPCs; ++i)
        server->AddRPCToBuffer("Hit", 1, Allocated(5), 0, bits);
    LogCapture log;
    Deliver("Hit", bits, fromA);
    Deliver("Hit", bits, fromA);
    EXPECT_EQ(server->GetRPCBuffer().size(), NetworkManager::kMaxBufferedRPCs);
    AwaitCalls(b, "Hit", 2);
    EXPECT_EQ(Calls(b, "Hit").size(), 2u);
    EXPECT_EQ(bridge.calls.size(), 2u);
    EXPECT_EQ(log.Count("are not buffered"), 1);
}

TEST_F(NetworkCallTest, DisconnectingPlayerReceivesNothing)
{
    // A call relayed while the player's disconnection is being reported skips it.
    bridge.methods[{first, "Hit"}] = RecordingBridge::Method{{}, false};
    TestNetworkReceiver::s_OnNotification = [&](const std::string& message) {
        if (message == "OnPlayerDisconnected")
            server->SendRPCToOthers("Hit", Header(Allocated(5), 1), RakNet::HIGH_PRIORITY, fromA, nullptr, 0);
    };
    Inject(*server, {RakNet::ID_DISCONNECTION_NOTIFICATION}, fromB);
    Frames({server}, 6, {&a, &b});
    TestNetworkReceiver::s_OnNotification = nullptr;
    EXPECT_TRUE(Calls(b, "Hit").empty());
    EXPECT_EQ(server->GetConnectionCount(), 1);
}

TEST_F(NetworkCallTest, NetworkInstantiateAndDestroy)
{
    // A prefab with three views, depth first: the root's, then its two children's.
    GameObject* prefab = MakeObject(nullptr);
    AddView(prefab, nullptr, NetworkViewID(), 0, prefab->GetTransform());
    prefab->AppendComponent(*New<StandInScript>());
    bridge.onNetworkInstantiate = true;
    GameObject* childA = MakeObject(nullptr, prefab->GetTransform());
    AddView(childA, nullptr, NetworkViewID(), 0, childA->GetTransform());
    GameObject* childB = MakeObject(nullptr, prefab->GetTransform());
    AddView(childB, nullptr, NetworkViewID(), 0, childB->GetTransform());
    NetworkAssetGUID guid;
    guid.data[0] = 0xA5;
    server->GetAssetToPrefab()[guid] = prefab->GetInstanceID();
    SetManagerInContext(ManagerContext::kNetworkManager, server);

    auto instantiate = [&](int32_t group, std::vector<uint32_t> ids) {
        RakNet::BitStream bits;
        BitStream writer(&bits, false);
        writer.Serializei(group);
        for (uint32_t word : guid.data) {
            int32_t value = static_cast<int32_t>(word);
            writer.Serializei(value);
        }
        char index = static_cast<char>(255);
        writer.Serializec(index);
        Vector3f position(1, 2, 3);
        Quaternionf rotation(0, 0, 0, 1);
        writer.Serializev(position, -1.0f);
        writer.Serializeq(rotation, -1.0f);
        int32_t count = static_cast<int32_t>(ids.size());
        writer.Serializei(count);
        for (uint32_t id : ids) {
            NetworkViewID viewID = Allocated(id);
            writer.Serializen(viewID);
        }
        return bits;
    };
    struct Case
    {
        const char* name;
        int32_t group;
        std::vector<uint32_t> ids;
        bool created;
        const char* line;
    };
    const Case cases[] = {
        {"a group the sender may not use",
         3,
         {100, 101},
         false,
         "Network.Instantiate was ignored since the group of the network view is disabled."},
        {"ids of another player's batches", 0, {5, 6}, false, "view ID AllocatedID: 5 is not the sender's."},
        {"more ids than allowed", 0, std::vector<uint32_t>(65, 100), false, "with 65 view ids refused"},
        {"two ids for three views",
         0,
         {100, 101},
         true,
         "Network.Instantiate received non-matching number of view id's as contained in prefab"},
    };
    ASSERT_TRUE(server->SetReceivingEnabled(1, 3, false));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        b.received.clear();
        StandInScript::s_ViewIDsAtAwake.clear();
        StandInScript::s_RecordAwake = true;
        Deliver("__RPCNetworkInstantiate", instantiate(c.group, c.ids), fromA);
        StandInScript::s_RecordAwake = false;
        EXPECT_TRUE(log.Contains(c.line));
        NetworkView* root = dynamic_cast<NetworkView*>(server->ViewIDToNetworkView(Allocated(100)));
        EXPECT_EQ(root != nullptr, c.created);
        if (c.created)
            AwaitCalls(b, "__RPCNetworkInstantiate", 1);
        EXPECT_EQ(Calls(b, "__RPCNetworkInstantiate").size(), c.created ? 1u : 0u);
        EXPECT_EQ(server->GetRPCBuffer().size(), c.created ? 1u : 0u);
        if (root == nullptr)
            continue;
        GameObject& clone = root->GetGameObject();
        m_Objects.push_back(&clone);
        ASSERT_EQ(clone.GetTransform()->GetChildCount(), 2u);
        GameObject& first = clone.GetTransform()->GetChild(0)->GetGameObject();
        GameObject& last = clone.GetTransform()->GetChild(1)->GetGameObject();
        m_Objects.push_back(&first);
        m_Objects.push_back(&last);
        EXPECT_TRUE(Near(clone.GetTransform()->GetPosition(), Vector3f(1, 2, 3)));
        // The copy's script woke with its view's id already given, and the view is the
        // sender's.
        EXPECT_EQ(StandInScript::s_ViewIDsAtAwake, std::vector<NetworkViewID>{Allocated(100)});
        EXPECT_EQ(root->GetOwnerAddress(), fromA);
        EXPECT_EQ(static_cast<NetworkView*>(first.FindComponentOfType(NetworkView::kClassID))->GetViewID(),
                  Allocated(101));
        EXPECT_EQ(static_cast<NetworkView*>(last.FindComponentOfType(NetworkView::kClassID))->GetViewID(),
                  NetworkViewID());
        // The copy's script heard of its creation: by player 1, no view id.
        ASSERT_EQ(bridge.calls.size(), 1u);
        EXPECT_EQ(bridge.calls[0].name, "OnNetworkInstantiate");
        EXPECT_EQ(bridge.calls[0].script, clone.FindComponentOfType(StandInScript::kClassID));
        NetworkMessageInfo info;
        std::memcpy(static_cast<void*>(&info), bridge.calls[0].values[0].data(), sizeof(info));
        EXPECT_EQ(info.sender, 1);
        EXPECT_EQ(info.viewID, NetworkViewID());
    }

    // Destroy: a player may not destroy the server's view; a missing view of its own is
    // still relayed with group 0.
    auto destroy = [](uint32_t id) {
        RakNet::BitStream bits;
        Allocated(id).Write(bits);
        return bits;
    };
    b.received.clear();
    LogCapture log;
    Deliver("__RPCNetworkDestroy", destroy(5), fromA);
    EXPECT_TRUE(log.Contains("which does not own it, ignored."));
    EXPECT_NE(server->ViewIDToNetworkView(Allocated(5)), nullptr);
    EXPECT_TRUE(Calls(b, "__RPCNetworkDestroy").empty());
    Deliver("__RPCNetworkDestroy", destroy(150), fromA);
    EXPECT_TRUE(log.Contains("Couldn't perform remote Network.Destroy because the network view 'AllocatedID: 150' "
                             "could not be located."));
    AwaitCalls(b, "__RPCNetworkDestroy", 1);
    EXPECT_EQ(Calls(b, "__RPCNetworkDestroy").size(), 1u);

    // The owner's destroy of its instantiated copy: gone, and passed on to the others.
    NetworkView* copy = dynamic_cast<NetworkView*>(server->ViewIDToNetworkView(Allocated(100)));
    ASSERT_NE(copy, nullptr);
    GameObject* copyObject = &copy->GetGameObject();
    const int32_t copyID = copyObject->GetInstanceID();
    std::vector<GameObject*> tree{copyObject};
    for (size_t i = 0; i < copyObject->GetTransform()->GetChildCount(); ++i)
        tree.push_back(&copyObject->GetTransform()->GetChild(i)->GetGameObject());
    b.received.clear();
    Deliver("__RPCNetworkDestroy", destroy(100), fromA);
    EXPECT_EQ(Object::IDToPointer(copyID), nullptr);
    EXPECT_EQ(server->ViewIDToNetworkView(Allocated(100)), nullptr);
    AwaitCalls(b, "__RPCNetworkDestroy", 1);
    EXPECT_EQ(Calls(b, "__RPCNetworkDestroy").size(), 1u);
    for (GameObject* gone : tree) {
        auto found = std::find(m_Objects.begin(), m_Objects.end(), gone);
        if (found != m_Objects.end() && Object::IDToPointer(copyID) == nullptr)
            m_Objects.erase(found);
    }
}

// The packets the proxy was asked to pass on to client, without the relay header.
std::vector<std::vector<uint8_t>> RelayedTo(const LoopbackPeer& proxy, const RakNet::SystemAddress& client)
{
    RakNet::BitStream header;
    WriteRelayedHeader(header, ID_RELAY_TO_CLIENT, client);
    std::vector<std::vector<uint8_t>> out;
    for (const auto& entry : proxy.received)
        if (entry.second.size() > 7 && std::equal(header.GetData(), header.GetData() + 7, entry.second.begin()))
            out.emplace_back(entry.second.begin() + 7, entry.second.end());
    return out;
}

std::vector<ReceivedCall> RelayedCalls(const LoopbackPeer& proxy, const RakNet::SystemAddress& client, const char* name)
{
    std::vector<ReceivedCall> out;
    for (const std::vector<uint8_t>& packet : RelayedTo(proxy, client)) {
        ReceivedCall call;
        if (ParseCallPacket(packet, call) && call.name == name)
            out.push_back(std::move(call));
    }
    return out;
}

// The message id of a packet, behind its timestamp when it has one.
uint8_t MessageID(const std::vector<uint8_t>& packet)
{
    return packet.size() > 9 && packet[0] == RakNet::ID_TIMESTAMP ? packet[9] : packet[0];
}

TEST_F(NetworkViewTest, RelayedPlayersGetCallsReplaysAndStateThroughTheProxy)
{
    RecordingBridge bridge;
    SetNetworkScriptBridge(&bridge);
    LoopbackPeer proxy, direct;
    NetworkManager* server = NewManager(2);
    server->SetUseProxy(true);
    server->SetProxyHost("127.0.0.1", proxy.Address().port);
    ASSERT_EQ(server->InitializeServer(8, 0), 0);
    ASSERT_TRUE(RunUntil({server}, [&] { return proxy.FirstWithID(ID_PROXY_SERVER_INIT) != nullptr; }, {&proxy}));
    RakNet::SystemAddress serverAddress;
    for (const auto& entry : proxy.received)
        if (!entry.second.empty() && entry.second[0] == ID_PROXY_SERVER_INIT)
            serverAddress = entry.first;
    RakNet::BitStream answer;
    answer.Write(static_cast<uint8_t>(ID_PROXY_SERVER_INIT));
    answer.Write(static_cast<int32_t>(3));
    answer.Write(static_cast<uint16_t>(40000));
    ASSERT_TRUE(proxy.Send(answer, serverAddress));
    ASSERT_TRUE(RunUntil({server}, [&] { return server->GetRelayPort() == 40000; }, {&proxy}));

    // A client behind the proxy becomes player 1, a directly connected one player 2.
    auto joinThroughProxy = [&](const RakNet::SystemAddress& client) {
        RakNet::BitStream request;
        WriteRelayedHeader(request, ID_RELAYED_FROM_CLIENT, client);
        request.Write(static_cast<uint8_t>(ID_REQUEST_CLIENT_INIT));
        request.Write(static_cast<int32_t>(9));
        request.Write(static_cast<int32_t>(1));
        return proxy.Send(request, serverAddress) &&
               RunUntil({server}, [&] { return server->FindPlayer(client) != nullptr; }, {&proxy, &direct});
    };
    const RakNet::SystemAddress relayed = Address("10.0.0.5:7777");
    ASSERT_TRUE(joinThroughProxy(relayed));
    ASSERT_TRUE(JoinAsPlayer(server, direct, {&proxy}));
    ASSERT_EQ(server->GetPlayerTable().size(), 2u);
    const RakNet::SystemAddress fromDirect = server->GetPlayerTable()[1].address;
    EXPECT_FALSE(server->GetPlayerTable()[1].relayed);

    GameObject* object = MakeObject(server);
    AddView(object, server, Allocated(5), 0, object->GetTransform());
    StandInScript* script = New<StandInScript>();
    object->AppendComponent(*script);
    bridge.methods[{script, "Hit"}] = RecordingBridge::Method{{}, false};
    NetworkView::RegisterRPCName("Hit");
    LogCapture log;

    // A buffered call to all from the direct player runs here and reaches the relayed
    // player through the proxy, not its sender.
    Inject(*server, CallPacket("Hit", Header(Allocated(5), 6)), fromDirect);
    ASSERT_TRUE(RunUntil({server}, [&] { return !RelayedCalls(proxy, relayed, "Hit").empty(); }, {&proxy, &direct}));
    Frames({server}, 4, {&proxy, &direct});
    EXPECT_EQ(bridge.calls.size(), 1u);
    EXPECT_EQ(server->GetRPCBuffer().size(), 1u);
    EXPECT_TRUE(Calls(direct, "Hit").empty());

    // A call to the others from the relayed player, sent by the proxy, reaches the direct
    // player and does not go back through the proxy.
    proxy.received.clear();
    RakNet::BitStream fromRelayed;
    WriteRelayedHeader(fromRelayed, ID_RELAYED_FROM_CLIENT, relayed);
    const std::vector<uint8_t> others = CallPacket("Hit", Header(Allocated(5), 1));
    fromRelayed.Write(reinterpret_cast<const char*>(others.data()), static_cast<uint32_t>(others.size()));
    ASSERT_TRUE(proxy.Send(fromRelayed, serverAddress));
    ASSERT_TRUE(RunUntil({server}, [&] { return !Calls(direct, "Hit").empty(); }, {&proxy, &direct}));
    Frames({server}, 4, {&proxy, &direct});
    EXPECT_EQ(Calls(direct, "Hit").size(), 1u);
    EXPECT_TRUE(RelayedCalls(proxy, relayed, "Hit").empty());

    // A call for player 1 alone goes through the proxy, stamped with the server's time.
    RakNet::BitStream targeted = Header(Allocated(5), 3);
    targeted.Write1();
    targeted.Write(static_cast<int32_t>(1));
    const RakNet::RakNetTime beforeTargeted = RakNet::GetTime();
    Inject(*server, CallPacket("Hit", targeted), fromDirect);
    ASSERT_TRUE(RunUntil({server}, [&] { return !RelayedCalls(proxy, relayed, "Hit").empty(); }, {&proxy, &direct}));
    EXPECT_GE(RelayedCalls(proxy, relayed, "Hit")[0].timestamp, beforeTargeted);
    EXPECT_EQ(Calls(direct, "Hit").size(), 1u);
    EXPECT_TRUE(log.Contains("Server sending proxied relay specific target RPC 'Hit' to 10.0.0.5:7777"));

    // A later relayed player gets its initialization, then the buffered call with the
    // time of the replay.
    const RakNet::SystemAddress late = Address("10.0.0.6:7777");
    const RakNet::RakNetTime beforeJoin = RakNet::GetTime();
    ASSERT_TRUE(joinThroughProxy(late));
    ASSERT_TRUE(RunUntil({server}, [&] { return !RelayedCalls(proxy, late, "Hit").empty(); }, {&proxy, &direct}));
    const std::vector<std::vector<uint8_t>> toLate = RelayedTo(proxy, late);
    ASSERT_FALSE(toLate.empty());
    EXPECT_EQ(toLate[0][0], ID_CLIENT_INIT);
    const std::vector<ReceivedCall> replayed = RelayedCalls(proxy, late, "Hit");
    ASSERT_EQ(replayed.size(), 1u);
    EXPECT_GE(replayed[0].timestamp, beforeJoin);

    // State of a reliable view: the initial state, then a change, through the proxy.
    GameObject* moving = MakeObject(server);
    AddView(moving, server, Allocated(6), 1, moving->GetTransform());
    auto relayedState = [&](uint8_t id) {
        int count = 0;
        for (const std::vector<uint8_t>& packet : RelayedTo(proxy, relayed))
            count += MessageID(packet) == id ? 1 : 0;
        return count;
    };
    ASSERT_TRUE(Run({server}, [&] { return relayedState(ID_STATE_INITIAL) > 0; }, {&proxy, &direct}));
    moving->GetTransform()->SetLocalPosition(Vector3f(1, 2, 3));
    ASSERT_TRUE(Run({server}, [&] { return relayedState(ID_STATE_UPDATE) > 0; }, {&proxy, &direct}));
    EXPECT_TRUE(log.Contains("Sending initial state relay message through proxy, destination is 10.0.0.5:7777"));
    EXPECT_TRUE(log.Contains("Sending state update relay message through proxy, destination is 10.0.0.5:7777"));
}

} // namespace
