// Remote procedure calls of the network views and the server's routing of them: relay to
// the others or to one player, the buffer replayed to later joiners and its removal, and
// the two built-in calls that create and destroy networked objects. Call bits are outside
// input: every read is checked, counts are bounded by the bits left, and a failed read ends
// the call with a log line.
#include <algorithm>
#include <cstring>
#include <memory>

#include "Platform/raknet/RakPeerInterface.h"
#include "Platform/raknet/StringCompressor.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/network/BitStream.h"
#include "Runtime/network/NetworkManager.h"
#include "Runtime/network/NetworkScriptBridge.h"
#include "Runtime/network/NetworkView.h"
#include "Runtime/network/NetworkViewLink.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/cloning/Cloning.h"
#include "Runtime/objects/delayed/DelayedCallManager.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtr.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

const int32_t kRPCScriptClassID = 114;
const uint32_t kMaxRPCStringBytes = 4096;

// Temporary linear memory for one call's decoded arguments: blocks of at least 1024 bytes,
// each value aligned to its size, all freed with the arena.
class RPCArgumentArena
{
public:
    void* Allocate(size_t size, size_t alignment)
    {
        alignment = std::max<size_t>(1, std::min<size_t>(alignment, alignof(std::max_align_t)));
        if (!m_Blocks.empty()) {
            Block& block = m_Blocks.back();
            const size_t offset = (block.used + alignment - 1) / alignment * alignment;
            if (offset + size <= block.size) {
                block.used = offset + size;
                return block.Bytes() + offset;
            }
        }
        Block block;
        block.size = std::max<size_t>(1024, size);
        block.used = size;
        block.storage.reset(
            new std::max_align_t[(block.size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t)]);
        m_Blocks.push_back(std::move(block));
        return m_Blocks.back().Bytes();
    }
    template <class T> T* New(const T& value)
    {
        T* out = static_cast<T*>(Allocate(sizeof(T), alignof(T)));
        std::memcpy(static_cast<void*>(out), &value, sizeof(T));
        return out;
    }

private:
    struct Block
    {
        std::unique_ptr<std::max_align_t[]> storage;
        size_t size = 0;
        size_t used = 0;
        uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(storage.get()); }
    };
    std::vector<Block> m_Blocks;
};

// Bytes of one array element as a managed array holds it; 0 for kinds no array may hold.
uint32_t ArrayElementSize(RPCParameterKind kind)
{
    switch (kind) {
    case kRPCParameterBool:
    case kRPCParameterByte:
        return 1;
    case kRPCParameterInt:
    case kRPCParameterFloat:
    case kRPCParameterNetworkPlayer:
        return 4;
    case kRPCParameterNetworkViewID:
    case kRPCParameterVector3:
        return 12;
    case kRPCParameterQuaternion:
        return 16;
    default:
        return 0;
    }
}

