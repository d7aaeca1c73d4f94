#include "Platform/tarnic/delegates/TarnicDelegate.h"

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"

namespace {

void DelegateMembers(TarnicClassBuilder& b)
{
    typedef System::Delegate D;
    b.Field("method_ptr", &D::m_MethodPtr, kTarnicFieldPrivate);
    b.Field("m_target", &D::m_Target, kTarnicFieldPrivate);
    b.AddField("method", TarnicMemberOffset(&D::m_Method), &TarnicTypeOf<void*>::Get, kTarnicFieldPrivate);
    b.Field("delegates", &D::m_Invocations, kTarnicFieldPrivate);
    b.Method<&D::get_Target>("get_Target");
    b.Method<&D::GetInvocationList>("GetInvocationList");
    b.Method<&D::Equals>("Equals");
    b.Method<&D::DynamicInvoke>("DynamicInvoke");
    b.Method<&D::Combine>("Combine");
    b.Method<&D::Remove>("Remove");
    b.Method<&D::RemoveAll>("RemoveAll");
}

// Invocation lists are taken apart and rebuilt in scanned memory: the delegates in them are
// reachable for the collector while new ones are allocated.
typedef std::vector<System::Delegate*, TarnicScannedAllocator<System::Delegate*>> Entries;

// The single delegates of a delegate, in order.
Entries EntriesOf(System::Delegate* d)
{
    Entries entries;
    if (d == nullptr)
        return entries;
    if (!d->m_Invocations) {
        entries.push_back(d);
        return entries;
    }
    Array<Ref<System::Delegate>>* list = d->m_Invocations.Get();
    for (int32_t i = 0; i < list->GetLength(); ++i)
        entries.push_back(list->Data()[i].Get());
    return entries;
}

bool SameSingle(const System::Delegate* a, const System::Delegate* b)
{
    if (a == b)
        return true;
    if (a->m_Class != b->m_Class || a->m_Target.Get() != b->m_Target.Get())
        return false;
    if (a->m_Method != nullptr && b->m_Method != nullptr)
        return a->m_Method == b->m_Method;
    return a->m_Method == b->m_Method && a->m_MethodPtr == b->m_MethodPtr;
}

void CheckSameClass(System::Delegate* a, System::Delegate* b)
{
    if (a->m_Class != b->m_Class)
        tarnic_codegen_raise_exception(tarnic_codegen_get_invalid_cast_exception(
            tarnic_codegen_format_invalid_cast_message(b->m_Class, a->m_Class)));
}

// A delegate of `klass` for the entries: null for none, the entry itself for one, else a new
// combined delegate that carries the last entry's binding.
System::Delegate* FromEntries(TarnicClass* klass, const Entries& entries)
{
    if (entries.empty())
        return nullptr;
    if (entries.size() == 1)
        return entries[0];
    Ref<Array<Ref<System::Delegate>>> list = Array<Ref<System::Delegate>>::New(static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        list[static_cast<int32_t>(i)] = entries[i];
    System::Delegate* combined = static_cast<System::Delegate*>(tarnic_object_new(klass));
    const System::Delegate* last = entries.back();
    combined->m_MethodPtr = last->m_MethodPtr;
    combined->m_Target = last->m_Target;
    combined->m_Method = last->m_Method;
    combined->m_Invocations = list;
    return combined;
}

// Index of the last occurrence of `part` in `whole` at or before `before`, or -1.
int FindLast(const Entries& whole, const Entries& part, int before)
{
    for (int start = before; start >= 0; --start) {
        bool match = true;
        for (size_t j = 0; j < part.size() && match; ++j)
            match = SameSingle(whole[start + j], part[j]);
        if (match)
            return start;
    }
    return -1;
}

[[noreturn]] void RaiseArgument(const std::string& text)
{
    tarnic_raise_new_exception(System::ArgumentException::StaticClass(), text.c_str());
}

bool IsValueClass(const TarnicClass* klass)
{
    return klass != nullptr && (klass->m_FlagsA & kTarnicClassValueType) != 0;
}

// A delegate's parameter of type `given` accepts a method parameter of type `wanted`: the
// same type, or reference types where the method's is a base of the delegate's.
bool ParameterFits(const TarnicType* wanted, const TarnicType* given)
{
    if (wanted == nullptr || given == nullptr)
        return wanted == given;
    if (wanted->m_ByRef != given->m_ByRef)
        return false;
    if (wanted->m_Class == given->m_Class)
        return true;
    if (IsValueClass(wanted->m_Class) || IsValueClass(given->m_Class) || wanted->m_ByRef)
        return false;
    return tarnic_class_is_assignable_from(wanted->m_Class, given->m_Class);
}

const TarnicMethodInfo* FindInvoke(TarnicClass* klass)
{
    for (TarnicClass* c = klass; c != nullptr; c = c->m_Parent)
        for (uint16_t i = 0; i < c->m_MethodCount; ++i)
            if (std::string(c->m_Methods[i]->m_Name) == "Invoke")
                return c->m_Methods[i];
    return nullptr;
}

} // namespace

TARNIC_DEFINE_CLASS(System::Delegate, "System", "Delegate", &DelegateMembers)
TARNIC_DEFINE_CLASS(System::MulticastDelegate, "System", "MulticastDelegate", &TarnicNoMembers)

namespace System {

Ref<Array<Ref<Delegate>>> Delegate::GetInvocationList()
{
    Entries entries = EntriesOf(this);
    Ref<Array<Ref<Delegate>>> list = Array<Ref<Delegate>>::New(static_cast<int32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i)
        list[static_cast<int32_t>(i)] = entries[i];
    return list;
}

int32_t Delegate::GetInvocationCount() const
{
    return m_Invocations ? m_Invocations.Get()->GetLength() : 1;
}

bool Delegate::Equals(Ref<Object> other)
{
    Delegate* d = TarnicIsInst<Delegate>(other.Get());
    if (d == nullptr || d->m_Class != m_Class)
        return false;
    Entries mine = EntriesOf(this);
    Entries theirs = EntriesOf(d);
    if (mine.size() != theirs.size())
        return false;
    for (size_t i = 0; i < mine.size(); ++i)
        if (!SameSingle(mine[i], theirs[i]))
            return false;
    return true;
}

int32_t Delegate::GetHashCode()
{
    // Equal delegates have the same entries: hash what SameSingle compares.
    uint32_t hash = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m_Class) >> 3);
    for (const Delegate* d : EntriesOf(this)) {
        uintptr_t method = d->m_Method != nullptr ? reinterpret_cast<uintptr_t>(d->m_Method)
                                                  : reinterpret_cast<uintptr_t>(d->m_MethodPtr);
        hash = hash * 31u + static_cast<uint32_t>(method >> 3);
        hash = hash * 31u + static_cast<uint32_t>(reinterpret_cast<uintptr_t>(d->m_Target.Get()) >> 3);
    }
    return static_cast<int32_t>(hash);
}

