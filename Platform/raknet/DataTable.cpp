#include "Platform/raknet/DataTable.h"

#include <cstring>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/StringCompressor.h"

namespace RakNet {

int32_t DataTable::ColumnIndex(const char* name) const
{
    for (size_t i = 0; i < columns.size(); ++i) {
        if (name != nullptr && columns[i].name == name)
            return static_cast<int32_t>(i);
    }
    return -1;
}

void WriteCellValue(BitStream& out, ColumnType type, const TableCell& cell)
{
    switch (type) {
    case NUMERIC:
        out.Write(cell.i);
        break;
    case STRING:
        StringCompressor::Instance()->EncodeString(cell.c, StringCompressor::kMaxCharacters, &out);
        break;
    case BINARY: {
        const uint32_t length = static_cast<uint32_t>(
            cell.c.size() < DataTable::kMaxBinaryLength ? cell.c.size() : DataTable::kMaxBinaryLength);
        out.Write(length);
        out.Write(cell.c.data(), length);
        break;
    }
    }
}

bool ReadCellValue(BitStream& in, ColumnType type, TableCell& cell)
{
    switch (type) {
    case NUMERIC:
        return in.Read(cell.i);
    case STRING:
        return StringCompressor::Instance()->DecodeString(&cell.c, StringCompressor::kMaxCharacters, &in);
    case BINARY: {
        uint32_t length = 0;
        if (!in.Read(length) || length > DataTable::kMaxBinaryLength || length > in.GetNumberOfUnreadBits() / 8)
            return false;
        cell.c.resize(length);
        return length == 0 || in.Read(&cell.c[0], length);
    }
    }
    return false;
}

void DataTable::Serialize(BitStream& out) const
{
    out.Write(static_cast<uint16_t>(columns.size()));
    for (const TableColumn& column : columns) {
        StringCompressor::Instance()->EncodeString(column.name, kMaxNameLength, &out);
        out.Write(static_cast<uint8_t>(column.type));
    }
    out.Write(static_cast<uint32_t>(rows.size()));
    for (const TableRow& row : rows) {
        out.Write(row.id);
        for (size_t c = 0; c < columns.size(); ++c) {
            const bool present = c < row.cells.size() && !row.cells[c].isEmpty;
            out.WriteBit(present);
            if (present)
                WriteCellValue(out, columns[c].type, row.cells[c]);
        }
    }
}

bool DataTable::Deserialize(BitStream& in)
{
    columns.clear();
    rows.clear();
    uint16_t columnCount = 0;
    if (!in.Read(columnCount) || columnCount > kMaxColumns)
        return false;
    columns.resize(columnCount);
    for (TableColumn& column : columns) {
        uint8_t type = 0;
        if (!StringCompressor::Instance()->DecodeString(&column.name, kMaxNameLength, &in) || !in.Read(type) ||
            type > BINARY) {
            columns.clear();
            return false;
        }
        column.type = static_cast<ColumnType>(type);
    }
    uint32_t rowCount = 0;
    // Every row takes at least its id and a bit per column.
    if (!in.Read(rowCount) || rowCount > kMaxRows ||
        static_cast<uint64_t>(rowCount) * (32 + columnCount) > in.GetNumberOfUnreadBits()) {
        columns.clear();
        return false;
    }
    rows.resize(rowCount);
    for (TableRow& row : rows) {
        row.cells.resize(columnCount);
        bool ok = in.Read(row.id);
        for (uint16_t c = 0; ok && c < columnCount; ++c) {
            bool present = false;
            ok = in.ReadBit(present);
            if (ok && present) {
                row.cells[c].isEmpty = false;
                ok = ReadCellValue(in, columns[c].type, row.cells[c]);
            }
        }
        if (!ok) {
            columns.clear();
            rows.clear();
            return false;
        }
    }
    return true;
}

} // namespace RakNet
