// The converter table and the scalar converters of the checked read.
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/startup/StaticObjectHolder.h"
#include "Runtime/foundation/memory/LabelledStlAllocator.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"

namespace {
struct ConverterKeyLess
{
    bool operator()(const std::pair<const char*, const char*>& a, const std::pair<const char*, const char*>& b) const
    {
        const int first = std::strcmp(a.first, b.first);
        return first != 0 ? first < 0 : std::strcmp(a.second, b.second) < 0;
    }
};

typedef std::map<std::pair<const char*, const char*>, ConversionFunction, ConverterKeyLess,
                 LabelledStlAllocator<std::pair<const std::pair<const char*, const char*>, ConversionFunction>,
                                      kMemLabelSerialization>>
    ConverterTable;

void ConstructTable(void* memory)
{
    new (memory) ConverterTable();
}
void DestructTable(void* table)
{
    static_cast<ConverterTable*>(table)->~ConverterTable();
}

// Created by a start-up callback, destroyed by the matching shut-down callback.
struct ConverterTableHolder : StaticObjectHolder
{
    ConverterTableHolder()
        : StaticObjectHolder(kMemLabelSerialization, sizeof(ConverterTable), 16, &ConstructTable, &DestructTable)
    {
        Initialize("", "", kCreateAtStartup, 0);
    }
    ConverterTable* Get() const { return static_cast<ConverterTable*>(GetObject()); }
};
ConverterTableHolder gConverters;

// Stored and expected C++ types of the scalar type names.
template <class Stored, class Expected> bool ConvertScalar(void* data, CheckedReadTransfer& transfer)
{
    Stored stored;
    transfer.ReadStoredValue(&stored, sizeof(stored));
    Expected& out = *static_cast<Expected*>(data);
    if constexpr (std::is_same_v<Expected, bool>)
        out = stored != 0;
    else if constexpr (std::is_same_v<Stored, double> && std::is_same_v<Expected, float>)
        out = std::isfinite(stored) && std::fabs(stored) > FLT_MAX
                  ? std::copysign(HUGE_VALF, static_cast<float>(stored))
                  : static_cast<float>(stored);
    else
        out = static_cast<Expected>(stored);
    return true;
}

// Stored bool is one byte; any non-zero byte is true.
template <class Expected> bool ConvertStoredBool(void* data, CheckedReadTransfer& transfer)
{
    uint8_t byte = 0;
    transfer.ReadStoredValue(&byte, 1);
    *static_cast<Expected*>(data) = static_cast<Expected>(byte != 0 ? 1 : 0);
    return true;
}

template <class Expected> void RegisterIntegerSources(const char* expected)
{
    RegisterConverter("UInt64", expected, &ConvertScalar<uint64_t, Expected>);
    RegisterConverter("int", expected, &ConvertScalar<int32_t, Expected>);
    RegisterConverter("unsigned int", expected, &ConvertScalar<uint32_t, Expected>);
    RegisterConverter("UInt16", expected, &ConvertScalar<uint16_t, Expected>);
    RegisterConverter("SInt16", expected, &ConvertScalar<int16_t, Expected>);
    RegisterConverter("UInt8", expected, &ConvertScalar<uint8_t, Expected>);
    RegisterConverter("SInt8", expected, &ConvertScalar<int8_t, Expected>);
    RegisterConverter("bool", expected, &ConvertStoredBool<Expected>);
}
} // namespace

void RegisterConverter(const char* storedType, const char* expectedType, ConversionFunction function)
{
    ConverterTable* table = gConverters.Get();
    if (table == nullptr) {
        ErrorString("Converters can only be registered after start-up");
        return;
    }
    (*table)[std::make_pair(storedType, expectedType)] = function;
}

ConversionFunction FindConverter(const char* storedType, const char* expectedType)
{
    const ConverterTable* table = gConverters.Get();
    if (table == nullptr)
        return nullptr;
    const auto it = table->find(std::make_pair(storedType, expectedType));
    return it != table->end() ? it->second : nullptr;
}

void ClearConverters()
{
    if (ConverterTable* table = gConverters.Get())
        table->clear();
}

size_t GetConverterCount()
{
    const ConverterTable* table = gConverters.Get();
    return table != nullptr ? table->size() : 0;
}

void RegisterAllConverters()
{
    RegisterConverter("float", "double", &ConvertScalar<float, double>);
    RegisterConverter("double", "float", &ConvertScalar<double, float>);
    RegisterConverter("int", "float", &ConvertScalar<int32_t, float>);
    RegisterIntegerSources<uint64_t>("UInt64");
    RegisterIntegerSources<int64_t>("SInt64");
    RegisterIntegerSources<int32_t>("int");
    RegisterIntegerSources<uint32_t>("unsigned int");
    RegisterIntegerSources<uint16_t>("UInt16");
    RegisterIntegerSources<int16_t>("SInt16");
    RegisterIntegerSources<uint8_t>("UInt8");
    RegisterIntegerSources<int8_t>("SInt8");
    RegisterIntegerSources<bool>("bool");
}

void ClearAllConverters()
{
    ClearConverters();
}