Ref<Object> Delegate::DynamicInvoke(Ref<Array<Ref<Object>>> arguments)
{
    int32_t count = GetParameterCount();
    if (count < 0)
        tarnic_raise_new_exception(InvalidOperationException::StaticClass(), "The delegate type has no Invoke.");
    int32_t given = arguments ? arguments->GetLength() : 0;
    if (given != count)
        tarnic_raise_new_exception(ArgumentException::StaticClass(), "Parameter count mismatch.");
    std::vector<void*, TarnicScannedAllocator<void*>> packed(static_cast<size_t>(count) + 1, nullptr);
    // Zero values stand in for null value arguments; the managed array keeps them reachable.
    Ref<Array<Ref<Object>>> defaults = Array<Ref<Object>>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        const TarnicType* type = GetParameterType(i);
        TarnicClass* klass = type != nullptr ? type->m_Class : nullptr;
        TarnicObject* argument = arguments[i].Get();
        if (IsValueClass(klass) && type->m_ByRef == 0) {
            if (argument == nullptr) {
                defaults[i] = tarnic_object_new(klass);
                argument = defaults[i].Get();
            } else if (argument->m_Class != klass) {
                RaiseArgument("Object of type '" + tarnic_class_get_full_name(argument->m_Class) +
                              "' cannot be converted to type '" + tarnic_class_get_full_name(klass) + "'.");
            }
            packed[i] = tarnic_object_unbox(argument);
        } else {
            if (argument != nullptr && klass != nullptr && tarnic_codegen_is_inst(argument, klass) == nullptr)
                RaiseArgument("Object of type '" + tarnic_class_get_full_name(argument->m_Class) +
                              "' cannot be converted to type '" + tarnic_class_get_full_name(klass) + "'.");
            packed[i] = argument;
        }
    }
    return InvokeWithArguments(packed.data());
}

TarnicObject* Delegate::InvokeWithArguments(void**)
{
    tarnic_raise_new_exception(InvalidOperationException::StaticClass(), "The delegate type has no Invoke.");
}

Ref<Delegate> Delegate::Combine(Ref<Delegate> a, Ref<Delegate> b)
{
    if (!a)
        return b;
    if (!b)
        return a;
    CheckSameClass(a.Get(), b.Get());
    Entries entries = EntriesOf(a.Get());
    Entries more = EntriesOf(b.Get());
    entries.insert(entries.end(), more.begin(), more.end());
    return FromEntries(a->m_Class, entries);
}

