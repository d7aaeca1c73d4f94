#include "Platform/tarnic/TarnicGenericMethod.h"

#include "Platform/tarnic/reflection/TarnicSystemType.h"

System::Type* tarnic_generic_type_object(const TarnicGenericMethodData& data)
{
    return System::Type::GetTypeFromHandle(data.m_TypeHandle).Get();
}

TarnicObject* tarnic_generic_cast_result(TarnicObject* result, const TarnicGenericMethodData& data)
{
    return tarnic_codegen_castclass(result, data.m_ResultClass);
}

TarnicArray* tarnic_generic_convert_array(TarnicArray* objects, const TarnicGenericMethodData& data)
{
    if (objects == nullptr)
        return nullptr;
    TarnicClass* element = data.m_TypeHandle->m_Class;
    const int32_t length = objects->GetLength();
    TarnicArray* converted = tarnic_array_new_specific(data.m_ResultClass, length);
    for (int32_t i = 0; i < length; ++i) {
        TarnicObject* item = reinterpret_cast<TarnicObject* const*>(objects->GetData())[i];
        reinterpret_cast<TarnicObject**>(converted->GetData())[i] = tarnic_codegen_castclass(item, element);
    }
    return converted;
}
