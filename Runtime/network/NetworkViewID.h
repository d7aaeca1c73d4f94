// The id every networked view is known by on all peers: a scene id (type 1, placed in a
// level, qualified by the level prefix of the level that loaded it) or an allocated id
// (type 0, handed out from the batches the server gives each player).
#pragma once

#include <cstdint>
#include <string>

namespace RakNet {
class BitStream;
}

struct NetworkViewID
{
    uint32_t levelPrefix = 0;
    uint32_t id = 0;
    uint32_t type = 0; // 1 scene id, 0 allocated id

    static NetworkViewID GetUnassigned() { return NetworkViewID(); }

    bool operator==(const NetworkViewID& other) const
    {
        return levelPrefix == other.levelPrefix && id == other.id && type == other.type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }

    // "SceneID: <id> Level Prefix: <prefix>" for scene ids, "AllocatedID: <id>" otherwise.
    std::string ToString() const;

    // The compact form: 16 or 32 bits by type and range; an id no form can hold writes
    // nothing. Any type other than 0 is written as a scene id.
    void Write(RakNet::BitStream& stream) const;
    // Sets the id to zero first; false when the stream holds too few bits for the form
    // its leading bits name (the read position is then kept).
    bool Read(RakNet::BitStream& stream);

    void SetSceneID(uint32_t sceneID)
    {
        levelPrefix = 0;
        id = sceneID;
        type = 1;
    }
    void SetAllocatedID(uint32_t allocatedID)
    {
        levelPrefix = 0;
        id = allocatedID;
        type = 0;
    }
    void SetLevelPrefix(uint32_t prefix) { levelPrefix = prefix; }
    uint32_t GetIndex() const { return id; }
    bool IsSceneID() const { return type == 1; }

    // The level prefix is not stored: it is given at load time.
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(id, "m_ID");
        transfer.Transfer(type, "m_Type");
    }
};