Ref<Delegate> Delegate::Remove(Ref<Delegate> source, Ref<Delegate> value)
{
    if (!source || !value)
        return source;
    CheckSameClass(source.Get(), value.Get());
    Entries entries = EntriesOf(source.Get());
    Entries part = EntriesOf(value.Get());
    if (part.size() > entries.size())
        return source;
    int at = FindLast(entries, part, static_cast<int>(entries.size() - part.size()));
    if (at < 0)
        return source;
    entries.erase(entries.begin() + at, entries.begin() + at + static_cast<int>(part.size()));
    return FromEntries(source->m_Class, entries);
}

Ref<Delegate> Delegate::RemoveAll(Ref<Delegate> source, Ref<Delegate> value)
{
    for (;;) {
        Ref<Delegate> next = Remove(source, value);
        if (next == source)
            return source;
        source = next;
    }
}

} // namespace System

TarnicObject* tarnic_delegate_invoke_record(System::Delegate* single, void** arguments)
{
    const TarnicMethodInfo* method = single->m_Method;
    if (method == nullptr || method->m_Invoker == nullptr) {
        tarnic_codegen_raise_missing_aot_method(method);
        tarnic_raise_new_exception(System::ExecutionEngineException::StaticClass(), "The delegate has no method.");
    }
    return method->m_Invoker(method, single->m_Target.Get(), arguments);
}

const TarnicMethodInfo* tarnic_delegate_find_method_by_code(TarnicClass* klass, void* code)
{
    for (TarnicClass* c = klass != nullptr ? TarnicClassReady(klass) : nullptr; c != nullptr; c = c->m_Parent)
        for (uint16_t i = 0; i < c->m_MethodCount; ++i)
            if (c->m_Methods[i]->m_Code == code)
                return c->m_Methods[i];
    return nullptr;
}

System::Delegate* tarnic_delegate_new_bound(TarnicClass* delegateClass, TarnicObject* target, void* thunk,
                                            const TarnicMethodInfo* method)
{
    System::Delegate* d = static_cast<System::Delegate*>(tarnic_object_new(delegateClass));
    d->m_MethodPtr = thunk;
    d->m_Target = target;
    d->m_Method = method;
    return d;
}

System::Delegate* tarnic_delegate_create(TarnicClass* delegateClass, TarnicObject* target,
                                         const TarnicMethodInfo* method)
{
    return tarnic_delegate_create_checked(delegateClass, target, method, nullptr);
}

System::Delegate* tarnic_delegate_create_checked(TarnicClass* delegateClass, TarnicObject* target,
                                                 const TarnicMethodInfo* method, TarnicClass* const* parameterClasses)
{
    if (delegateClass == nullptr)
        tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), "type");
    if (method == nullptr)
        tarnic_raise_new_exception(System::ArgumentNullException::StaticClass(), "method");
    TarnicClassReady(delegateClass);
    const TarnicMethodInfo* invoke = FindInvoke(delegateClass);
    if (!tarnic_class_is_assignable_from(System::MulticastDelegate::StaticClass(), delegateClass) ||
        delegateClass == System::MulticastDelegate::StaticClass() || invoke == nullptr)
        RaiseArgument("Type must derive from Delegate.");
    bool isStatic = (method->m_Flags & kTarnicMethodStatic) != 0;
    if (!isStatic && target == nullptr)
        RaiseArgument("Delegate to an instance method cannot have null 'this'.");
    if (isStatic && target != nullptr)
        RaiseArgument("A static method cannot be bound to a target.");
    if (!isStatic && tarnic_codegen_is_inst(target, method->m_DeclaringClass) == nullptr)
        RaiseArgument("Cannot bind to the target method because its signature or security transparency is not "
                      "compatible with that of the delegate type.");
    bool fits = invoke->m_ParameterCount == method->m_ParameterCount;
    for (uint8_t i = 0; fits && i < method->m_ParameterCount; ++i) {
        const TarnicType* given = invoke->m_ParameterTypes[i];
        if (parameterClasses != nullptr && parameterClasses[i] != nullptr)
            given = parameterClasses[i]->m_TypeRecord;
        fits = ParameterFits(method->m_ParameterTypes[i], given);
    }
    const TarnicType* want = invoke->m_ReturnType;
    const TarnicType* have = method->m_ReturnType;
    if (fits && want != nullptr && have != nullptr && want->m_Class != have->m_Class) {
        // Covariant reference results are fine (the method's result is a derived class).
        fits = want->m_Class != nullptr && have->m_Class != nullptr && !IsValueClass(want->m_Class) &&
               !IsValueClass(have->m_Class) && tarnic_class_is_assignable_from(want->m_Class, have->m_Class);
    }
    if (fits && (want == nullptr) != (have == nullptr))
        fits = false;
    if (fits && want != nullptr && have != nullptr && want->m_Kind == kTarnicTypeVoid)
        fits = have->m_Kind == kTarnicTypeVoid;
    if (!fits)
        RaiseArgument("Cannot bind to the target method because its signature or security transparency is not "
                      "compatible with that of the delegate type.");
    return tarnic_delegate_new_bound(delegateClass, target, nullptr, method);
}
