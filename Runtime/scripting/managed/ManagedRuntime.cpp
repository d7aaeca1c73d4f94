#include "Runtime/scripting/managed/ManagedRuntime.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicAttribute.h"
#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/strings/EngineString.h"

namespace {

void ForwardRuntimeLog(int level, const char* message)
{
    if (level == 0)
        ErrorString(message);
    else if (level == 1)
        WarningString(message);
    else
        LogString(message);
}

bool HasAttribute(TarnicAttributeList list, ScriptingClassPtr attributeClass)
{
    if (attributeClass == nullptr)
        return false;
    for (; list != nullptr && *list != nullptr; ++list)
        if (tarnic_class_is_assignable_from(attributeClass, *list))
            return true;
    return false;
}

// Messages are cut at 5119 bytes.
struct FormattedMessage
{
    char text[5120];
};

} // namespace

// ---- start-up ---------------------------------------------------------------------------

void ManagedRuntimeInstallLogging()
{
    tarnic_set_log_callback(&ForwardRuntimeLog);
}

bool ManagedRuntimeInitDomain(const char* dataFolder, void (*registerInternalCalls)())
{
    ManagedRuntimeInstallLogging();
    if (registerInternalCalls != nullptr)
        registerInternalCalls();
    return tarnic_init_domain(dataFolder);
}

ScriptingThreadAttachment ManagedRuntimeAttachThread(void*)
{
    return tarnic_thread_attach();
}

void ManagedRuntimeDetachThread(ScriptingThreadAttachment attachment)
{
    tarnic_thread_detach(attachment);
}

void RegisterInternalCall(const char* name, const void* function)
{
    tarnic_add_internal_call(name, function);
}

// ---- classes ----------------------------------------------------------------------------

ScriptingClassPtr ManagedClassFromNamespaceAndName(const char*, const char* nameSpace, const char* name)
{
    return tarnic_class_from_name(nameSpace, name);
}

ScriptingClassPtr ManagedClassFromNamespaceAndName(const char* nameSpace, const char* name)
{
    return tarnic_class_from_name(nameSpace, name);
}

ScriptingMethodPtr ManagedClassFindMethodByName(ScriptingClassPtr klass, const char* name, int parameterCount)
{
    return ManagedClassFindMethodByNameAndCount(klass, name, parameterCount, 0);
}

ScriptingMethodPtr ManagedClassFindMethodByNameAndCount(ScriptingClassPtr klass, const char* name, int parameterCount,
                                                        int flags)
{
    if (klass == nullptr || name == nullptr)
        return nullptr;
    for (TarnicClass* c = TarnicClassReady(klass); c != nullptr; c = c->m_Parent) {
        for (uint16_t i = 0; i < c->m_MethodCount; ++i) {
            const TarnicMethodInfo* method = c->m_Methods[i];
            bool isStatic = (method->m_Flags & kTarnicMethodStatic) != 0;
            if ((method->m_Flags & kTarnicMethodGenericDefinition) != 0 || std::strcmp(method->m_Name, name) != 0)
                continue;
            if (parameterCount >= 0 && method->m_ParameterCount != parameterCount)
                continue;
            if (((flags & kManagedSearchInstanceOnly) && isStatic) ||
                ((flags & kManagedSearchStaticOnly) && !isStatic) ||
                ((flags & kManagedSearchParameterlessOnly) && method->m_ParameterCount != 0))
                continue;
            return method;
        }
        if (flags & kManagedSearchThisClassOnly)
            break;
    }
    return nullptr;
}

bool ManagedClassDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    return tarnic_class_is_assignable_from(base, klass);
}

bool ManagedClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base)
{
    if (klass == nullptr || base == nullptr)
        return false;
    for (TarnicClass* c = TarnicClassReady(klass); c != nullptr; c = c->m_Parent)
        if (c == base)
            return true;
    return false;
}

bool ManagedClassIsAbstract(ScriptingClassPtr klass)
{
    return klass != nullptr && (TarnicClassReady(klass)->m_RuntimeFlags & kTarnicClassAbstract) != 0;
}

