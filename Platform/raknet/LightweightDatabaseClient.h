// The plug-in that talks to a lightweight database server (a master server keeps its
// hosts in one): table queries, row updates and row removals. Every request may start
// with raw bytes the caller gives (a request tag). The answers (78 with a DataTable,
// 79 unknown table, 80 incorrect password) reach the application as they come.
//
// Requests, after the id and the caller's bytes: table name and password as compressed
// texts (at most 64 characters); a query then its column names (u8 count, texts) and row
// ids (u8 count, u32 each); an update its mode u8, one bit "has row id", [row id u32],
// cell count u8 and per cell the column name, type u8 and value (DataTable's forms); a
// removal the row id u32.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/raknet/DataTable.h"
#include "Platform/raknet/PluginInterface2.h"

namespace RakNet {

struct DatabaseCellUpdate
{
    std::string columnName;
    ColumnType columnType = NUMERIC;
    TableCell cellValue;
};

enum RowUpdateMode : uint8_t
{
    RUM_UPDATE_OR_ADD_ROW = 0,
    RUM_UPDATE_EXISTING_ROW = 1,
    RUM_ADD_NEW_ROW = 2,
};

class LightweightDatabaseClient : public PluginInterface2
{
public:
    static constexpr uint32_t kMaxTextLength = 64;

    // Raw bytes written after the id of every request (empty: none).
    void SetRequestTag(const std::vector<uint8_t>& tag) { m_Tag = tag; }

    bool QueryTable(const char* tableName, const char* queryPassword, const std::vector<std::string>& columnSubset,
                    const std::vector<uint32_t>& rowIDs, const SystemAddress& target, bool broadcast);
    bool UpdateRow(const char* tableName, const char* updatePassword, RowUpdateMode updateMode, bool hasRowID,
                   uint32_t rowID, const std::vector<DatabaseCellUpdate>& cellUpdates, const SystemAddress& target,
                   bool broadcast);
    bool RemoveRow(const char* tableName, const char* removePassword, uint32_t rowID, const SystemAddress& target,
                   bool broadcast);

private:
    void Begin(BitStream& out, uint8_t id, const char* tableName, const char* password) const;

    std::vector<uint8_t> m_Tag;
};

} // namespace RakNet
