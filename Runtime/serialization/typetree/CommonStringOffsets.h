// Offsets into CommonStringsBuffer of the names the serializers pass. Passing the
// buffer's own addresses lets type trees store them by offset and lets the checked read
// compare them by address.
#pragma once

#include <cstdint>

#include "Runtime/serialization/typetree/CommonStrings.h"

enum CommonStringOffset : uint32_t
{
    kCommonStringArray = 49,
    kCommonStringBase = 55,
    kCommonStringBool = 76,
    kCommonStringChar = 81,
    kCommonStringData = 106,
    kCommonStringDouble = 117,
    kCommonStringFloat = 161,
    kCommonStringInt = 225,
    kCommonStringSize = 804,
    kCommonStringSInt16 = 809,
    kCommonStringSInt64 = 823,
    kCommonStringSInt8 = 830,
    kCommonStringString = 849,
    kCommonStringTypelessData = 903,
    kCommonStringUInt16 = 916,
    kCommonStringUInt64 = 930,
    kCommonStringUInt8 = 937,
    kCommonStringUnsignedInt = 943,
    kCommonStringVector = 990,
    kCommonStringEmpty = 1051,
};

inline const char* CommonStringAt(CommonStringOffset offset)
{
    return CommonStringsBuffer + offset;
}
