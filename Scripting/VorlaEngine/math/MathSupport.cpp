#include "Scripting/VorlaEngine/math/MathSupport.h"

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/VorlaString.h"

namespace VorlaEngine {
namespace MathSupport {

void ThrowIndexError(const char* message)
{
    tarnic_raise_new_exception(System::IndexOutOfRangeException::StaticClass(), message);
}

Ref<TarnicString> FormatObjects(const char* format, TarnicObject* const* values, int32_t count)
{
    Ref<Array<Ref<TarnicObject>>> args = Array<Ref<TarnicObject>>::New(count);
    for (int32_t i = 0; i < count; ++i)
        args[i] = values[i];
    return VorlaString::Format(tarnic_string_new(format), args);
}

Ref<TarnicString> FormatFloats(const char* format, const float* values, int32_t count)
{
    TarnicObject* boxes[16];
    for (int32_t i = 0; i < count && i < 16; ++i)
        boxes[i] = TarnicBox(values[i]);
    return FormatObjects(format, boxes, count < 16 ? count : 16);
}

} // namespace MathSupport
} // namespace VorlaEngine
