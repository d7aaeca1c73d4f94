// Class records of generic instances. A generic class template (List<T>, an event delegate
// of one argument, ...) gets one record per instantiation, built from a registration that
// lives in the template's StaticClass and is not linked into the list of compiled classes
// (instances are made on first use, so they stay out of the metadata file). The runtime
// remembers each instance's generic definition and type arguments for System.Type.
//
//   template <class T> TarnicClass* Box<T>::StaticClass()
//   {
//       TARNIC_GENERIC_CLASS_RECORD(Box<T>, "Game", "Box`1", &BoxDefinition::StaticClass, &BoxMembers<T>,
//                                   &TarnicClassOf<T>::Get)
//   }
#pragma once

#include "Platform/tarnic/TarnicRegistration.h"

// Marks a class record as the generic definition `Name`1` (no instances, found by name).
#define TARNIC_DEFINE_GENERIC_DEFINITION(Accessor, NameSpace, Name, Parent, Kind)                                      \
    TARNIC_DEFINE_WITH(Accessor, NameSpace, Name, Parent, Kind, kTarnicTypeClass, sizeof(TarnicObject), 0, 8,          \
                       kTarnicClassGenericDefinition | kTarnicClassAbstract |                                          \
                           (Kind == kTarnicRegisterInterface ? kTarnicClassInterface : 0),                             \
                       nullptr, &TarnicConstructRaw<Array<Ref<TarnicObject>>>, &TarnicNoMembers)

// Builds the instance's record on first use and notes (definition, arguments). `arguments`
// is a null-terminated list of class getters.
TarnicClass* tarnic_generic_instance_init(TarnicClassRegistration& registration, TarnicClassGetter definition,
                                          const TarnicClassGetter* arguments);

inline TarnicClass* TarnicGenericInstanceReady(TarnicClassRegistration& registration, TarnicClassGetter definition,
                                               const TarnicClassGetter* arguments)
{
    if ((__atomic_load_n(&registration.m_Class.m_FlagsA, __ATOMIC_ACQUIRE) & kTarnicClassInitialized) != 0)
        return &registration.m_Class;
    return tarnic_generic_instance_init(registration, definition, arguments);
}

// The generic definition of an instance (null for other classes).
TarnicClass* tarnic_generic_class_get_definition(TarnicClass* klass);
// Number of type arguments of an instance (0 for other classes) and argument i.
int tarnic_generic_class_get_argument_count(TarnicClass* klass);
TarnicClass* tarnic_generic_class_get_argument(TarnicClass* klass, int index);
// The instance of `definition` with these arguments, if the program has made it already;
// null otherwise (instances exist only for the argument lists compiled in).
TarnicClass* tarnic_generic_class_find_instance(TarnicClass* definition, TarnicClass* const* arguments, int count);

// The instance of `definition` for reference-type arguments no code was compiled for: a
// record made at run time over the compiled instance whose arguments are all System.Object
// (the code shared by reference types). It shares that instance's code, fields, virtual
// table and statics; its own method records give the arguments' classes where the shared
// ones give System.Object. Made once per argument list; null when an argument is a value
// type or no shared instance was compiled.
TarnicClass* tarnic_generic_class_make_shared_instance(TarnicClass* definition, TarnicClass* const* arguments,
                                                       int count);

// Body of the StaticClass of a generic reference class (Type: the instance, Setup: its member
// list, then the argument class getters). Sealed and abstract flags come from the C++ type.
#define TARNIC_GENERIC_CLASS_RECORD(Type, NameSpace, Name, Definition, Setup, ...)                                     \
    typedef Type TarnicThisType;                                                                                       \
    TARNIC_CHECK_CLASS_LAYOUT(TarnicThisType)                                                                          \
    static constinit TarnicClassRegistration s_Registration(                                                           \
        NameSpace, Name, &TarnicParentOf<TarnicThisType>, kTarnicRegisterClass, kTarnicTypeGenericInst,                \
        sizeof(TarnicThisType), 0, alignof(TarnicThisType),                                                            \
        (std::is_abstract_v<TarnicThisType> ? kTarnicClassAbstract : 0) |                                              \
            (std::is_final_v<TarnicThisType> ? kTarnicClassSealed : 0) | kTarnicClassHasReferences |                   \
            kTarnicClassGenericInstance,                                                                               \
        TarnicRawConstructorOf<TarnicThisType>(), &TarnicConstructRaw<Array<Ref<TarnicThisType>>>, Setup);             \
    static constexpr TarnicClassGetter kArguments[] = {__VA_ARGS__, nullptr};                                          \
    return TarnicGenericInstanceReady(s_Registration, Definition, kArguments);

// Same for a generic interface.
#define TARNIC_GENERIC_INTERFACE_RECORD(Type, NameSpace, Name, Definition, Setup, ...)                                 \
    typedef Type TarnicThisType;                                                                                       \
    static constinit TarnicClassRegistration s_Registration(                                                           \
        NameSpace, Name, nullptr, kTarnicRegisterInterface, kTarnicTypeGenericInst, 0, 0, 8,                           \
        kTarnicClassInterface | kTarnicClassAbstract | kTarnicClassGenericInstance, nullptr,                           \
        &TarnicConstructRaw<Array<Ref<TarnicThisType>>>, Setup);                                                       \
    static constexpr TarnicClassGetter kArguments[] = {__VA_ARGS__, nullptr};                                          \
    return TarnicGenericInstanceReady(s_Registration, Definition, kArguments);

// Same for a generic value type (Type: the struct); boxes and arrays of it are scanned.
#define TARNIC_GENERIC_STRUCT_RECORD(Type, NameSpace, Name, Definition, Setup, ...)                                    \
    typedef Type TarnicThisType;                                                                                       \
    static constinit TarnicClassRegistration s_Registration(                                                           \
        NameSpace, Name, &tarnic_valuetype_class, kTarnicRegisterStruct, kTarnicTypeGenericInst,                       \
        sizeof(TarnicBoxed<TarnicThisType>), sizeof(TarnicThisType), alignof(TarnicThisType),                          \
        kTarnicClassSealed | kTarnicClassGenericInstance, &TarnicConstructRaw<TarnicBoxed<TarnicThisType>>,            \
        &TarnicConstructRaw<Array<TarnicThisType>>, Setup);                                                            \
    static constexpr TarnicClassGetter kArguments[] = {__VA_ARGS__, nullptr};                                          \
    return TarnicGenericInstanceReady(s_Registration, Definition, kArguments);
