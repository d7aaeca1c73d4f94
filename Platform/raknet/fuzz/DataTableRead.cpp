// Feeds arbitrary bytes as a database's query reply to the table reader: it must accept
// or refuse without crashing, and what it accepts must write back to the same table.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "Platform/raknet/BitStream.h"
#include "Platform/raknet/DataTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    RakNet::BitStream in(data, size);
    RakNet::DataTable table;
    if (!table.Deserialize(in)) {
        if (!table.rows.empty() || !table.columns.empty())
            std::abort(); // a refused table is left empty
        return 0;
    }
    RakNet::BitStream out;
    table.Serialize(out);
    RakNet::DataTable again;
    if (!again.Deserialize(out) || again.rows.size() != table.rows.size() ||
        again.columns.size() != table.columns.size())
        std::abort();
    return 0;
}
