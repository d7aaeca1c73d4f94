// Class records built in any order, scanning of value types, exception-safe building, static
// constructors that wait for other threads, and running out of memory.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntimeInternal.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/collections/TarnicList.h"
#include "Platform/tarnic/tests/TestClasses.h"

namespace {

// One copy of a hierarchy with cycles per tag N, so that each copy is first used in another
// order: the base has a field and a method of the derived type, the derived class implements
// an interface whose method returns the base.
template <int N> class CycleDerived;
template <int N> class CycleBase;

template <int N> class ICycle
{
public:
    static TarnicClass* StaticClass();
    virtual ~ICycle() {}
    virtual int32_t Kind() = 0;
    virtual Ref<CycleBase<N>> Owner() = 0;
};

template <int N> class CycleBase : public System::Object
{
    TARNIC_CLASS(CycleBase, System::Object)
    virtual int32_t Speak() { return 1; }
    Ref<CycleDerived<N>> get_child() { return m_Child; }
    Ref<CycleDerived<N>> m_Child;
};

template <int N> class CycleDerived final : public CycleBase<N>, public virtual ICycle<N>
{
    TARNIC_CLASS(CycleDerived, CycleBase<N>)
    int32_t Speak() override { return 2; } // not registered: keeps the base's slot
    int32_t Kind() override { return 7; }
    Ref<CycleBase<N>> Owner() override { return this; }
};

template <int N> void CycleInterfaceMembers(TarnicClassBuilder& b)
{
    TARNIC_METHOD(b, ICycle<N>, Kind);
    TARNIC_METHOD(b, ICycle<N>, Owner);
}
template <int N> void CycleBaseMembers(TarnicClassBuilder& b)
{
    TARNIC_FIELD(b, CycleBase<N>, m_Child);
    TARNIC_VIRTUAL_METHOD(b, CycleBase<N>, Speak);
    TARNIC_METHOD(b, CycleBase<N>, get_child);
}
template <int N> void CycleDerivedMembers(TarnicClassBuilder& b)
{
    TARNIC_IMPLEMENTS(b, CycleDerived<N>, ICycle<N>);
    TARNIC_METHOD(b, CycleDerived<N>, Kind);
}

// Records outside the registration list (like generic instances), one set per tag.
template <int N> TarnicClass* ICycle<N>::StaticClass()
{
    static constinit TarnicClassRegistration s_Registration(
        "Tests.Cycle", "ICycle", nullptr, kTarnicRegisterInterface, kTarnicTypeClass, 0, 0, 8,
        kTarnicClassInterface | kTarnicClassAbstract, nullptr, &TarnicConstructRaw<Array<Ref<ICycle<N>>>>,
        &CycleInterfaceMembers<N>);
    return s_Registration.Record();
}
template <int N> TarnicClass* CycleBase<N>::StaticClass()
{
    TARNIC_CHECK_CLASS_LAYOUT(CycleBase<N>)
    static constinit TarnicClassRegistration s_Registration(
        "Tests.Cycle", "CycleBase", &TarnicParentOf<CycleBase<N>>, kTarnicRegisterClass, kTarnicTypeClass,
        sizeof(CycleBase<N>), 0, alignof(CycleBase<N>), kTarnicClassHasReferences,
        TarnicRawConstructorOf<CycleBase<N>>(), &TarnicConstructRaw<Array<Ref<CycleBase<N>>>>, &CycleBaseMembers<N>);
    return s_Registration.Record();
}
template <int N> TarnicClass* CycleDerived<N>::StaticClass()
{
    TARNIC_CHECK_CLASS_LAYOUT(CycleDerived<N>)
    static constinit TarnicClassRegistration s_Registration(
        "Tests.Cycle", "CycleDerived", &TarnicParentOf<CycleDerived<N>>, kTarnicRegisterClass, kTarnicTypeClass,
        sizeof(CycleDerived<N>), 0, alignof(CycleDerived<N>), kTarnicClassHasReferences | kTarnicClassSealed,
        TarnicRawConstructorOf<CycleDerived<N>>(), &TarnicConstructRaw<Array<Ref<CycleDerived<N>>>>,
        &CycleDerivedMembers<N>);
    return s_Registration.Record();
}

std::string NameOf(const TarnicClass* klass)
{
    return klass != nullptr ? klass->m_Name : "-";
}
std::string TypeName(const TarnicType* type)
{
    return type != nullptr ? NameOf(type->m_Class) : "?";
}

// Everything of a record that must not depend on the order of first use, by names.
std::string Describe(TarnicClass* klass)
{
    std::string text = NameOf(klass) + " parent " + NameOf(klass->m_Parent) + " ancestors";
    for (uint8_t i = 0; i < klass->m_AncestorCount; ++i)
        text += " " + NameOf(klass->m_Ancestors[i]);
    text += "\nslots";
    for (uint16_t i = 0; i < klass->m_VirtualCount; ++i) {
        const TarnicVirtualEntry& e = klass->m_VirtualTable[i];
        text += " " + NameOf(e.m_Method->m_DeclaringClass) + "::" + e.m_Method->m_Name +
                (e.m_Code != nullptr ? "" : "(no code)");
    }
    text += "\ninterfaces";
    for (uint16_t i = 0; i < klass->m_InterfaceCount; ++i)
        text += " " + NameOf(klass->m_InterfaceOffsets[i].m_Interface) + "@" +
                std::to_string(klass->m_InterfaceOffsets[i].m_Offset);
    text += "\nfields";
    for (uint16_t i = 0; i < klass->m_FieldCount; ++i)
        text += " " + std::string(klass->m_Fields[i].m_Name) + ":" + TypeName(klass->m_Fields[i].m_Type) + "@" +
                std::to_string(klass->m_Fields[i].m_Offset);
    text += "\nmethods";
    for (uint16_t i = 0; i < klass->m_MethodCount; ++i) {
        const TarnicMethodInfo* m = klass->m_Methods[i];
        text += " " + std::string(m->m_Name) + "->" + TypeName(m->m_ReturnType) + " slot " + std::to_string(m->m_Slot);
    }
    text += "\nflags " + std::to_string(klass->m_FlagsA) + " " + std::to_string(klass->m_RuntimeFlags) + " size " +
            std::to_string(klass->m_InstanceSize);
    return text;
}

struct CycleRecords
{
    std::string base, derived, interface;
    bool derivedIsInterface = false;
    int32_t interfaceCall = 0;
    int32_t speakThroughBaseSlot = 0;
};

template <int N> CycleRecords UseCycle(int firstUse)
{
    switch (firstUse) {
    case 0:
        CycleBase<N>::StaticClass();
        break;
    case 1:
        CycleDerived<N>::StaticClass();
        break;
    case 2:
        ICycle<N>::StaticClass();
        break;
    case 3:
        Array<Ref<CycleDerived<N>>>::StaticClass();
        break;
    default:
        TarnicNew<CycleDerived<N>>();
        break;
    }
    CycleRecords records;
    records.base = Describe(CycleBase<N>::StaticClass());
    records.derived = Describe(CycleDerived<N>::StaticClass());
    records.interface = Describe(ICycle<N>::StaticClass());

    CycleDerived<N>* object = TarnicNew<CycleDerived<N>>();
    records.derivedIsInterface = TarnicIsInst<ICycle<N>>(object) == static_cast<ICycle<N>*>(object);
    // The interface's first method through the object's interface table, as compiled code calls it.
    TarnicClass* klass = object->GetClass();
    for (uint16_t i = 0; i < klass->m_InterfaceCount; ++i) {
        if (klass->m_InterfaceOffsets[i].m_Interface != ICycle<N>::StaticClass())
            continue;
        const TarnicVirtualEntry& e = klass->m_VirtualTable[klass->m_InterfaceOffsets[i].m_Offset];
        records.interfaceCall = TarnicUnbox<int32_t>(e.m_Method->m_Invoker(e.m_Method, object, nullptr));
    }
    const TarnicMethodInfo* speak = CycleBase<N>::StaticClass()->m_Methods[0];
    const TarnicVirtualEntry& slot = klass->m_VirtualTable[speak->m_Slot];
    records.speakThroughBaseSlot = TarnicUnbox<int32_t>(slot.m_Method->m_Invoker(slot.m_Method, object, nullptr));
    return records;
}

} // namespace