// Reads the arguments of method from stream into the arena; false when a parameter kind is
// not accepted or the bits run out.
bool DecodeRPCArguments(const RPCMethod& method, RakNet::BitStream& stream, const NetworkMessageInfo& info,
                        RPCArgumentArena& arena, std::vector<RPCArgument>& arguments)
{
    BitStream serializer(&stream, true);
    for (const RPCParameterType& type : method.parameters) {
        RPCArgument argument;
        argument.type = type;
        switch (type.kind) {
        case kRPCParameterBool: {
            bool value = false;
            serializer.Serializeb(value);
            argument.value = arena.New(value);
            break;
        }
        case kRPCParameterInt:
        case kRPCParameterNetworkPlayer: {
            int32_t value = 0;
            serializer.Serializei(value);
            argument.value = arena.New(value);
            break;
        }
        case kRPCParameterFloat: {
            float value = 0.0f;
            serializer.Serializef(value, 0.0f);
            argument.value = arena.New(value);
            break;
        }
        case kRPCParameterString: {
            std::string text;
            if (RakNet::StringCompressor::Instance()->DecodeString(&text, kMaxRPCStringBytes, &stream, 0)) {
                char* bytes = static_cast<char*>(arena.Allocate(text.size() + 1, 1));
                std::memcpy(bytes, text.c_str(), text.size() + 1);
                argument.value = bytes;
                argument.count = static_cast<uint32_t>(text.size());
            }
            break;
        }
        case kRPCParameterNetworkViewID: {
            NetworkViewID value;
            serializer.Serializen(value);
            argument.value = arena.New(value);
            break;
        }
        case kRPCParameterVector3: {
            Vector3f value(0.0f, 0.0f, 0.0f);
            serializer.Serializev(value, 0.0f);
            argument.value = arena.New(value);
            break;
        }
        case kRPCParameterQuaternion: {
            Quaternionf value(0.0f, 0.0f, 0.0f, 1.0f);
            serializer.Serializeq(value, 0.0f);
            argument.value = arena.New(value);
            break;
        }
        case kRPCParameterMessageInfo:
            argument.value = arena.New(info);
            break;
        case kRPCParameterArray: {
            // Texts (reference elements) cannot be copied as raw bytes.
            const uint32_t elementSize = ArrayElementSize(type.element);
            if (elementSize == 0)
                return false;
            int32_t count = 0;
            serializer.Serializei(count);
            if (!serializer.IsOk() || count < 0 ||
                static_cast<uint64_t>(count) * elementSize * 8 > stream.GetNumberOfUnreadBits())
                return false;
            char* bytes = static_cast<char*>(arena.Allocate(std::max<uint32_t>(1, count * elementSize), elementSize));
            serializer.SerializeBytes(bytes, static_cast<int32_t>(count * elementSize));
            argument.value = bytes;
            argument.count = static_cast<uint32_t>(count);
            break;
        }
        default:
            return false;
        }
        if (!serializer.IsOk())
            return false;
        arguments.push_back(argument);
    }
    return true;
}

// Decodes and runs one found method; true when it ran without exception.
bool InvokeRPCMethod(INetworkScriptBridge& bridge, Component& script, const RPCMethod& method,
                     RakNet::BitStream& stream, const NetworkMessageInfo& info, int32_t context)
{
    RPCArgumentArena arena;
    std::vector<RPCArgument> arguments;
    if (!DecodeRPCArguments(method, stream, info, arena, arguments)) {
        ReportLogMessageFormat(kLogModeError, context, __LINE__,
                               "Failed to invoke arriving RPC method because the parameters didn't match the function "
                               "declaration. '%s' of '%s'.",
                               method.name.c_str(), method.className.c_str());
        return false;
    }
    return bridge.InvokeRPCMethod(script, method, arguments);
}

// The call's bits as a kit stream.
RakNet::BitStream CallBits(const RakNet::RPCParameters& parameters)
{
    RakNet::BitStream bits;
    if (parameters.input != nullptr && parameters.numberOfBitsOfData > 0)
        bits.WriteBits(parameters.input, parameters.numberOfBitsOfData, false);
    return bits;
}

// Copies every unread bit of from to the end of to.
void CopyRemainingBits(RakNet::BitStream& from, RakNet::BitStream& to)
{
    const uint32_t count = from.GetNumberOfUnreadBits();
    std::vector<uint8_t> bytes((count + 7) / 8 + 1, 0);
    if (count > 0 && from.ReadBits(bytes.data(), count, false))
        to.WriteBits(bytes.data(), count, false);
}

} // namespace

