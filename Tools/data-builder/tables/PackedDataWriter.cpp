#include <nlohmann/json.hpp>

#include <cstring>
#include <limits>
#include <set>

#include "Tools/data-builder/content/StoredFields.h"
#include "Tools/data-builder/content/TableWriters.h"

using nlohmann::json;

namespace {

const size_t kNameBytes = 32;
const size_t kRecordBytes = 40;
const size_t kDdsHeaderBytes = 128;
const size_t kPvrHeaderBytes = 52;
const size_t kPvrMetadataLengthOffset = 48;

void PutInt(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

bool HexBytes(const std::string& text, std::vector<uint8_t>& out)
{
    if (text.size() % 2 != 0)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        const std::string pair = text.substr(i, 2);
        if (pair.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
            return false;
        out.push_back(static_cast<uint8_t>(std::stoi(pair, nullptr, 16)));
    }
    return true;
}

// The size the reader delivers: a container's pixel data without its header.
bool DeliveredSize(const std::vector<uint8_t>& data, size_t* size)
{
    size_t header = 0;
    if (data.size() >= 3 && std::memcmp(data.data(), "DDS", 3) == 0) {
        header = kDdsHeaderBytes;
    } else if (data.size() >= 3 && std::memcmp(data.data(), "PVR", 3) == 0) {
        int32_t metadata = -1;
        if (data.size() >= kPvrMetadataLengthOffset + 4)
            std::memcpy(&metadata, data.data() + kPvrMetadataLengthOffset, 4);
        if (metadata < 0)
            return false;
        header = kPvrHeaderBytes + static_cast<size_t>(metadata);
    }
    if (header > data.size())
        return false;
    *size = data.size() - header;
    return true;
}

} // namespace

bool WritePackedDataTable(const json& table, std::vector<uint8_t>* bytes, ContentFault* fault)
{
    const int64_t base = table.value("base", json(0)).is_number_integer() ? table.value("base", 0LL) : -1;
    if (base < 0 || base > std::numeric_limits<int32_t>::max()) {
        *fault = {"/base", "expected a base offset from 0 to 2147483647"};
        return false;
    }
    const json entries = table.value("entries", json());
    if (!entries.is_array()) {
        *fault = {"/entries", "expected an array of entries"};
        return false;
    }
    const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int32_t>::max());
    const uint64_t tableBytes = 4 + kRecordBytes * entries.size();
    if (tableBytes > limit) {
        *fault = {"/entries", "more entries than the table of contents holds"};
        return false;
    }
    bytes->assign(static_cast<size_t>(base) + tableBytes, 0);
    PutInt(*bytes, static_cast<size_t>(base), static_cast<int32_t>(entries.size()));
    std::set<std::string> names;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string at = "/entries/" + std::to_string(i);
        const json& entry = entries[i];
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            *fault = {at, "expected {\"name\": ..., \"text\" or \"hex\": ...}"};
            return false;
        }
        const std::string name = entry["name"].get<std::string>();
        // The reader ends the name at its first zero byte and keeps ASCII alone.
        if (name.size() >= kNameBytes) {
            *fault = {at + "/name", "a name has at most 31 bytes"};
            return false;
        }
        for (char c : name) {
            if (c == '\0' || static_cast<unsigned char>(c) >= 0x80) {
                *fault = {at + "/name", "a name is ASCII without zero bytes"};
                return false;
            }
        }
        if (!names.insert(name).second) {
            *fault = {at + "/name", "the name " + name + " is given twice"};
            return false;
        }
        std::vector<uint8_t> data;
        if (entry.contains("text") && entry["text"].is_string()) {
            const std::string& text = entry["text"].get_ref<const std::string&>();
            data.assign(text.begin(), text.end());
        } else if (!entry.contains("hex") || !entry["hex"].is_string() ||
                   !HexBytes(entry["hex"].get<std::string>(), data)) {
            *fault = {at, "expected \"text\" (a string) or \"hex\" (pairs of hex digits)"};
            return false;
        }
        size_t size = 0;
        if (!DeliveredSize(data, &size)) {
            *fault = {at, "a DDS or PVR container shorter than its header"};
            return false;
        }
        const uint64_t offset = bytes->size() - static_cast<size_t>(base);
        if (offset + data.size() > limit) {
            *fault = {at, "the entry ends beyond the offsets the table holds"};
            return false;
        }
        const size_t record = static_cast<size_t>(base) + 4 + kRecordBytes * i;
        std::memcpy(bytes->data() + record, name.data(), name.size());
        PutInt(*bytes, record + kNameBytes, static_cast<int32_t>(offset));
        PutInt(*bytes, record + kNameBytes + 4, static_cast<int32_t>(size));
        bytes->insert(bytes->end(), data.begin(), data.end());
    }
    return true;
}
