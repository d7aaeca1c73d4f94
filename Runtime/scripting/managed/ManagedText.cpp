// Managed strings and arrays as the engine reads them, and the UTF-8 to UTF-16 conversion.
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/managed/ManagedUtf16.h"

bool ConvertUtf8ToUtf16(const char* bytes, int32_t length, uint16_t* units, int32_t* count)
{
    *count = 0;
    if (length < 0 || (length > 0 && (bytes == nullptr || units == nullptr)))
        return false;
    size_t written = 0;
    if (!tarnic_utf8_to_utf16_units(bytes, static_cast<size_t>(length), units, static_cast<size_t>(length), &written))
        return false;
    *count = static_cast<int32_t>(written);
    return true;
}

int32_t ManagedStringGetLength(ScriptingStringPtr string)
{
    return string != nullptr ? string->GetLength() : 0;
}

const uint16_t* ManagedStringGetChars(ScriptingStringPtr string)
{
    return string != nullptr ? reinterpret_cast<const uint16_t*>(string->GetChars()) : nullptr;
}

ScriptingObjectPtr ManagedArrayGetReference(ScriptingArrayPtr array, int32_t index)
{
    if (array == nullptr || !array->IsIndexValid(index))
        return nullptr;
    return reinterpret_cast<ScriptingObjectPtr*>(array->GetData())[index];
}
