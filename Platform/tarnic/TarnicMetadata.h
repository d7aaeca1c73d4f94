// "global-metadata.dat": a description of every compiled managed class (names, parent,
// sizes, fields with offsets, methods, interfaces), written at build time from the class
// registrations and checked against them at start, so that data and code cannot drift.
//
// Layout (little-endian): "TRNCMETA", u32 version, u32 class count, u64 payload size,
// u64 FNV-1a hash of the payload, then per class (sorted by full name) a u32 byte count and
// the class entry.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The file contents for the classes compiled into this program.
void tarnic_metadata_build(std::vector<uint8_t>& out);
bool tarnic_metadata_write_file(const char* path, std::string* error);
bool tarnic_metadata_read_file(const char* path, std::vector<uint8_t>& out, std::string* error);
// True when the file describes exactly the compiled classes; otherwise a one-line reason.
bool tarnic_metadata_check(const uint8_t* data, size_t size, std::string* reason);