TEST(TarnicClassBuild, CyclicHierarchyIsTheSameWhicheverClassIsUsedFirst)
{
    tarnic_runtime_initialize();
    const CycleRecords byOrder[] = {UseCycle<0>(0), UseCycle<1>(1), UseCycle<2>(2), UseCycle<3>(3), UseCycle<4>(4)};
    const char* const kOrder[] = {"base", "derived", "interface", "array of derived", "new derived"};
    for (size_t i = 0; i < std::size(byOrder); ++i) {
        SCOPED_TRACE(std::string("first used: ") + kOrder[i]);
        EXPECT_EQ(byOrder[i].base, byOrder[0].base);
        EXPECT_EQ(byOrder[i].derived, byOrder[0].derived);
        EXPECT_EQ(byOrder[i].interface, byOrder[0].interface);
        EXPECT_TRUE(byOrder[i].derivedIsInterface);
        EXPECT_EQ(byOrder[i].interfaceCall, 7);
        EXPECT_EQ(byOrder[i].speakThroughBaseSlot, 2);
    }
    // The expected shape itself: the derived class keeps the inherited slots (System.Object's
    // three, then Speak) and adds the interface's two after them.
    EXPECT_NE(byOrder[0].derived.find("slots Object::Equals Object::GetHashCode Object::ToString CycleBase::Speak "
                                      "CycleDerived::Kind ICycle::Owner"),
              std::string::npos)
        << byOrder[0].derived;
    EXPECT_NE(byOrder[0].derived.find("interfaces ICycle@4"), std::string::npos) << byOrder[0].derived;
    EXPECT_NE(byOrder[0].base.find("m_Child:CycleDerived"), std::string::npos) << byOrder[0].base;
}