bool ManagedClassIsInterfaceOrGenericParameter(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    TarnicClassReady(klass);
    uint8_t kind = klass->m_ByvalType.m_Kind;
    return (klass->m_RuntimeFlags & kTarnicClassInterface) != 0 || kind == kTarnicTypeVar || kind == kTarnicTypeMVar;
}

bool ManagedClassIsInterface(ScriptingClassPtr klass)
{
    return klass != nullptr && (TarnicClassReady(klass)->m_RuntimeFlags & kTarnicClassInterface) != 0;
}

bool ManagedClassImplementsInterface(ScriptingClassPtr klass, ScriptingClassPtr iface)
{
    if (klass == nullptr || iface == nullptr)
        return false;
    if (TarnicClassReady(klass) == iface)
        return true;
    for (uint16_t i = 0; i < klass->m_InterfaceCount; ++i)
        if (klass->m_InterfaceOffsets[i].m_Interface == iface)
            return true;
    return false;
}

bool ManagedClassIsGenericDefinition(ScriptingClassPtr klass)
{
    return klass != nullptr && (TarnicClassReady(klass)->m_RuntimeFlags & kTarnicClassGenericDefinition) != 0;
}

bool ManagedClassIsGenericInstance(ScriptingClassPtr klass)
{
    return klass != nullptr && (TarnicClassReady(klass)->m_RuntimeFlags & kTarnicClassGenericInstance) != 0;
}

bool ManagedClassIsEnum(ScriptingClassPtr klass)
{
    return klass != nullptr && (TarnicClassReady(klass)->m_RuntimeFlags & kTarnicClassEnum) != 0;
}

bool ManagedClassIsValueType(ScriptingClassPtr klass)
{
    return klass != nullptr && (TarnicClassReady(klass)->m_FlagsA & kTarnicClassValueType) != 0;
}

ScriptingClassPtr ManagedEnumGetUnderlyingType(ScriptingClassPtr enumClass)
{
    return tarnic_enum_get_underlying(enumClass);
}

bool ManagedClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass)
{
    return klass != nullptr && HasAttribute(TarnicClassReady(klass)->m_CustomAttributes, attributeClass);
}

bool ManagedFieldHasAttribute(ScriptingClassPtr, ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    return field != nullptr && HasAttribute(field->m_CustomAttributes, attributeClass);
}

ScriptingArrayPtr ManagedFieldGetCustomAttributes(ScriptingFieldPtr field, ScriptingClassPtr attributeClass)
{
    if (field == nullptr)
        return nullptr;
    try {
        return tarnic_field_get_custom_attributes(field, attributeClass);
    } catch (const TarnicExceptionWrapper&) {
        return nullptr;
    }
}

bool ManagedMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass)
{
    return method != nullptr && HasAttribute(method->m_CustomAttributes, attributeClass);
}

const char* ManagedClassGetName(ScriptingClassPtr klass)
{
    return klass != nullptr ? klass->m_Name : "";
}

const char* ManagedClassGetNamespace(ScriptingClassPtr klass)
{
    return klass != nullptr && klass->m_Namespace != nullptr ? klass->m_Namespace : "";
}

ScriptingClassPtr ManagedClassGetParent(ScriptingClassPtr klass)
{
    return klass != nullptr ? TarnicClassReady(klass)->m_Parent : nullptr;
}

ScriptingImagePtr ManagedClassGetImage(ScriptingClassPtr klass)
{
    return klass != nullptr ? TarnicClassReady(klass)->m_Image : nullptr;
}

ScriptingImagePtr ManagedCorlibImage()
{
    return tarnic_corlib_image();
}

const char* ManagedClassGetAssemblyName(ScriptingClassPtr klass)
{
    ScriptingImagePtr image = ManagedClassGetImage(klass);
    return image != nullptr ? image->m_Name : "";
}

uint32_t ManagedClassGetTypeAttributes(ScriptingClassPtr klass)
{
    return klass != nullptr ? TarnicClassReady(klass)->m_TypeAttributes : 0;
}

void ManagedClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out)
{
    out.clear();
    if (klass == nullptr)
        return;
    TarnicClassReady(klass);
    out.assign(klass->m_Methods, klass->m_Methods + klass->m_MethodCount);
}

void ManagedClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out)
{
    out.clear();
    if (klass == nullptr)
        return;
    TarnicClassReady(klass);
    for (uint16_t i = 0; i < klass->m_FieldCount; ++i)
        out.push_back(&klass->m_Fields[i]);
}

ScriptingFieldPtr ManagedClassFindField(ScriptingClassPtr klass, const char* name)
{
    if (klass == nullptr)
        return nullptr;
    TarnicClassReady(klass);
    for (uint16_t i = 0; i < klass->m_FieldCount; ++i)
        if (std::strcmp(klass->m_Fields[i].m_Name, name) == 0)
            return &klass->m_Fields[i];
    return nullptr;
}

ScriptingClassPtr ManagedClassGetArrayClass(ScriptingClassPtr element)
{
    return element != nullptr ? tarnic_array_class_get(element) : nullptr;
}

bool ManagedClassIsGenericList(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return false;
    // The last class found to be a list answers without the name test (class records live
    // as long as the process). Images are never destroyed, so the corlib image is looked up
    // by name once.
    static std::atomic<ScriptingClassPtr> lastList{nullptr};
    if (klass == lastList.load(std::memory_order_relaxed))
        return true;
    static const TarnicImage* const corlib = tarnic_corlib_image();
    if (std::strcmp(klass->m_Name, "List`1") != 0 || TarnicClassReady(klass)->m_Image != corlib)
        return false;
    lastList.store(klass, std::memory_order_relaxed);
    return true;
}

ScriptingFieldPtr ManagedListGetItemsField(ScriptingClassPtr listClass)
{
    if (listClass == nullptr || TarnicClassReady(listClass)->m_FieldCount < 2)
        return nullptr;
    return &listClass->m_Fields[1];
}

ScriptingFieldPtr ManagedListGetSizeField(ScriptingClassPtr listClass)
{
    if (listClass == nullptr || TarnicClassReady(listClass)->m_FieldCount < 4)
        return nullptr;
    return &listClass->m_Fields[2];
}

ScriptingFieldPtr ManagedListGetVersionField(ScriptingClassPtr listClass)
{
    if (listClass == nullptr || TarnicClassReady(listClass)->m_FieldCount < 4)
        return nullptr;
    return &listClass->m_Fields[3];
}

ScriptingTypePtr ManagedClassGetTypeRecord(ScriptingClassPtr klass)
{
    return klass != nullptr ? TarnicClassReady(klass)->m_TypeRecord : nullptr;
}

ScriptingClassPtr ManagedClassFromTypeRecord(ScriptingTypePtr type)
{
    return type != nullptr ? type->m_Class : nullptr;
}

ScriptingClassPtr ManagedTypeRecordGetClassOrElementClass(ScriptingTypePtr type)
{
    if (type == nullptr || type->m_Class == nullptr)
        return nullptr;
    return type->m_Kind == kTarnicTypeSzArray ? type->m_Class->m_ElementClass : type->m_Class;
}

int ManagedTypeRecordGetKind(ScriptingTypePtr type)
{
    return type != nullptr ? type->m_Kind : 0;
}

const char* ManagedFieldGetName(ScriptingFieldPtr field)
{
    return field != nullptr ? field->m_Name : "";
}

uint16_t ManagedFieldGetAttributes(ScriptingFieldPtr field)
{
    return field != nullptr ? field->m_Attributes : 0;
}

ScriptingClassPtr ManagedFieldGetDeclaringClass(ScriptingFieldPtr field)
{
    return field != nullptr ? field->m_Parent : nullptr;
}

int32_t ManagedFieldGetOffset(ScriptingFieldPtr field)
{
    return field != nullptr ? field->m_Offset : 0;
}

ScriptingTypePtr ManagedFieldGetTypeRecord(ScriptingFieldPtr field)
{
    return field != nullptr ? field->m_Type : nullptr;
}

// ---- objects ----------------------------------------------------------------------------

