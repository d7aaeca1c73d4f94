// Binary records the game reads, written from the tables of Content/tables/: a writer per
// format, registered by the format's name. A table is a JSON object naming its "format" and
// the "file" it becomes in the Data folder; the rest is the format's own. Each writer is the
// inverse of the game's reader of that format.
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>
#include <vector>

struct ContentFault;

// The file's bytes from the table; false with the fault (a JSON path in the table).
using TableWriter = bool (*)(const nlohmann::json& table, std::vector<uint8_t>* bytes, ContentFault* fault);

// Adds or replaces the writer of a format.
void RegisterTableWriter(const std::string& format, TableWriter writer);
// The writer of the format (the builder's own are registered on first use); null when none.
TableWriter FindTableWriter(const std::string& format);

// The packed data file Game.DataFileReader reads ("packed-data"): a table of contents at
// "base" (a count, then per entry a 32-byte name field ended by a zero byte, the offset from
// the base and the size), the entries' bytes after it. An entry is {"name", "text"} or
// {"name", "hex"}; a DDS or PVR container's record gives the size of its pixel data alone.
bool WritePackedDataTable(const nlohmann::json& table, std::vector<uint8_t>* bytes, ContentFault* fault);

// The stage placement data the stage environment reads ("stage-placement"): a 20-byte
// header (first record offset 20, record count, record size, part-entry size, behaviour-entry
// size; the sizes "recordSize", "partSize", "behaviourSize", at least 184, 16 and 140), then
// the records in trigger order, each its fixed part ("trigger", "spawn", "path", "position",
// "children", "kind", "ground", "guns" and any other "fields": {"ints"|"floats": {offset:
// value}}), its part entries (each its behaviour count at 12) and the parts' behaviour
// entries in part order ("parts": [{"behaviours": [{"ints": ..., "floats": ...}]}]).
bool WriteStagePlacementTable(const nlohmann::json& table, std::vector<uint8_t>* bytes, ContentFault* fault);