void NetworkView::RPCCall(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = NetworkManager::FromPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    const char* name = parameters->functionName != nullptr ? parameters->functionName : "";
    const RakNet::SystemAddress sender = parameters->sender;
    RakNet::BitStream bits = CallBits(*parameters);
    NetworkViewID viewID;
    uint8_t mode = 0;
    if (!viewID.Read(bits) || !bits.ReadBits(&mode, 3, true)) {
        manager->NetworkMessage(kNetworkError, "Malformed RPC '%s' from %s ignored.", name, sender.ToString().c_str());
        return;
    }
    manager->NetworkMessage(kNetworkLog, "Received RPC '%s'- mode %d - sender %s", name, mode & 3,
                            sender.ToString().c_str());
    if ((mode & 3) == 3) {
        bool given = false;
        if (bits.GetNumberOfUnreadBits() > 0 && !bits.ReadBit(given)) {
            return;
        }
        if (given) {
            int32_t target = 0;
            if (!bits.Read(target)) {
                manager->NetworkMessage(kNetworkError, "Malformed RPC '%s' from %s ignored.", name,
                                        sender.ToString().c_str());
                return;
            }
            manager->NetworkMessage(kNetworkLog, "Relay RPC to specifc target - player ID %s",
                                    std::to_string(target).c_str());
            if (!manager->IsServer())
                return;
            // Forwarded only for a player, and only in a group it may use when the view is here.
            if (manager->FindPlayer(sender) == nullptr) {
                manager->NetworkMessage(kNetworkError,
                                        "RPC '%s' for player %d from %s, which is not a player, is not relayed.", name,
                                        static_cast<int>(target), sender.ToString().c_str());
                return;
            }
            const NetworkViewLink* held = manager->ViewIDToNetworkView(viewID);
            if (held != nullptr && !manager->MayReceiveGroup(sender, held->GetGroup())) {
                manager->NetworkMessage(kNetworkInfo,
                                        "RPC %s is ignored since the group of the network view is disabled.", name);
                return;
            }
            RakNet::BitStream forward;
            viewID.Write(forward);
            forward.WriteBits(&mode, 3, true);
            forward.Write0();
            CopyRemainingBits(bits, forward);
            manager->SendRPCToPlayer(name, forward, target);
            return;
        }
    }
    NetworkView* view = dynamic_cast<NetworkView*>(manager->ViewIDToNetworkView(viewID));
    if (view == nullptr) {
        manager->NetworkMessage(kNetworkError,
                                "Could't invoke RPC function '%s' because the networkView '%s' doesn't exist", name,
                                viewID.ToString().c_str());
        return;
    }
    if (!manager->MayReceiveGroup(sender, view->GetGroup())) {
        manager->NetworkMessage(kNetworkInfo, "RPC %s is ignored since the group of the network view is disabled.",
                                name);
        return;
    }
    const uint32_t afterHeader = bits.GetReadOffset();
    bits.ResetReadPointer();
    manager->RelayRPC(name, mode, viewID, view->GetGroup(), parameters->remoteTimestamp, sender, bits);
    bits.SetReadOffset(afterHeader);
    if (view->GetGameObjectPtr() != nullptr)
        InvokeRPC(*view->GetGameObjectPtr(), name, bits, sender, viewID,
                  static_cast<double>(parameters->remoteTimestamp), view, *manager);
}

bool NetworkView::InvokeRPC(GameObject& gameObject, const char* name, RakNet::BitStream& stream,
                            const RakNet::SystemAddress& sender, const NetworkViewID& viewID, double timestampMS,
                            NetworkView* view, NetworkManager& manager)
{
    const int32_t context = view != nullptr ? view->GetInstanceID() : 0;
    NetworkMessageInfo info;
    info.timestamp = timestampMS / 1000.0;
    info.sender = manager.GetIndexFromAddress(sender);
    info.viewID = viewID;
    const uint32_t start = stream.GetReadOffset();
    INetworkScriptBridge* bridge = GetNetworkScriptBridge();
    bool found = false;
    for (size_t i = 0; bridge != nullptr && i < gameObject.GetComponentCount(); ++i) {
        Component* script = gameObject.GetComponentAtIndex(i);
        if (script == nullptr || !IsDerivedFrom(script, kRPCScriptClassID))
            continue;
        RPCMethod method;
        const int result = bridge->FindRPCMethod(*script, name, method);
        if (result < 0)
            return false;
        if (result == 0)
            continue;
        found = true;
        stream.SetReadOffset(start);
        if (InvokeRPCMethod(*bridge, *script, method, stream, info, context))
            return true;
    }
    if (!found)
        ReportLogMessageFormat(kLogModeError, context, __LINE__,
                               "RPC call failed because the function '%s' does not exist in any script attached to'%s'",
                               name, gameObject.GetName());
    return false;
}