// ---- exception-safe building ---------------------------------------------------------------

namespace {

int g_FlakySetupCalls = 0;
int g_FlakyTypeCalls = 0;
bool g_FailSetupOnce = false;
bool g_FailTypeOnce = false;

class Flaky : public System::Object
{
    TARNIC_CLASS(Flaky, System::Object)
    int32_t m_Value;
};

const TarnicType* FlakyFieldType()
{
    ++g_FlakyTypeCalls;
    if (g_FailTypeOnce) {
        g_FailTypeOnce = false;
        tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "type getter failed");
    }
    return TarnicTypeOf<int32_t>::Get();
}

} // namespace

namespace {
void FlakyMembers(TarnicClassBuilder& b)
{
    ++g_FlakySetupCalls;
    if (g_FailSetupOnce) {
        g_FailSetupOnce = false;
        tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "setup failed");
    }
    b.AddField("m_Value", TarnicMemberOffset(&Flaky::m_Value), &FlakyFieldType, kTarnicFieldPublic);
    b.VirtualMethod<&Flaky::ToString>("ToString");
}
} // namespace

// Not linked into the registration list, so that start-up does not build it first.
TarnicClass* Flaky::StaticClass()
{
    static constinit TarnicClassRegistration s_Registration(
        "Tests", "Flaky", &TarnicParentOf<Flaky>, kTarnicRegisterClass, kTarnicTypeClass, sizeof(Flaky), 0,
        alignof(Flaky), kTarnicClassHasReferences, TarnicRawConstructorOf<Flaky>(),
        &TarnicConstructRaw<Array<Ref<Flaky>>>, &FlakyMembers);
    return s_Registration.Record();
}

