#include "Platform/raknet/LightweightDatabaseClient.h"

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/RakPeerInterface.h"
#include "Platform/raknet/StringCompressor.h"

namespace RakNet {

void LightweightDatabaseClient::Begin(BitStream& out, uint8_t id, const char* tableName, const char* password) const
{
    out.Write(id);
    if (!m_Tag.empty())
        out.Write(reinterpret_cast<const char*>(m_Tag.data()), static_cast<uint32_t>(m_Tag.size()));
    StringCompressor::Instance()->EncodeString(tableName != nullptr ? tableName : "", kMaxTextLength, &out);
    StringCompressor::Instance()->EncodeString(password != nullptr ? password : "", kMaxTextLength, &out);
}

bool LightweightDatabaseClient::QueryTable(const char* tableName, const char* queryPassword,
                                           const std::vector<std::string>& columnSubset,
                                           const std::vector<uint32_t>& rowIDs, const SystemAddress& target,
                                           bool broadcast)
{
    if (GetPeer() == nullptr || tableName == nullptr || columnSubset.size() > 255 || rowIDs.size() > 255)
        return false;
    BitStream out;
    Begin(out, ID_DATABASE_QUERY_REQUEST, tableName, queryPassword);
    out.Write(static_cast<uint8_t>(columnSubset.size()));
    for (const std::string& column : columnSubset)
        StringCompressor::Instance()->EncodeString(column, kMaxTextLength, &out);
    out.Write(static_cast<uint8_t>(rowIDs.size()));
    for (uint32_t id : rowIDs)
        out.Write(id);
    return GetPeer()->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, broadcast);
}

bool LightweightDatabaseClient::UpdateRow(const char* tableName, const char* updatePassword, RowUpdateMode updateMode,
                                          bool hasRowID, uint32_t rowID,
                                          const std::vector<DatabaseCellUpdate>& cellUpdates,
                                          const SystemAddress& target, bool broadcast)
{
    if (GetPeer() == nullptr || tableName == nullptr || cellUpdates.size() > 255)
        return false;
    BitStream out;
    Begin(out, ID_DATABASE_UPDATE_ROW, tableName, updatePassword);
    out.Write(static_cast<uint8_t>(updateMode));
    out.WriteBit(hasRowID);
    if (hasRowID)
        out.Write(rowID);
    out.Write(static_cast<uint8_t>(cellUpdates.size()));
    for (const DatabaseCellUpdate& cell : cellUpdates) {
        StringCompressor::Instance()->EncodeString(cell.columnName, kMaxTextLength, &out);
        out.Write(static_cast<uint8_t>(cell.columnType));
        WriteCellValue(out, cell.columnType, cell.cellValue);
    }
    return GetPeer()->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, broadcast);
}

bool LightweightDatabaseClient::RemoveRow(const char* tableName, const char* removePassword, uint32_t rowID,
                                          const SystemAddress& target, bool broadcast)
{
    if (GetPeer() == nullptr || tableName == nullptr)
        return false;
    BitStream out;
    Begin(out, ID_DATABASE_REMOVE_ROW, tableName, removePassword);
    out.Write(rowID);
    return GetPeer()->Send(&out, HIGH_PRIORITY, RELIABLE_ORDERED, 0, target, broadcast);
}

} // namespace RakNet