bool NetworkManager::SendMessageToPlayer(const NetworkPlayerRecord& player, const RakNet::BitStream& stream,
                                         RakNet::PacketReliability reliability, const char* relayFailure,
                                         const char* failure, const char* relayLine, int32_t context)
{
    if (m_Peer == nullptr)
        return false;
    if (player.relayed) {
        RakNet::BitStream relayed;
        WriteRelayHeader(relayed, player.address);
        relayed.Write(stream);
        if (!m_Peer->Send(&relayed, RakNet::HIGH_PRIORITY, reliability, 0, m_ProxyAddress, false)) {
            NetworkLogAtLevel(m_DebugLevel, kNetworkError, context, "%s", relayFailure);
            return false;
        }
        NetworkLogAtLevel(m_DebugLevel, kNetworkLog, context, relayLine, player.address.ToString().c_str());
        return true;
    }
    if (!m_Peer->Send(&stream, RakNet::HIGH_PRIORITY, reliability, 0, player.address, false)) {
        NetworkLogAtLevel(m_DebugLevel, kNetworkError, context, "%s", failure);
        return false;
    }
    return true;
}

void NetworkManager::RelayRPC(const char* name, uint8_t mode, const NetworkViewID& viewID, uint32_t group,
                              RakNet::RakNetTime timestamp, const RakNet::SystemAddress& sender,
                              const RakNet::BitStream& bits)
{
    NetworkMessage(kNetworkLog, "Relay RPC - name: %s - mode %d - sender %s", name, mode & 3,
                   sender.ToString().c_str());
    if (!IsServer())
        return;
    if (mode == 1 || mode == 2 || mode == 5 || mode == 6)
        SendRPCToOthers(name, bits, RakNet::HIGH_PRIORITY, sender, timestamp != 0 ? &timestamp : nullptr, group);
    if ((mode & 4) != 0)
        AddRPCToBuffer(name, GetIndexFromAddress(sender), viewID, group, bits);
}

void NetworkManager::SendRPCToOthers(const char* name, const RakNet::BitStream& bits, RakNet::PacketPriority priority,
                                     const RakNet::SystemAddress& excluded, const RakNet::RakNetTime* timestamp,
                                     uint32_t group)
{
    const char* data = reinterpret_cast<const char*>(bits.GetData());
    const uint32_t length = bits.GetNumberOfBitsUsed();
    for (const NetworkPlayerRecord& player : std::vector<NetworkPlayerRecord>(m_Players)) {
        if (player.address == excluded || player.isDisconnected || group >= 32 ||
            (player.sendingGroups & (1u << group)) == 0)
            continue;
        if (player.relayed) {
            if (!m_Peer->RPC(name, data, length, priority, RakNet::RELIABLE_ORDERED, 0, m_ProxyAddress, false,
                             timestamp, ID_RELAY_TO_CLIENT, player.address))
                NetworkMessage(kNetworkError, "Couldn't send RPC function '%s' through proxy\n", name);
        } else if (!m_Peer->RPC(name, data, length, priority, RakNet::RELIABLE_ORDERED, 0, player.address, false,
                                timestamp)) {
            NetworkMessage(kNetworkError, "Couldn't send RPC function '%s'\n", name);
        }
    }
}