TEST(TarnicClassBuild, AThrowWhileBuildingLeavesNoRecordMarkedReady)
{
    // The registrar ran at start, the record is not built until first used. Both phases fail
    // once: the record must come out whole on the next use.
    TarnicClass* record = nullptr;
    g_FailSetupOnce = true;
    g_FailTypeOnce = true;
    int failures = 0;
    for (int attempt = 0; attempt < 3 && record == nullptr; ++attempt) {
        try {
            record = Flaky::StaticClass();
        } catch (const TarnicExceptionWrapper&) {
            ++failures;
        }
    }
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(failures, 2);
    EXPECT_NE(record->m_FlagsA & kTarnicClassInitialized, 0);
    EXPECT_EQ(g_FlakySetupCalls, 2); // the tables were built again after the first failure
    ASSERT_EQ(record->m_FieldCount, 1);
    EXPECT_EQ(record->m_Fields[0].m_Type->m_Class, TarnicClassOf<int32_t>::Get());
    EXPECT_EQ(record->m_Parent, TarnicObject::StaticClass());
    EXPECT_EQ(record->m_VirtualCount, TarnicObject::StaticClass()->m_VirtualCount);
    EXPECT_EQ(record->m_AncestorCount, 2);
}

// ---- value types with references -----------------------------------------------------------

namespace {

// Only `id` is declared: the string must still keep its target alive.
struct Tagged
{
    TARNIC_STRUCT(Tagged)
    int64_t id;
    Ref<System::String> name;
};
// Every word declared, no reference: pointer-free.
struct Pair64
{
    TARNIC_STRUCT(Pair64)
    double a;
    int64_t b;
};
// Too small to hold a pointer, nothing declared.
struct Small
{
    TARNIC_STRUCT(Small)
    int32_t a;
    int16_t b;
};
// A declared reference.
struct Named
{
    TARNIC_STRUCT(Named)
    int32_t a;
    Ref<System::String> name;
};

} // namespace

TARNIC_DEFINE_STRUCT(Tagged, "Tests", "Tagged", [](TarnicClassBuilder& b) { TARNIC_STRUCT_FIELD(b, Tagged, id); })
TARNIC_DEFINE_STRUCT(Pair64, "Tests", "Pair64", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Pair64, a);
    TARNIC_STRUCT_FIELD(b, Pair64, b);
})
TARNIC_DEFINE_STRUCT(Small, "Tests", "Small", &TarnicNoMembers)
TARNIC_DEFINE_STRUCT(Named, "Tests", "Named", [](TarnicClassBuilder& b) { TARNIC_STRUCT_FIELD(b, Named, a); })

TEST(TarnicClassBuild, ValueTypesAreScannedUnlessProvenPointerFree)
{
    struct Case
    {
        TarnicClass* klass;
        bool scanned;
    };
    const Case kCases[] = {
        {Tagged::StaticClass(), true}, {Named::StaticClass(), true},         {Pair64::StaticClass(), false},
        {Small::StaticClass(), false}, {Tests::Point::StaticClass(), false}, {TarnicClassOf<double>::Get(), false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.klass->m_Name);
        EXPECT_EQ((c.klass->m_RuntimeFlags & kTarnicClassHasReferences) != 0, c.scanned);
        EXPECT_GE(TarnicLocalSize(c.klass), c.klass->m_ValueSize);
        EXPECT_LT(TarnicLocalSize(c.klass), c.klass->m_ValueSize + 8);
        TarnicClass* array = tarnic_array_class_get(c.klass);
        EXPECT_EQ((array->m_RuntimeFlags & kTarnicClassHasReferences) != 0, c.scanned);
    }
}

TEST(TarnicClassBuild, UndeclaredStructReferenceSurvivesCollections)
{
    typedef System::Collections::Generic::List<Tagged> TaggedList;
    constexpr int kCount = 1000;
    Ref<TaggedList> list = TarnicNew<TaggedList>();
    for (int i = 0; i < kCount; ++i) {
        std::string text = "tag-" + std::to_string(i);
        list->Add(Tagged{i, tarnic_string_new(text.c_str())});
    }
    for (int round = 0; round < 3; ++round) {
        // Garbage in between, so that freed memory would be handed out again.
        for (int i = 0; i < 20000; ++i)
            tarnic_string_new("garbage garbage garbage");
        tarnic_gc_collect();
    }
    int intact = 0;
    for (int i = 0; i < kCount; ++i) {
        Tagged t = list->get_Item(i);
        intact += t.id == i && tarnic_string_to_utf8(t.name.Get()) == "tag-" + std::to_string(i);
    }
    EXPECT_EQ(intact, kCount);
}

