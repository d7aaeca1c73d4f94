// The bridge's adapters over the managed runtime: class, method and field queries, objects,
// arrays, strings, handles, thread attachment, internal-call registration and the
// exceptions native code throws into scripts. Nothing here knows engine objects; the
// bridge wires these to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/foundation/memory/MemoryLabels.h"
#include "Runtime/scripting/ScriptingObjectHandles.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

template <MemoryLabel kLabel> class BasicEngineString;
typedef BasicEngineString<kMemLabelString> EngineString;

// ---- start-up ---------------------------------------------------------------------------

// Routes the runtime's own messages into the engine log.
void ManagedRuntimeInstallLogging();
// Registers the internal calls (registerInternalCalls, may be null), then starts the runtime
// and its domain from "<dataFolder>/Managed/Metadata/global-metadata.dat". False (with one
// logged line) when the metadata is missing or does not match the compiled classes.
bool ManagedRuntimeInitDomain(const char* dataFolder, void (*registerInternalCalls)());
ScriptingThreadAttachment ManagedRuntimeAttachThread(void* domain);
void ManagedRuntimeDetachThread(ScriptingThreadAttachment attachment);
// (name without parameter list, native function); a later registration replaces the earlier.
void RegisterInternalCall(const char* name, const void* function);

// ---- classes ----------------------------------------------------------------------------

// The class from the core library, else from the loaded assemblies; the assembly name is
// not used. Null when absent.
ScriptingClassPtr ManagedClassFromNamespaceAndName(const char* assemblyName, const char* nameSpace, const char* name);
ScriptingClassPtr ManagedClassFromNamespaceAndName(const char* nameSpace, const char* name);

enum ManagedMethodSearchFlags
{
    kManagedSearchInstanceOnly = 1 << 0,
    kManagedSearchStaticOnly = 1 << 1,
    kManagedSearchParameterlessOnly = 1 << 2,
    kManagedSearchThisClassOnly = 1 << 3,
};
// The first method of the class or its bases with that name and parameter count (-1: any).
ScriptingMethodPtr ManagedClassFindMethodByName(ScriptingClassPtr klass, const char* name, int parameterCount = -1);
// The same with search flags; open generic methods never match.
ScriptingMethodPtr ManagedClassFindMethodByNameAndCount(ScriptingClassPtr klass, const char* name, int parameterCount,
                                                        int flags);

// True when the class is, derives from or implements the base.
bool ManagedClassDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr base);
// The same through the class chain only.
bool ManagedClassIsSubclassOf(ScriptingClassPtr klass, ScriptingClassPtr base);
bool ManagedClassIsAbstract(ScriptingClassPtr klass);
bool ManagedClassIsInterfaceOrGenericParameter(ScriptingClassPtr klass);
bool ManagedClassIsInterface(ScriptingClassPtr klass);
// ManagedClassDerivesFrom(klass, iface) for an interface iface (see ManagedClassIsInterface),
// without the checks for other kinds of base.
bool ManagedClassImplementsInterface(ScriptingClassPtr klass, ScriptingClassPtr iface);
bool ManagedClassIsGenericDefinition(ScriptingClassPtr klass);
bool ManagedClassIsGenericInstance(ScriptingClassPtr klass);
bool ManagedClassIsEnum(ScriptingClassPtr klass);
bool ManagedClassIsValueType(ScriptingClassPtr klass);
// The underlying integer class of an enum (null for other classes).
ScriptingClassPtr ManagedEnumGetUnderlyingType(ScriptingClassPtr enumClass);
// True when the class carries a custom attribute of that class or a derived one.
bool ManagedClassHasAttribute(ScriptingClassPtr klass, ScriptingClassPtr attributeClass);
bool ManagedFieldHasAttribute(ScriptingClassPtr klass, ScriptingFieldPtr field, ScriptingClassPtr attributeClass);
bool ManagedMethodHasAttribute(ScriptingMethodPtr method, ScriptingClassPtr attributeClass);
// The field's attributes of that class or a derived one, new instances in declaration order
// (an empty array when there are none); null when the query raised.
ScriptingArrayPtr ManagedFieldGetCustomAttributes(ScriptingFieldPtr field, ScriptingClassPtr attributeClass);