void NetworkManager::SendRPCToPlayer(const char* name, const RakNet::BitStream& bits, int32_t playerIndex)
{
    const NetworkPlayerRecord* player = nullptr;
    for (const NetworkPlayerRecord& record : m_Players) {
        if (record.playerIndex == playerIndex) {
            player = &record;
            break;
        }
    }
    if (player == nullptr || player->isDisconnected) {
        NetworkMessage(kNetworkError, "Couldn't relay RPC call '%s' because the player %d is not connected", name,
                       playerIndex);
        return;
    }
    const RakNet::RakNetTime now = GetTime();
    const char* data = reinterpret_cast<const char*>(bits.GetData());
    bool sent = false;
    if (player->relayed) {
        NetworkMessage(kNetworkLog, "Server sending proxied relay specific target RPC '%s' to %s", name,
                       player->address.ToString().c_str());
        sent = m_Peer->RPC(name, data, bits.GetNumberOfBitsUsed(), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                           m_ProxyAddress, false, &now, ID_RELAY_TO_CLIENT, player->address);
    } else {
        sent = m_Peer->RPC(name, data, bits.GetNumberOfBitsUsed(), RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                           player->address, false, &now);
    }
    if (!sent)
        NetworkMessage(kNetworkError, "Couldn't relay RPC call '%s'", name);
}

void NetworkManager::AddRPCToBuffer(const char* name, int32_t playerIndex, const NetworkViewID& viewID, uint32_t group,
                                    const RakNet::BitStream& bits)
{
    if (m_RPCBuffer.size() >= kMaxBufferedRPCs) {
        // A flood of buffered calls would grow the buffer and every joiner's replay without end.
        if (!m_RPCBufferFullLogged)
            NetworkMessage(kNetworkError, "The RPC buffer holds %d calls; RPC '%s' and later ones are not buffered.",
                           static_cast<int>(kMaxBufferedRPCs), name);
        m_RPCBufferFullLogged = true;
        return;
    }
    RPCBufferEntry entry;
    entry.name = name;
    entry.viewID = viewID;
    entry.playerIndex = playerIndex;
    entry.group = group;
    entry.parameters = new RakNet::BitStream();
    entry.parameters->Write(bits, bits.GetNumberOfBitsUsed());
    m_RPCBuffer.push_back(entry);
    NetworkMessage(kNetworkInfo, "Added RPC '%s' to buffer.", name);
}

void NetworkManager::RemoveRPCs(int32_t playerIndex, const NetworkViewID& viewID, uint32_t groupMask)
{
    if (IsClient()) {
        m_BitStream.Reset();
        m_BitStream.Write(static_cast<uint8_t>(ID_REMOVE_RPCS));
        m_BitStream.Write(playerIndex);
        viewID.Write(m_BitStream);
        m_BitStream.Write(groupMask);
        if (m_Peer->Send(&m_BitStream, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, m_ServerAddress, false))
            NetworkMessage(kNetworkInfo, "Sent remove RPCs player command to server");
        else
            NetworkMessage(kNetworkError, "Failed to send remove RPCs command to network");
        return;
    }
    const bool anyView = viewID == NetworkViewID::GetUnassigned();
    int removed = 0;
    for (size_t i = 0; i < m_RPCBuffer.size();) {
        RPCBufferEntry& entry = m_RPCBuffer[i];
        const bool matches = entry.group < 32 && (groupMask & (1u << entry.group)) != 0 &&
                             (anyView || entry.viewID == viewID) &&
                             (playerIndex == -1 || entry.playerIndex == playerIndex);
        if (!matches) {
            ++i;
            continue;
        }
        NetworkMessage(kNetworkInfo, "RPC %s with %s, player ID %d and group %d, removed from RPC buffer.",
                       entry.name.c_str(), entry.viewID.ToString().c_str(), entry.playerIndex,
                       static_cast<int>(entry.group));
        delete entry.parameters;
        m_RPCBuffer.erase(m_RPCBuffer.begin() + static_cast<std::ptrdiff_t>(i));
        ++removed;
    }
    if (m_RPCBuffer.size() < kMaxBufferedRPCs)
        m_RPCBufferFullLogged = false;
    NetworkMessage(kNetworkInfo, "%d RPC function were removed with RemoveRPC", removed);
}

