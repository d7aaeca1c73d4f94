#include "Tools/data-builder/content/TableWriters.h"

#include <map>

namespace {

std::map<std::string, TableWriter>& Writers()
{
    static std::map<std::string, TableWriter> writers = {{"packed-data", &WritePackedDataTable},
                                                         {"stage-placement", &WriteStagePlacementTable}};
    return writers;
}

} // namespace

void RegisterTableWriter(const std::string& format, TableWriter writer)
{
    Writers()[format] = writer;
}

TableWriter FindTableWriter(const std::string& format)
{
    auto found = Writers().find(format);
    return found != Writers().end() ? found->second : nullptr;
}
