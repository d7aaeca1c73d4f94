// Loopback fakes of the services the kit's plug-ins talk to: a NAT facilitator, a NAT
// type tester and a lightweight database, each a peer on 127.0.0.1 that the test pumps.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/DataTable.h"
#include "Platform/raknet/LightweightDatabaseClient.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Platform/raknet/StringCompressor.h"

namespace loopback {

class Service
{
public:
    Service()
    {
        RakNet::SocketDescriptor socket(0, "127.0.0.1");
        m_Peer = RakNet::RakNetworkFactory::GetRakPeerInterface();
        m_Peer->Startup(8, 1, &socket, 1);
        m_Peer->SetMaximumIncomingConnections(8);
    }
    ~Service() { RakNet::RakNetworkFactory::DestroyRakPeerInterface(m_Peer); }
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    RakNet::RakPeerInterface& Peer() { return *m_Peer; }
    RakNet::SystemAddress Address() const { return m_Peer->GetInternalID(); }
    // Handles every packet received so far.
    void Pump()
    {
        while (RakNet::Packet* packet = m_Peer->Receive()) {
            if (packet->length > 0)
                Handle(*packet);
            m_Peer->DeallocatePacket(packet);
        }
    }

protected:
    virtual void Handle(const RakNet::Packet& packet) = 0;
    RakNet::RakPeerInterface* m_Peer;
};

// Tells both sides where the other is, or the asker that the target is not connected.
class Facilitator : public Service
{
protected:
    void Handle(const RakNet::Packet& packet) override
    {
        if (packet.data[0] != RakNet::ID_NAT_PUNCHTHROUGH_REQUEST)
            return;
        RakNet::BitStream in(packet.data, packet.length);
        in.IgnoreBits(8);
        RakNet::RakNetGUID target;
        if (!in.Read(target.g))
            return;
        const RakNet::SystemAddress targetAddress = m_Peer->GetSystemAddressFromGuid(target);
        if (targetAddress == RakNet::UNASSIGNED_SYSTEM_ADDRESS || targetAddress == Address()) {
            RakNet::BitStream out;
            out.Write(static_cast<uint8_t>(RakNet::ID_NAT_TARGET_NOT_CONNECTED));
            out.Write(target.g);
            m_Peer->Send(&out, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
            return;
        }
        Tell(packet.systemAddress, target, targetAddress, true);
        Tell(targetAddress, packet.guid, packet.systemAddress, false);
    }

private:
    void Tell(const RakNet::SystemAddress& to, const RakNet::RakNetGUID& other, const RakNet::SystemAddress& at,
              bool initiator)
    {
        RakNet::BitStream out;
        out.Write(static_cast<uint8_t>(RakNet::ID_NAT_CONNECT_AT_TIME));
        out.Write(other.g);
        out.Write(reinterpret_cast<const char*>(&at.binaryAddress), 4);
        out.Write(at.port);
        out.Write(static_cast<uint8_t>(initiator ? 1 : 0));
        m_Peer->Send(&out, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, to, false);
    }
};

// Answers every detection request with the NAT type it is set to.
class NatTypeTester : public Service
{
public:
    uint8_t natType = 1;

protected:
    void Handle(const RakNet::Packet& packet) override
    {
        if (packet.data[0] != RakNet::ID_NAT_TYPE_DETECTION_REQUEST)
            return;
        const char answer[2] = {static_cast<char>(RakNet::ID_NAT_TYPE_DETECTION_RESULT), static_cast<char>(natType)};
        m_Peer->Send(answer, 2, RakNet::HIGH_PRIORITY, RakNet::RELIABLE, 0, packet.systemAddress, false);
    }
};

// Tables by name, rows by id; requests start with tagLength raw bytes after the id.
class Database : public Service
{
public:
    std::map<std::string, RakNet::DataTable> tables;
    std::string password;
    uint32_t tagLength = 0;
    uint32_t nextRowID = 0;

protected:
    void Handle(const RakNet::Packet& packet) override
    {
        const uint8_t id = packet.data[0];
        if (id != RakNet::ID_DATABASE_QUERY_REQUEST && id != RakNet::ID_DATABASE_UPDATE_ROW &&
            id != RakNet::ID_DATABASE_REMOVE_ROW)
            return;
        RakNet::BitStream in(packet.data, packet.length);
        std::string table, given;
        RakNet::StringCompressor* texts = RakNet::StringCompressor::Instance();
        if (!in.IgnoreBits(8 + tagLength * 8) || !texts->DecodeString(&table, 64, &in) ||
            !texts->DecodeString(&given, 64, &in))
            return;
        if (given != password)
            return Answer(packet, RakNet::ID_DATABASE_INCORRECT_PASSWORD);
        if (id == RakNet::ID_DATABASE_UPDATE_ROW)
            return Update(in, tables[table]);
        auto found = tables.find(table);
        if (found == tables.end())
            return Answer(packet, RakNet::ID_DATABASE_UNKNOWN_TABLE);
        if (id == RakNet::ID_DATABASE_REMOVE_ROW) {
            uint32_t row = 0;
            if (in.Read(row))
                std::erase_if(found->second.rows, [row](const RakNet::TableRow& r) { return r.id == row; });
            return;
        }
        RakNet::BitStream out;
        out.Write(static_cast<uint8_t>(RakNet::ID_DATABASE_QUERY_REPLY));
        found->second.Serialize(out);
        m_Peer->Send(&out, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0, packet.systemAddress, false);
    }

private:
    void Answer(const RakNet::Packet& packet, uint8_t id)
    {
        m_Peer->Send(reinterpret_cast<const char*>(&id), 1, RakNet::HIGH_PRIORITY, RakNet::RELIABLE_ORDERED, 0,
                     packet.systemAddress, false);
    }
    void Update(RakNet::BitStream& in, RakNet::DataTable& table)
    {
        uint8_t mode = 0, count = 0;
        bool hasRow = false;
        uint32_t rowID = 0;
        if (!in.Read(mode) || !in.ReadBit(hasRow) || (hasRow && !in.Read(rowID)) || !in.Read(count))
            return;
        RakNet::TableRow* row = nullptr;
        for (RakNet::TableRow& r : table.rows)
            row = hasRow && r.id == rowID ? &r : row;
        if (row == nullptr) {
            table.rows.push_back(RakNet::TableRow{hasRow ? rowID : nextRowID++, {}});
            row = &table.rows.back();
        }
        for (uint8_t i = 0; i < count; ++i) {
            std::string name;
            uint8_t type = 0;
            RakNet::TableCell cell;
            if (!RakNet::StringCompressor::Instance()->DecodeString(&name, 64, &in) || !in.Read(type) || type > 2 ||
                !RakNet::ReadCellValue(in, static_cast<RakNet::ColumnType>(type), cell))
                return;
            cell.isEmpty = false;
            int32_t column = table.ColumnIndex(name.c_str());
            if (column < 0) {
                table.columns.push_back({name, static_cast<RakNet::ColumnType>(type)});
                for (RakNet::TableRow& r : table.rows)
                    r.cells.resize(table.columns.size());
                column = static_cast<int32_t>(table.columns.size() - 1);
            }
            row->cells.resize(table.columns.size());
            row->cells[column] = cell;
        }
    }
};

} // namespace loopback