void NetworkManager::HandleRemoveRPCsRequest()
{
    const RakNet::SystemAddress sender = m_Packet->systemAddress;
    uint8_t id = 0;
    bool complete = m_BitStream.Read(id);
    if (complete && id == RakNet::ID_TIMESTAMP)
        complete = m_BitStream.IgnoreBits(64) && m_BitStream.Read(id);
    int32_t playerIndex = -1;
    NetworkViewID viewID;
    uint32_t mask = 0;
    complete = complete && m_BitStream.Read(playerIndex) && viewID.Read(m_BitStream) && m_BitStream.Read(mask);
    if (!complete) {
        NetworkMessage(kNetworkError, "Truncated remove RPCs request from %s ignored.", sender.ToString().c_str());
        return;
    }
    // A player removes only its own calls, whatever player it names.
    const int32_t senderIndex = GetIndexFromAddress(sender);
    if (senderIndex == -1 || !IsServer()) {
        NetworkMessage(kNetworkError, "Remove RPCs request from %s, which is not a player, ignored.",
                       sender.ToString().c_str());
        return;
    }
    if (playerIndex != senderIndex)
        NetworkMessage(kNetworkError,
                       "Player %d may only remove its own RPCs; the request for player %d applies to its own.",
                       senderIndex, playerIndex);
    RemoveRPCs(senderIndex, viewID, mask);
}

void NetworkManager::RPCNetworkInstantiate(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = FromPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    RakNet::BitStream bits = CallBits(*parameters);
    int32_t group = 0;
    BitStream serializer(&bits, true);
    serializer.Serializei(group);
    if (!serializer.IsOk()) {
        manager->NetworkMessage(kNetworkError, "Malformed Network.Instantiate from %s ignored.",
                                parameters->sender.ToString().c_str());
        return;
    }
    if (!manager->MayReceiveGroup(parameters->sender, static_cast<uint32_t>(group))) {
        manager->NetworkMessage(kNetworkInfo,
                                "Network.Instantiate was ignored since the group of the network view is disabled.");
        return;
    }
    bits.ResetReadPointer();
    bool refused = false;
    manager->NetworkInstantiate(bits, parameters->sender, parameters->remoteTimestamp, refused);
    if (refused)
        return;
    bits.ResetReadPointer();
    manager->RelayRPC(parameters->functionName, 6, NetworkViewID::GetUnassigned(), static_cast<uint32_t>(group),
                      parameters->remoteTimestamp, parameters->sender, bits);
}

namespace {

// The root transform of an instantiated copy: its own, or its GameObject's for a component.
Transform* InstantiatedRoot(Object& clone)
{
    if (IsDerivedFrom(&clone, GameObject::kClassID))
        return static_cast<GameObject&>(clone).GetTransform();
    if (IsDerivedFrom(&clone, Component::kClassID) && static_cast<Component&>(clone).GetGameObjectPtr() != nullptr)
        return static_cast<Component&>(clone).GetGameObject().GetTransform();
    return nullptr;
}

struct InstantiateAssignment
{
    NetworkManager* manager;
    const NetworkViewID* ids;
    int32_t remaining;
};

void AssignInstantiatedViewIDs(Object& clone, void* context)
{
    InstantiateAssignment& assignment = *static_cast<InstantiateAssignment*>(context);
    if (Transform* root = InstantiatedRoot(clone)) {
        int32_t next = 0;
        assignment.manager->AssignViewIDs(*root, assignment.ids, next, assignment.remaining);
    }
}

} // namespace