ScriptingObjectPtr ManagedObjectNew(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    try {
        return tarnic_object_new(klass);
    } catch (const TarnicExceptionWrapper&) {
        return nullptr;
    }
}

ScriptingClassPtr ManagedObjectGetClass(ScriptingObjectPtr object)
{
    return object != nullptr ? object->m_Class : nullptr;
}

static_assert(kManagedObjectNativePtrOffset == kTarnicObjectHeaderSize,
              "the native pointer is the first field after the object header");

ScriptingObjectPtr ManagedHandleGetTarget(ScriptingGCHandle handle)
{
    return tarnic_gchandle_get_target(handle);
}

// ---- arrays and strings -----------------------------------------------------------------

ScriptingArrayPtr ManagedArrayNew(ScriptingClassPtr elementClass, int32_t length)
{
    if (elementClass == nullptr)
        return nullptr;
    try {
        return tarnic_array_new(elementClass, length);
    } catch (const TarnicExceptionWrapper&) {
        ErrorFormat("Could not create a managed array of %d elements of '%s'", length,
                    tarnic_class_get_full_name(elementClass).c_str());
        return nullptr;
    }
}

void ManagedArraySetReference(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object)
{
    if (array == nullptr)
        tarnic_codegen_raise_null_reference_exception();
    array->CheckIndex(index);
    reinterpret_cast<ScriptingObjectPtr*>(array->GetData())[index] = object;
}

void* ManagedArrayElementAddress(ScriptingArrayPtr array, int32_t index, size_t elementSize)
{
    return array->GetData() + static_cast<ptrdiff_t>(index) * static_cast<ptrdiff_t>(elementSize);
}

int32_t ManagedArrayLength(ScriptingArrayPtr array)
{
    return array != nullptr ? array->GetLength() : 0;
}

ScriptingStringPtr ManagedStringFromUtf8(const char* utf8)
{
    return tarnic_string_new(utf8);
}

ScriptingStringPtr ManagedStringFromUtf8Bytes(const char* bytes, size_t byteCount)
{
    if (bytes == nullptr)
        return nullptr;
    return tarnic_string_new_len(bytes, byteCount);
}

EngineString ManagedStringToUtf8(ScriptingStringPtr string)
{
    std::string utf8 = tarnic_string_to_utf8(string);
    return EngineString(utf8.data(), utf8.size());
}

EngineString ManagedStringRefToUtf8(ScriptingStringPtr const* slot)
{
    return ManagedStringToUtf8(slot != nullptr ? *slot : nullptr);
}

// ---- exceptions -------------------------------------------------------------------------

void ThrowManagedNullReferenceNoMessage()
{
    tarnic_raise_new_exception(System::NullReferenceException::StaticClass(), "");
}

void ThrowManagedNullReferenceException(const char* format, ...)
{
    FormattedMessage message;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message.text, sizeof(message.text), format, args);
    va_end(args);
    tarnic_raise_new_exception(System::NullReferenceException::StaticClass(), message.text);
}

void ThrowManagedArgumentException(const char* format, ...)
{
    FormattedMessage message;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message.text, sizeof(message.text), format, args);
    va_end(args);
    tarnic_raise_new_exception(System::ArgumentException::StaticClass(), message.text);
}

void ThrowManagedInvalidOperationException(const char* format, ...)
{
    FormattedMessage message;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message.text, sizeof(message.text), format, args);
    va_end(args);
    tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), message.text);
}

void ThrowManagedInvalidCastException(const char* format, ...)
{
    FormattedMessage message;
    va_list args;
    va_start(args, format);
    std::vsnprintf(message.text, sizeof(message.text), format, args);
    va_end(args);
    tarnic_raise_new_exception(System::InvalidCastException::StaticClass(), message.text);
}

void ThrowManagedArgumentNullException(const char* parameterName)
{
    std::string text = std::string("Value cannot be null.\nParameter name: ") + (parameterName ? parameterName : "");
    tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), text.c_str());
}

void* ManagedReferenceOrThrowNull(void* pointer)
{
    if (pointer == nullptr)
        tarnic_raise_new_exception(System::NullReferenceException::StaticClass(), "(null)");
    return pointer;
}
