#include "Platform/tarnic/TarnicMetadata.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicRuntimeInternal.h"

namespace {

constexpr char kMagic[8] = {'T', 'R', 'N', 'C', 'M', 'E', 'T', 'A'};
constexpr uint32_t kVersion = 1;
constexpr size_t kHeaderSize = 8 + 4 + 4 + 8 + 8;

uint64_t Fnv1a(const uint8_t* data, size_t size)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

class Writer
{
public:
    explicit Writer(std::vector<uint8_t>& out) : m_Out(out) {}
    template <class T> void Put(T value)
    {
        for (size_t i = 0; i < sizeof(T); ++i)
            m_Out.push_back(static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i)));
    }
    void PutString(const std::string& text)
    {
        Put<uint32_t>(static_cast<uint32_t>(text.size()));
        m_Out.insert(m_Out.end(), text.begin(), text.end());
    }

private:
    std::vector<uint8_t>& m_Out;
};

template <class T> bool Get(const uint8_t*& p, const uint8_t* end, T* value)
{
    if (static_cast<size_t>(end - p) < sizeof(T))
        return false;
    uint64_t v = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        v |= static_cast<uint64_t>(p[i]) << (8 * i);
    *value = static_cast<T>(v);
    p += sizeof(T);
    return true;
}

std::vector<uint8_t> DescribeClass(TarnicClass* klass)
{
    std::vector<uint8_t> entry;
    Writer w(entry);
    w.PutString(tarnic_class_get_full_name(klass));
    w.PutString(tarnic_class_get_full_name(klass->m_Parent));
    w.PutString(klass->m_Image != nullptr ? klass->m_Image->m_Name : "");
    w.Put<uint32_t>(klass->m_InstanceSize);
    w.Put<uint32_t>(klass->m_ValueSize);
    w.Put<uint32_t>(klass->m_StaticsSize);
    w.Put<uint16_t>(klass->m_RuntimeFlags);
    w.Put<uint8_t>(klass->m_FlagsA & kTarnicClassValueType);
    w.Put<uint8_t>(klass->m_FlagsB);
    w.Put<uint8_t>(klass->m_ByvalType.m_Kind);
    w.Put<uint16_t>(klass->m_InterfaceCount);
    for (uint16_t i = 0; i < klass->m_InterfaceCount; ++i) {
        w.PutString(tarnic_class_get_full_name(klass->m_InterfaceOffsets[i].m_Interface));
        w.Put<int32_t>(klass->m_InterfaceOffsets[i].m_Offset);
    }
    w.Put<uint16_t>(klass->m_FieldCount);
    for (uint16_t i = 0; i < klass->m_FieldCount; ++i) {
        const TarnicField& field = klass->m_Fields[i];
        w.PutString(field.m_Name);
        w.Put<uint8_t>(field.m_Type->m_Kind);
        w.PutString(tarnic_class_get_full_name(field.m_Type->m_Class));
        w.Put<int32_t>(field.m_Offset);
        w.Put<uint16_t>(field.m_Attributes);
    }
    w.Put<uint16_t>(klass->m_MethodCount);
    for (uint16_t i = 0; i < klass->m_MethodCount; ++i) {
        const TarnicMethodInfo* method = klass->m_Methods[i];
        w.PutString(method->m_Name);
        w.Put<uint8_t>(method->m_ParameterCount);
        w.Put<uint8_t>(method->m_Flags);
        w.Put<int16_t>(method->m_Slot);
        w.Put<uint8_t>(method->m_Code != nullptr ? 1 : 0);
    }
    w.Put<uint16_t>(klass->m_VirtualCount);
    return entry;
}

std::map<std::string, std::vector<uint8_t>> DescribeCompiledClasses()
{
    tarnic_runtime_initialize();
    std::map<std::string, std::vector<uint8_t>> classes;
    for (size_t i = 0, n = TarnicRegisteredClassCount(); i < n; ++i) {
        TarnicClass* klass = TarnicClassReady(TarnicRegisteredClassAt(i));
        classes[tarnic_class_get_full_name(klass)] = DescribeClass(klass);
    }
    return classes;
}

} // namespace