Object* NetworkManager::NetworkInstantiate(RakNet::BitStream& bits, const RakNet::SystemAddress& sender,
                                           RakNet::RakNetTime timestamp, bool& refused)
{
    refused = false;
    BitStream serializer(&bits, true);
    int32_t group = 0;
    NetworkAssetGUID guid;
    char componentIndex = 0;
    Vector3f position(0.0f, 0.0f, 0.0f);
    Quaternionf rotation(0.0f, 0.0f, 0.0f, 1.0f);
    int32_t count = 0;
    serializer.Serializei(group);
    for (uint32_t& word : guid.data) {
        int32_t value = 0;
        serializer.Serializei(value);
        word = static_cast<uint32_t>(value);
    }
    serializer.Serializec(componentIndex);
    serializer.Serializev(position, -1.0f);
    serializer.Serializeq(rotation, -1.0f);
    serializer.Serializei(count);
    if (!serializer.IsOk()) {
        refused = true;
        NetworkMessage(kNetworkError, "Malformed Network.Instantiate from %s ignored.", sender.ToString().c_str());
        return nullptr;
    }
    if (count < 0 || count > kMaxInstantiateViewIDs) {
        refused = true;
        NetworkMessage(kNetworkError, "Network.Instantiate from %s with %d view ids refused; at most %d are allowed.",
                       sender.ToString().c_str(), count, kMaxInstantiateViewIDs);
        return nullptr;
    }
    std::vector<NetworkViewID> ids(static_cast<size_t>(count));
    for (NetworkViewID& id : ids)
        serializer.Serializen(id);
    if (!serializer.IsOk()) {
        refused = true;
        NetworkMessage(kNetworkError, "Malformed Network.Instantiate from %s ignored.", sender.ToString().c_str());
        return nullptr;
    }
    // A server takes only ids of the sender's own batches; a client only the server's word.
    const int32_t senderIndex = GetIndexFromAddress(sender);
    for (const NetworkViewID& id : ids) {
        const bool allowed = IsServer() ? id.type == 0 && GetOwnerOfViewID(id) == senderIndex && senderIndex != -1
                                        : sender == m_ServerAddress;
        if (!allowed) {
            refused = true;
            NetworkMessage(kNetworkError, "Network.Instantiate from %s refused: view ID %s is not the sender's.",
                           sender.ToString().c_str(), id.ToString().c_str());
            return nullptr;
        }
    }
    const auto prefab = m_AssetToPrefab.find(guid);
    if (prefab == m_AssetToPrefab.end()) {
        NetworkMessage(kNetworkError,
                       "Network.Instantiate on the receiving client failed because the asset couldn't be found in the "
                       "project");
        return nullptr;
    }
    GameObject* gameObject = PPtr<GameObject>(prefab->second).Get();
    if (gameObject == nullptr) {
        NetworkMessage(kNetworkError, "Network.Instantiate sent component but found asset is not a prefab.");
        return nullptr;
    }
    Object* source = gameObject;
    const uint8_t index = static_cast<uint8_t>(componentIndex);
    if (index != 255) {
        if (index >= gameObject->GetComponentCount()) {
            NetworkMessage(kNetworkError, "Network.Instantiate component index is out of bounds.");
            return nullptr;
        }
        source = gameObject->GetComponentAtIndex(index);
    }
    // The copies' views take their ids before they wake, so that they join this manager
    // (and the scripts' awake sees them) with the ids the sender gave.
    InstantiateAssignment assignment{this, ids.data(), count};
    Object* clone = CloneObjectAtPoseBeforeAwake(*source, position, rotation, &AssignInstantiatedViewIDs, &assignment);
    if (clone == nullptr)
        return nullptr;
    Transform* root = InstantiatedRoot(*clone);
    if (root == nullptr)
        return clone;
    if (assignment.remaining != 0)
        NetworkMessage(kNetworkError,
                       "Network.Instantiate received non-matching number of view id's as contained in prefab");
    SendOnNetworkInstantiate(*root, sender, timestamp);
    return clone;
}

