// The kit's table of a lightweight database: named, typed columns and rows of cells,
// with its form in bit streams (what a master server sends back for a query):
//   column count u16, per column its name (compressed text, at most 64 characters) and
//   type u8; row count u32, per row its id u32 and per column one bit "present", then the
//   value: a number as a 64-bit float, a text compressed (at most 4096 characters), bytes
//   as a u32 length and the bytes.
// Reading checks every count and length against the bits that are there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace RakNet {

class BitStream;

enum ColumnType : uint8_t
{
    NUMERIC = 0,
    STRING = 1,
    BINARY = 2,
};

struct TableCell
{
    bool isEmpty = true;
    double i = 0.0;
    std::string c; // text, or the bytes of a binary cell
};

struct TableColumn
{
    std::string name;
    ColumnType type = NUMERIC;
};

struct TableRow
{
    uint32_t id = 0;
    std::vector<TableCell> cells; // one per column
};

class DataTable
{
public:
    static constexpr uint32_t kMaxColumns = 64;
    static constexpr uint32_t kMaxNameLength = 64;
    static constexpr uint32_t kMaxRows = 65536;
    static constexpr uint32_t kMaxBinaryLength = 1 << 20;

    std::vector<TableColumn> columns;
    std::vector<TableRow> rows;

    // The column's index, or -1.
    int32_t ColumnIndex(const char* name) const;

    void Serialize(BitStream& out) const;
    // False (the table emptied) when the stream holds no whole table.
    bool Deserialize(BitStream& in);
};

// A cell's value in its column's form (texts and bytes: at most their limits).
void WriteCellValue(BitStream& out, ColumnType type, const TableCell& cell);
bool ReadCellValue(BitStream& in, ColumnType type, TableCell& cell);

} // namespace RakNet