void tarnic_metadata_build(std::vector<uint8_t>& out)
{
    std::map<std::string, std::vector<uint8_t>> classes = DescribeCompiledClasses();
    std::vector<uint8_t> payload;
    Writer p(payload);
    for (const auto& entry : classes) {
        p.Put<uint32_t>(static_cast<uint32_t>(entry.second.size()));
        payload.insert(payload.end(), entry.second.begin(), entry.second.end());
    }
    out.assign(sizeof(kMagic), 0);
    std::memcpy(out.data(), kMagic, sizeof(kMagic));
    Writer w(out);
    w.Put<uint32_t>(kVersion);
    w.Put<uint32_t>(static_cast<uint32_t>(classes.size()));
    w.Put<uint64_t>(payload.size());
    w.Put<uint64_t>(Fnv1a(payload.data(), payload.size()));
    out.insert(out.end(), payload.begin(), payload.end());
}

bool tarnic_metadata_write_file(const char* path, std::string* error)
{
    std::vector<uint8_t> bytes;
    tarnic_metadata_build(bytes);
    FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        *error = std::string("cannot create '") + path + "'";
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        *error = std::string("cannot write '") + path + "'";
    return ok;
}

bool tarnic_metadata_read_file(const char* path, std::vector<uint8_t>& out, std::string* error)
{
    out.clear();
    FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        *error = std::string("cannot open the managed metadata file '") + path + "'";
        return false;
    }
    uint8_t buffer[65536];
    size_t read;
    while ((read = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
        out.insert(out.end(), buffer, buffer + read);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        *error = std::string("cannot read the managed metadata file '") + path + "'";
        return false;
    }
    return true;
}

bool tarnic_metadata_check(const uint8_t* data, size_t size, std::string* reason)
{
    if (size < kHeaderSize || std::memcmp(data, kMagic, sizeof(kMagic)) != 0) {
        *reason = "global-metadata.dat is not a managed metadata file";
        return false;
    }
    const uint8_t* p = data + sizeof(kMagic);
    const uint8_t* end = data + size;
    uint32_t version = 0, classCount = 0;
    uint64_t payloadSize = 0, hash = 0;
    Get(p, end, &version);
    Get(p, end, &classCount);
    Get(p, end, &payloadSize);
    Get(p, end, &hash);
    if (version != kVersion) {
        *reason =
            "global-metadata.dat has version " + std::to_string(version) + ", expected " + std::to_string(kVersion);
        return false;
    }
    if (payloadSize != static_cast<uint64_t>(end - p)) {
        *reason = "global-metadata.dat is truncated or has trailing data";
        return false;
    }
    if (Fnv1a(p, static_cast<size_t>(payloadSize)) != hash) {
        *reason = "global-metadata.dat is corrupted (checksum mismatch)";
        return false;
    }
    std::map<std::string, std::vector<uint8_t>> stored;
    for (uint32_t i = 0; i < classCount; ++i) {
        uint32_t length = 0, nameLength = 0;
        if (!Get(p, end, &length) || length > static_cast<size_t>(end - p)) {
            *reason = "global-metadata.dat has a class entry past its end";
            return false;
        }
        const uint8_t* entry = p;
        const uint8_t* entryEnd = p + length;
        if (!Get(entry, entryEnd, &nameLength) || nameLength > static_cast<size_t>(entryEnd - entry)) {
            *reason = "global-metadata.dat has a malformed class entry";
            return false;
        }
        stored[std::string(reinterpret_cast<const char*>(entry), nameLength)].assign(p, entryEnd);
        p = entryEnd;
    }
    if (p != end || stored.size() != classCount) {
        *reason = "global-metadata.dat has a malformed class table";
        return false;
    }

    std::map<std::string, std::vector<uint8_t>> compiled = DescribeCompiledClasses();
    for (const auto& entry : compiled) {
        auto found = stored.find(entry.first);
        if (found == stored.end()) {
            *reason = "class '" + entry.first + "' is compiled but missing from global-metadata.dat";
            return false;
        }
        if (found->second != entry.second) {
            *reason = "class '" + entry.first + "' in global-metadata.dat does not match the compiled class";
            return false;
        }
    }
    for (const auto& entry : stored) {
        if (compiled.find(entry.first) == compiled.end()) {
            *reason = "class '" + entry.first + "' in global-metadata.dat is not compiled into the player";
            return false;
        }
    }
    return true;
}