// ---- static constructors and other threads -------------------------------------------------

namespace {

struct Waiter : public System::Object
{
    TARNIC_CLASS(Waiter, System::Object)
    static void StaticConstructor();
    static int32_t s_ListCount;
};
int32_t Waiter::s_ListCount = 0;
struct WaiterElement
{
    TARNIC_STRUCT(WaiterElement)
    int32_t value;
};

// Set once, waited for on a condition variable (a wait the collector can stop a thread in,
// under the thread sanitizer too).
struct Signal
{
    std::mutex mutex;
    std::condition_variable changed;
    bool set = false;
    void Set()
    {
        std::lock_guard<std::mutex> lock(mutex);
        set = true;
        changed.notify_all();
    }
    bool WaitFor(std::chrono::seconds timeout)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, timeout, [this] { return set; });
    }
};

void Waiter::StaticConstructor()
{
    // Another thread makes a generic instance no one has used yet, and this one waits for it.
    Signal made;
    std::thread other([&made] {
        TarnicThread* attached = tarnic_thread_attach();
        auto list = TarnicNew<System::Collections::Generic::List<WaiterElement>>();
        list->Add(WaiterElement{5});
        s_ListCount = list->get_Count();
        tarnic_thread_detach(attached);
        made.Set();
    });
    made.WaitFor(std::chrono::seconds(30));
    other.join();
}

} // namespace

TARNIC_DEFINE_CLASS(Waiter, "Tests", "Waiter",
                    [](TarnicClassBuilder& b) { b.StaticConstructor(&Waiter::StaticConstructor); })
TARNIC_DEFINE_STRUCT(WaiterElement, "Tests", "WaiterElement",
                     [](TarnicClassBuilder& b) { TARNIC_STRUCT_FIELD(b, WaiterElement, value); })

TEST(TarnicClassInit, StaticConstructorWaitingForAnotherThreadCompletes)
{
    // Run on a thread of its own, so that a deadlock fails the test instead of hanging it.
    Signal done;
    std::thread runner([&done] {
        TarnicThread* attached = tarnic_thread_attach();
        tarnic_runtime_class_init(Waiter::StaticClass());
        tarnic_thread_detach(attached);
        done.Set();
    });
    if (!done.WaitFor(std::chrono::seconds(20))) {
        runner.detach();
        FAIL() << "the static constructor did not complete";
    }
    runner.join();
    EXPECT_EQ(Waiter::s_ListCount, 1);
    EXPECT_NE(Waiter::StaticClass()->m_StaticConstructorFinished, 0u);
}

// ---- out of memory --------------------------------------------------------------------------

TEST(TarnicOutOfMemory, CappedHeapRaisesOnceAndRecovers)
{
    tarnic_runtime_initialize();
    tarnic_gc_collect();
    tarnic_gc_set_max_heap_size(tarnic_gc_heap_size() + (16u << 20));
    int raised = 0;
    bool sharedException = false;
    int64_t kept = 0;
    {
        typedef System::Collections::Generic::List<Ref<Tests::Rock>> Rocks;
        Ref<Rocks> rocks = TarnicNew<Rocks>();
        try {
            for (;;) {
                rocks->Add(TarnicNew<Tests::Rock>());
                ++kept;
            }
        } catch (const TarnicExceptionWrapper& wrapper) {
            ++raised;
            System::Exception* exception = wrapper.GetException();
            sharedException = exception != nullptr && exception == TarnicOutOfMemoryException() &&
                              exception->GetClass() == System::OutOfMemoryException::StaticClass();
        }
        rocks = nullptr;
    }
    tarnic_gc_set_max_heap_size(0);
    tarnic_gc_collect();
    EXPECT_EQ(raised, 1);
    EXPECT_TRUE(sharedException);
    EXPECT_GT(kept, 1000);
    // The heap is usable again.
    EXPECT_NE(TarnicNew<Tests::Rock>(), nullptr);
}
