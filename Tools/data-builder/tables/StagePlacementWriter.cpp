#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstring>
#include <limits>

#include "Game/InGame/enemies/guns/GunPortSet.h"
#include "Tools/data-builder/content/StoredFields.h"
#include "Tools/data-builder/content/TableWriters.h"

using nlohmann::json;

namespace {

const int64_t kHeaderBytes = 20;
// The smallest sizes the game's reader takes: the fields it reads end at these.
const int64_t kMinRecordBytes = 184;
const int64_t kMinPartBytes = 16;
const int64_t kMinBehaviourBytes = 140;
// A text asset's bytes are indexed by 32-bit ints.
const int64_t kMaxBytes = std::numeric_limits<int32_t>::max();

void PutInt(std::vector<uint8_t>& out, size_t at, int32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

void PutFloat(std::vector<uint8_t>& out, size_t at, float value)
{
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt(out, at, bits);
}

bool Fail(ContentFault* fault, const std::string& path, const std::string& reason)
{
    fault->path = path;
    fault->reason = reason;
    return false;
}

bool IntAt(const json& object, const char* key, int32_t fallback, int32_t* value)
{
    if (!object.contains(key)) {
        *value = fallback;
        return true;
    }
    const json& v = object[key];
    if (!v.is_number_integer() || v.get<int64_t>() < std::numeric_limits<int32_t>::min() ||
        v.get<int64_t>() > std::numeric_limits<int32_t>::max())
        return false;
    *value = static_cast<int32_t>(v.get<int64_t>());
    return true;
}

bool FloatAt(const json& object, const char* key, float* value)
{
    if (!object.contains(key)) {
        *value = 0;
        return true;
    }
    if (!object[key].is_number())
        return false;
    *value = object[key].get<float>();
    return true;
}

// The behaviour entry's own fields, as {"ints": {offset: value}, "floats": {offset: value}}.
bool PutFields(const json& entry, const std::string& at, std::vector<uint8_t>& out, size_t base, int64_t size,
               ContentFault* fault)
{
    if (!entry.is_object())
        return Fail(fault, at, "expected an object of \"ints\" and \"floats\" by byte offset");
    for (const char* kind : {"ints", "floats"}) {
        if (!entry.contains(kind))
            continue;
        if (!entry[kind].is_object())
            return Fail(fault, at + "/" + kind, "expected an object of byte offsets");
        for (auto it = entry[kind].begin(); it != entry[kind].end(); ++it) {
            const std::string key = it.key();
            const bool digits =
                !key.empty() && key.size() < 10 && key.find_first_not_of("0123456789") == std::string::npos;
            const int64_t offset = digits ? std::stoll(key) : -1;
            if (offset < 0 || offset % 4 != 0 || offset + 4 > size)
                return Fail(fault, at + "/" + kind + "/" + key, "expected a 4-byte aligned offset inside the entry");
            if (std::strcmp(kind, "ints") == 0) {
                if (!it.value().is_number_integer())
                    return Fail(fault, at + "/" + kind + "/" + key, "expected an integer");
                PutInt(out, base + static_cast<size_t>(offset), static_cast<int32_t>(it.value().get<int64_t>()));
            } else {
                if (!it.value().is_number())
                    return Fail(fault, at + "/" + kind + "/" + key, "expected a number");
                PutFloat(out, base + static_cast<size_t>(offset), it.value().get<float>());
            }
        }
    }
    return true;
}

using Game::InGame::GunPortPattern;

// The offsets a behaviour entry's reader, the gun-port pattern, takes as integers: a float
// there would be read as its bits (2.0 as a projectile row of 1073741824).
const size_t kPatternIntegers[] = {
    offsetof(GunPortPattern, type),
    offsetof(GunPortPattern, stageMask),
    offsetof(GunPortPattern, row),
    offsetof(GunPortPattern, portIndex),
    offsetof(GunPortPattern, initialDelay),
    offsetof(GunPortPattern, waitNotBusy),
    offsetof(GunPortPattern, muzzleEffects),
    offsetof(GunPortPattern, shotsPerVolley),
    offsetof(GunPortPattern, shotInterval),
    offsetof(GunPortPattern, countPerShot),
    offsetof(GunPortPattern, turnTurretPerShot),
    offsetof(GunPortPattern, volleysPerBurst),
    offsetof(GunPortPattern, volleyPause),
    offsetof(GunPortPattern, countPerVolley),
    offsetof(GunPortPattern, turnTurretPerVolley),
    offsetof(GunPortPattern, maxBursts),
    offsetof(GunPortPattern, turnTurretPerBurst),
    offsetof(GunPortPattern, bulletsPerFan),
    offsetof(GunPortPattern, glideTime),
    offsetof(GunPortPattern, holdTime),
    offsetof(GunPortPattern, aimAtPlayer),
};

// A behaviour entry as the gun-port pattern it is read as (after PutFields took its shape):
// integers where the pattern has them, and a projectile row of the bullet table.
bool CheckPattern(const json& entry, const std::string& at, ContentFault* fault)
{
    if (entry.contains("floats"))
        for (size_t offset : kPatternIntegers) {
            const std::string key = std::to_string(offset);
            if (entry["floats"].contains(key))
                return Fail(fault, at + "/floats/" + key, "the gun-port pattern reads this offset as an integer");
        }
    const std::string row = std::to_string(offsetof(GunPortPattern, row));
    if (entry.contains("ints") && entry["ints"].contains(row)) {
        const int64_t value = entry["ints"][row].get<int64_t>();
        if (value < 0 || value >= Game::InGame::GunPortSet::kRowCount)
            return Fail(fault, at + "/ints/" + row,
                        "expected a projectile row of 0-" + std::to_string(Game::InGame::GunPortSet::kRowCount - 1));
    }
    return true;
}

} // namespace

bool WriteStagePlacementTable(const json& table, std::vector<uint8_t>* bytes, ContentFault* fault)
{
    int32_t recordSize = 0, partSize = 0, behaviourSize = 0;
    if (!IntAt(table, "recordSize", static_cast<int32_t>(kMinRecordBytes), &recordSize) || recordSize < kMinRecordBytes)
        return Fail(fault, "/recordSize", "expected a record size of at least 184");
    if (!IntAt(table, "partSize", static_cast<int32_t>(kMinPartBytes), &partSize) || partSize < kMinPartBytes)
        return Fail(fault, "/partSize", "expected a part-entry size of at least 16");
    if (!IntAt(table, "behaviourSize", static_cast<int32_t>(kMinBehaviourBytes), &behaviourSize) ||
        behaviourSize < kMinBehaviourBytes)
        return Fail(fault, "/behaviourSize", "expected a behaviour-entry size of at least 140");
    if (!table.contains("records") || !table["records"].is_array())
        return Fail(fault, "/records", "expected an array of records");
    const json& records = table["records"];
    std::vector<uint8_t>& out = *bytes;
    out.assign(static_cast<size_t>(kHeaderBytes), 0);
    PutInt(out, 0, static_cast<int32_t>(kHeaderBytes));
    PutInt(out, 8, recordSize);
    PutInt(out, 12, partSize);
    PutInt(out, 16, behaviourSize);
    float last = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        const std::string at = "/records/" + std::to_string(i);
        const json& r = records[i];
        if (!r.is_object())
            return Fail(fault, at, "expected a record object");
        float trigger = 0;
        if (!FloatAt(r, "trigger", &trigger) || trigger > 1)
            return Fail(fault, at + "/trigger", "expected a progress of at most 1 (0 or less: the previous one's)");
        if (trigger > 0 && trigger < last)
            return Fail(fault, at + "/trigger", "records are stored in trigger order");
        if (trigger > 0)
            last = trigger;
        int32_t spawn, path, children, kind, ground, guns;
        const struct
        {
            const char* key;
            int32_t fallback;
            int32_t* value;
        } ints[] = {{"spawn", 1, &spawn}, {"path", -1, &path},    {"children", 0, &children},
                    {"kind", 0, &kind},   {"ground", 0, &ground}, {"guns", 0, &guns}};
        for (const auto& field : ints) {
            if (!IntAt(r, field.key, field.fallback, field.value))
                return Fail(fault, at + "/" + field.key, "expected a 32-bit integer");
        }
        float position[3] = {0, 0, 0};
        if (r.contains("position")) {
            const json& p = r["position"];
            if (!p.is_array() || p.size() != 3 || !p[0].is_number() || !p[1].is_number() || !p[2].is_number())
                return Fail(fault, at + "/position", "expected [x, y, z]");
            for (int k = 0; k < 3; ++k)
                position[k] = p[static_cast<size_t>(k)].get<float>();
        }
        const json parts = r.value("parts", json::array());
        if (!parts.is_array())
            return Fail(fault, at + "/parts", "expected an array of parts");
        // Each part: {"behaviours": [entries]}; its entries follow in part order.
        std::vector<const json*> behaviours;
        for (size_t p = 0; p < parts.size(); ++p) {
            const json& part = parts[p];
            if (!part.is_object() || (part.contains("behaviours") && !part["behaviours"].is_array()))
                return Fail(fault, at + "/parts/" + std::to_string(p), "expected {\"behaviours\": [...]}");
            if (part.contains("behaviours"))
                for (const json& b : part["behaviours"])
                    behaviours.push_back(&b);
        }
        const int64_t size = static_cast<int64_t>(recordSize) + static_cast<int64_t>(parts.size()) * partSize +
                             static_cast<int64_t>(behaviours.size()) * behaviourSize;
        if (static_cast<int64_t>(out.size()) + size > kMaxBytes)
            return Fail(fault, at, "the data grows past 2 GB");
        const size_t base = out.size();
        out.resize(base + static_cast<size_t>(size), 0);
        if (r.contains("fields") && !PutFields(r["fields"], at + "/fields", out, base, recordSize, fault))
            return false;
        PutFloat(out, base + 4, trigger);
        PutInt(out, base + 8, spawn);
        PutInt(out, base + 16, path);
        for (int k = 0; k < 3; ++k)
            PutFloat(out, base + 32 + 4 * static_cast<size_t>(k), position[k]);
        PutInt(out, base + 80, children);
        PutInt(out, base + 116, kind);
        PutInt(out, base + 148, ground);
        PutInt(out, base + 160, guns);
        PutInt(out, base + 176, static_cast<int32_t>(parts.size()));
        PutInt(out, base + 180, static_cast<int32_t>(behaviours.size()));
        size_t behaviourAt = base + static_cast<size_t>(recordSize) + parts.size() * static_cast<size_t>(partSize);
        size_t index = 0;
        for (size_t p = 0; p < parts.size(); ++p) {
            const size_t partAt = base + static_cast<size_t>(recordSize) + p * static_cast<size_t>(partSize);
            const json list = parts[p].value("behaviours", json::array());
            PutInt(out, partAt + 12, static_cast<int32_t>(list.size()));
            for (size_t b = 0; b < list.size(); ++b, ++index) {
                const std::string bat = at + "/parts/" + std::to_string(p) + "/behaviours/" + std::to_string(b);
                if (!PutFields(list[b], bat, out, behaviourAt, behaviourSize, fault) ||
                    !CheckPattern(list[b], bat, fault))
                    return false;
                behaviourAt += static_cast<size_t>(behaviourSize);
            }
        }
    }
    PutInt(out, 4, static_cast<int32_t>(records.size()));
    return true;
}