const char* ManagedClassGetName(ScriptingClassPtr klass);
const char* ManagedClassGetNamespace(ScriptingClassPtr klass);
ScriptingClassPtr ManagedClassGetParent(ScriptingClassPtr klass);
ScriptingImagePtr ManagedClassGetImage(ScriptingClassPtr klass);
ScriptingImagePtr ManagedCorlibImage();
const char* ManagedClassGetAssemblyName(ScriptingClassPtr klass);
uint32_t ManagedClassGetTypeAttributes(ScriptingClassPtr klass);
void ManagedClassGetMethods(ScriptingClassPtr klass, std::vector<ScriptingMethodPtr>& out);
// The fields the class itself declares, in runtime order.
void ManagedClassGetFields(ScriptingClassPtr klass, std::vector<ScriptingFieldPtr>& out);
// The field the class itself declares under the name, or null; allocates nothing (lookups on
// a frame's path call it).
ScriptingFieldPtr ManagedClassFindField(ScriptingClassPtr klass, const char* name);
ScriptingClassPtr ManagedClassGetArrayClass(ScriptingClassPtr element);
// "List`1" of the core library.
bool ManagedClassIsGenericList(ScriptingClassPtr klass);
// The second field of a List`1 class (its item array).
ScriptingFieldPtr ManagedListGetItemsField(ScriptingClassPtr listClass);
// The third and fourth fields of a List`1 class ("_size", "_version"); null for a class of
// fewer fields.
ScriptingFieldPtr ManagedListGetSizeField(ScriptingClassPtr listClass);
ScriptingFieldPtr ManagedListGetVersionField(ScriptingClassPtr listClass);

ScriptingTypePtr ManagedClassGetTypeRecord(ScriptingClassPtr klass);
ScriptingClassPtr ManagedClassFromTypeRecord(ScriptingTypePtr type);
// The element class for an array type, else the type's class.
ScriptingClassPtr ManagedTypeRecordGetClassOrElementClass(ScriptingTypePtr type);
// The runtime's element-kind code (2 bool ... 14 string, 17 value type, 18 class, 21 generic
// instance, 29 one-dimensional array); 0 for null.
int ManagedTypeRecordGetKind(ScriptingTypePtr type);

const char* ManagedFieldGetName(ScriptingFieldPtr field);
uint16_t ManagedFieldGetAttributes(ScriptingFieldPtr field);
ScriptingClassPtr ManagedFieldGetDeclaringClass(ScriptingFieldPtr field);
// Byte offset, object header included.
int32_t ManagedFieldGetOffset(ScriptingFieldPtr field);
ScriptingTypePtr ManagedFieldGetTypeRecord(ScriptingFieldPtr field);

// ---- methods ----------------------------------------------------------------------------

// Invokes the method on the object (ignored when static) with one pointer per parameter: the
// managed reference itself for a reference argument, the address of the value otherwise.
// Returns the returned reference, a boxed value, or null. A managed exception raised by the
// call is stored in *exception (null otherwise) and the result is null; none escapes.
ScriptingObjectPtr ManagedMethodRuntimeInvoke(ScriptingMethodPtr method, ScriptingObjectPtr object, void** arguments,
                                              int argumentCount, ScriptingObjectPtr* exception);
ScriptingObjectPtr ManagedMethodRuntimeInvokeNoArgs(ScriptingMethodPtr method, ScriptingObjectPtr object,
                                                    ScriptingObjectPtr* exception);
// Raises the managed domain's UnhandledException event for an exception a call gave back.
void ManagedRuntimeReportUnhandledException(ScriptingObjectPtr exception);

int ManagedMethodGetParameterCount(ScriptingMethodPtr method);
const char* ManagedMethodGetName(ScriptingMethodPtr method);
// The type record of parameter `index`; null outside 0 .. count - 1.
ScriptingTypePtr ManagedMethodGetParameterTypeRecord(ScriptingMethodPtr method, int index);
ScriptingTypePtr ManagedMethodGetReturnType(ScriptingMethodPtr method);
// True for an instance (non-static) method.
bool ManagedMethodIsInstance(ScriptingMethodPtr method);
// The implementation of the method on the object's class (its override or interface
// implementation); the method itself when not virtual; null for a null object.
ScriptingMethodPtr ManagedObjectGetVirtualMethod(ScriptingObjectPtr object, ScriptingMethodPtr method);

// ---- objects ----------------------------------------------------------------------------

// A new object without constructor; null when allocation raised.
ScriptingObjectPtr ManagedObjectNew(ScriptingClassPtr klass);
ScriptingClassPtr ManagedObjectGetClass(ScriptingObjectPtr object);
// Where m_NativeObject, the first field of a managed engine object, sits: after the header.
constexpr size_t kManagedObjectNativePtrOffset = 3 * sizeof(void*);
// The native object a managed engine object points to (m_NativeObject, the first field);
// null for a null reference or when none is attached. Inline: every internal call on an
// engine object starts with it.
inline void* ManagedObjectGetNativePtr(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return nullptr;
    return *reinterpret_cast<void* const*>(reinterpret_cast<const char*>(object) + kManagedObjectNativePtrOffset);
}
ScriptingObjectPtr ManagedHandleGetTarget(ScriptingGCHandle handle);