void NetworkManager::AssignViewIDs(Transform& transform, const NetworkViewID* ids, int32_t& next, int32_t& remaining)
{
    GameObject& gameObject = transform.GetGameObject();
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i) {
        Component* component = gameObject.GetComponentAtIndex(i);
        if (component == nullptr || !IsDerivedFrom(component, NetworkView::kClassID))
            continue;
        if (remaining <= 0) {
            remaining = -1;
            continue;
        }
        static_cast<NetworkView*>(component)->SetViewID(ids[next]);
        ++next;
        --remaining;
    }
    for (size_t i = 0; i < transform.GetChildCount(); ++i) {
        if (Transform* child = transform.GetChild(i))
            AssignViewIDs(*child, ids, next, remaining);
    }
}

void NetworkManager::SendOnNetworkInstantiate(Transform& transform, const RakNet::SystemAddress& sender,
                                              RakNet::RakNetTime timestamp)
{
    GameObject& gameObject = transform.GetGameObject();
    INetworkScriptBridge* bridge = GetNetworkScriptBridge();
    for (size_t i = 0; bridge != nullptr && i < gameObject.GetComponentCount(); ++i) {
        Component* script = gameObject.GetComponentAtIndex(i);
        if (script == nullptr || !IsDerivedFrom(script, kRPCScriptClassID))
            continue;
        if (!bridge->HasScriptInstance(*script)) {
            NetworkLogAtLevel(m_DebugLevel, kNetworkError, gameObject.GetInstanceID(),
                              "Network instantiated object, %s, has a missing script component attached",
                              gameObject.GetName());
            continue;
        }
        RPCMethod method;
        if (!bridge->FindOnNetworkInstantiate(*script, method))
            continue;
        NetworkMessageInfo info;
        info.timestamp = static_cast<double>(timestamp) / 1000.0;
        info.sender = GetIndexFromAddress(sender);
        RakNet::BitStream empty;
        InvokeRPCMethod(*bridge, *script, method, empty, info, gameObject.GetInstanceID());
    }
    for (size_t i = 0; i < transform.GetChildCount(); ++i) {
        if (Transform* child = transform.GetChild(i))
            SendOnNetworkInstantiate(*child, sender, timestamp);
    }
}

void NetworkManager::RPCNetworkDestroy(RakNet::RPCParameters* parameters)
{
    NetworkManager* manager = FromPeer(parameters->recipient);
    if (manager == nullptr)
        return;
    RakNet::BitStream bits = CallBits(*parameters);
    NetworkViewID viewID;
    if (!viewID.Read(bits)) {
        manager->NetworkMessage(kNetworkError, "Malformed Network.Destroy from %s ignored.",
                                parameters->sender.ToString().c_str());
        return;
    }
    manager->NetworkMessage(kNetworkInfo, "Network destroying view ID '%s'", viewID.ToString().c_str());
    // A server takes a destroy only from the view's owner, a client only from the server.
    const int32_t senderIndex = manager->GetIndexFromAddress(parameters->sender);
    const bool allowed = manager->IsServer() ? senderIndex != -1 && manager->GetOwnerOfViewID(viewID) == senderIndex
                                             : manager->IsClient() && parameters->sender == manager->m_ServerAddress;
    if (!allowed) {
        manager->NetworkMessage(kNetworkError,
                                "Network.Destroy of view ID '%s' from %s, which does not own it, ignored.",
                                viewID.ToString().c_str(), parameters->sender.ToString().c_str());
        return;
    }
    uint32_t group = 0;
    NetworkView* view = dynamic_cast<NetworkView*>(manager->ViewIDToNetworkView(viewID));
    if (view != nullptr) {
        group = view->GetGroup();
        if (view->GetGameObjectPtr() != nullptr)
            DestroyObjectDelayed(view->GetGameObjectPtr(), 0.0f);
    } else {
        manager->NetworkMessage(kNetworkError,
                                "Couldn't perform remote Network.Destroy because the network view '%s' could not be "
                                "located.",
                                viewID.ToString().c_str());
    }
    if (manager->IsServer()) {
        bits.ResetReadPointer();
        manager->SendRPCToOthers("__RPCNetworkDestroy", bits, RakNet::HIGH_PRIORITY, parameters->sender, nullptr,
                                 group);
    }
}
