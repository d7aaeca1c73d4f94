#include "Scripting/VorlaEngine/AndroidJNI/JavaTypeSwitch.h"

#include "Platform/tarnic/TarnicClassOf.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicSystemType.h"

namespace VorlaEngine {

JavaPrimitive JavaPrimitiveOf(TarnicClass* klass)
{
    if (klass == TarnicClassOf<int32_t>::Get())
        return JavaPrimitive::Int;
    if (klass == TarnicClassOf<bool>::Get())
        return JavaPrimitive::Boolean;
    if (klass == TarnicClassOf<uint8_t>::Get())
        return JavaPrimitive::Byte;
    if (klass == TarnicClassOf<int16_t>::Get())
        return JavaPrimitive::Short;
    if (klass == TarnicClassOf<int64_t>::Get())
        return JavaPrimitive::Long;
    if (klass == TarnicClassOf<float>::Get())
        return JavaPrimitive::Float;
    if (klass == TarnicClassOf<double>::Get())
        return JavaPrimitive::Double;
    if (klass == TarnicClassOf<char16_t>::Get())
        return JavaPrimitive::Char;
    return JavaPrimitive::Other;
}

std::string JavaText(Ref<System::String> text)
{
    return text.Get() == nullptr ? std::string() : tarnic_string_to_utf8(text.Get());
}

std::string JavaTypeName(TarnicClass* klass)
{
    return JavaText(tarnic_type_get_object(klass)->get_FullName());
}

void RaiseJavaError(const std::string& message)
{
    tarnic_raise_new_exception(System::Exception::StaticClass(), message.c_str());
}

} // namespace VorlaEngine