// ---- arrays and strings -----------------------------------------------------------------

// A new one-dimensional array; null when creation raised (negative length, no memory).
ScriptingArrayPtr ManagedArrayNew(ScriptingClassPtr elementClass, int32_t length);
void ManagedArraySetReference(ScriptingArrayPtr array, int32_t index, ScriptingObjectPtr object);
// The array's data start plus index times the element size; does not test the array.
void* ManagedArrayElementAddress(ScriptingArrayPtr array, int32_t index, size_t elementSize);
// The length, 0 for a null reference.
int32_t ManagedArrayLength(ScriptingArrayPtr array);
// The reference at the index of an array of references; null for a null array or an index
// outside it.
ScriptingObjectPtr ManagedArrayGetReference(ScriptingArrayPtr array, int32_t index);

ScriptingStringPtr ManagedStringFromUtf8(const char* utf8);
// Null bytes give null.
ScriptingStringPtr ManagedStringFromUtf8Bytes(const char* bytes, size_t byteCount);
// UTF-8 copy, empty for null.
EngineString ManagedStringToUtf8(ScriptingStringPtr string);
EngineString ManagedStringRefToUtf8(ScriptingStringPtr const* slot);
// Length in UTF-16 units (0 for null) and the units themselves, valid while the string
// lives (null for null); not NUL-terminated as far as the length is concerned.
int32_t ManagedStringGetLength(ScriptingStringPtr string);
const uint16_t* ManagedStringGetChars(ScriptingStringPtr string);

// ---- exceptions thrown into scripts -----------------------------------------------------

[[noreturn]] void ThrowManagedNullReferenceNoMessage();
[[noreturn]] void ThrowManagedNullReferenceException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ThrowManagedArgumentException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ThrowManagedInvalidOperationException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ThrowManagedInvalidCastException(const char* format, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void ThrowManagedArgumentNullException(const char* parameterName);
// The pointer; raises System.NullReferenceException "(null)" when it is null.
void* ManagedReferenceOrThrowNull(void* pointer);

// ---- system types, nested classes, constructors -----------------------------------------

// The class a System.Type object stands for; null for null or another object.
ScriptingClassPtr ManagedClassFromSystemType(ScriptingObjectPtr type);
// The one System.Type object of the class; null for null.
ScriptingObjectPtr ManagedClassGetSystemType(ScriptingClassPtr klass);
// Appends the classes declared inside the class, in registration order.
void ManagedClassGetNestedClasses(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out);
ScriptingClassPtr ManagedMethodGetDeclaringClass(ScriptingMethodPtr method);
// True when the method has compiled code (a declared method without code is never called).
bool ManagedMethodHasCode(ScriptingMethodPtr method);
// The data of a boxed value; null for null.
void* ManagedObjectUnbox(ScriptingObjectPtr boxed);
// Runs the parameterless constructor of the object's class over the object (nothing for a
// class without one). False, with the exception in *exception, when it threw.
bool ManagedObjectRunDefaultConstructor(ScriptingObjectPtr object, ScriptingObjectPtr* exception);
// A new object of the class, attached to the native object (m_NativeObject) before its
// parameterless constructor runs; null (and *exception when the constructor threw) on failure.
ScriptingObjectPtr CreateManagedScriptInstance(ScriptingClassPtr klass, void* native, ScriptingObjectPtr* exception);

// ---- exception text and stack traces ----------------------------------------------------

// The text of a managed exception through StackTraceUtility when its entry has code; else
// "<full class name>: <message>" with the exception's own trace. File and line are
// "currently not available on Tarnic" and -1.
void ExtractManagedExceptionText(ScriptingObjectPtr exception, EngineString& message, EngineString& stackTrace,
                                 EngineString& file, int32_t& line);
// The log's scripting stack-trace provider (installed with SetScriptingStacktraceProvider):
// the managed trace through StackTraceUtility.ExtractStackTrace, nothing while it has no code.
bool AppendManagedStackTraceToLog(const EngineString& message, EngineString& strippedStackTrace,
                                  EngineString& stackTrace, int32_t errorNum, EngineString& file, int32_t& line,
                                  int32_t mode, int32_t instanceID);
