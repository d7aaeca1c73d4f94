// The bridge's adapters over the managed runtime.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicGC.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace Bridge {

class MarkAttribute : public System::Object
{
    TARNIC_CLASS(MarkAttribute, System::Object)
};
class SpecialMark : public MarkAttribute
{
    TARNIC_CLASS(SpecialMark, MarkAttribute)
};

class IUpdatable
{
    TARNIC_INTERFACE(IUpdatable)
    virtual void Update() = 0;
};

// Shaped like a managed engine object: m_NativeObject first.
class EngineObject : public System::Object
{
    TARNIC_CLASS(EngineObject, System::Object)
    void* m_NativeObject;
    int32_t m_Health;
};

class Behaviour : public EngineObject, public virtual IUpdatable
{
    TARNIC_CLASS(Behaviour, EngineObject)
    void Update() override { ++m_Health; }
    void Hit(int32_t amount) { m_Health -= amount; }
    void Hit() { m_Health -= 1; }
    static int32_t Count() { return 3; }
};

} // namespace Bridge

TARNIC_DEFINE_CLASS(Bridge::MarkAttribute, "Bridge", "MarkAttribute", &TarnicNoMembers)
TARNIC_DEFINE_CLASS(Bridge::SpecialMark, "Bridge", "SpecialMark", &TarnicNoMembers)
TARNIC_DEFINE_INTERFACE(Bridge::IUpdatable, "Bridge", "IUpdatable",
                        [](TarnicClassBuilder& b) { b.Method<&Bridge::IUpdatable::Update>("Update"); })
TARNIC_DEFINE_CLASS(Bridge::EngineObject, "Bridge", "EngineObject", [](TarnicClassBuilder& b) {
    b.Field("m_NativeObject", &Bridge::EngineObject::m_NativeObject, kTarnicFieldPrivate);
    b.Field("m_Health", &Bridge::EngineObject::m_Health);
    b.FieldAttribute("m_Health", &Bridge::SpecialMark::StaticClass);
})
namespace {
const TarnicClassGetter kHitAttributes[] = {&Bridge::MarkAttribute::StaticClass, nullptr};
}
TARNIC_DEFINE_CLASS(Bridge::Behaviour, "Bridge", "Behaviour", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Bridge::Behaviour, Bridge::IUpdatable);
    b.Attribute(&Bridge::SpecialMark::StaticClass);
    b.VirtualMethod<&Bridge::Behaviour::Update>("Update");
    b.Method<static_cast<void (Bridge::Behaviour::*)(int32_t)>(&Bridge::Behaviour::Hit)>("Hit", kHitAttributes);
    b.Method<static_cast<void (Bridge::Behaviour::*)()>(&Bridge::Behaviour::Hit)>("Hit");
    b.Method<&Bridge::Behaviour::Count>("Count");
})

namespace {

std::string ThrownMessage(void (*body)(), TarnicClass* expectedClass)
{
    try {
        body();
    } catch (const TarnicExceptionWrapper& wrapper) {
        System::Exception* exception = wrapper.GetException();
        EXPECT_EQ(exception->GetClass(), expectedClass);
        return tarnic_string_to_utf8(exception->get_Message().Get());
    }
    ADD_FAILURE() << "nothing thrown";
    return std::string();
}

TEST(ManagedRuntime, DestroyedWrapperKeepsIdentityWithZeroNativePointer)
{
    int native = 0;
    ScriptingObjectPtr wrapper = ManagedObjectNew(Bridge::Behaviour::StaticClass());
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(ManagedObjectGetNativePtr(wrapper), nullptr);
    ManagedObjectSetNativePtr(wrapper, &native);
    ScriptingGCHandle handle = ManagedHandleNewPinned(wrapper);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(ManagedObjectGetNativePtr(wrapper), &native);
    EXPECT_EQ(static_cast<Bridge::EngineObject*>(wrapper)->m_NativeObject, &native);
    EXPECT_EQ(ManagedHandleGetTarget(handle), wrapper);

    // What the engine does when the native object is destroyed.
    ManagedObjectSetNativePtr(wrapper, nullptr);
    ManagedHandleFree(handle);
    tarnic_gc_collect();
    EXPECT_EQ(ManagedObjectGetNativePtr(wrapper), nullptr);
    EXPECT_EQ(ManagedObjectGetClass(wrapper), Bridge::Behaviour::StaticClass());
    EXPECT_EQ(ManagedHandleGetTarget(handle), nullptr);
    EXPECT_EQ(ManagedObjectGetNativePtr(nullptr), nullptr);
    EXPECT_EQ(ManagedObjectGetClass(nullptr), nullptr);
}

TEST(ManagedRuntime, ClassQueries)
{
    ScriptingClassPtr behaviour = ManagedClassFromNamespaceAndName("Game.dll", "Bridge", "Behaviour");
    ASSERT_EQ(behaviour, Bridge::Behaviour::StaticClass());
    EXPECT_EQ(ManagedClassFromNamespaceAndName("Bridge", "Missing"), nullptr);
    ScriptingClassPtr engineObject = Bridge::EngineObject::StaticClass();
    ScriptingClassPtr updatable = Bridge::IUpdatable::StaticClass();

    EXPECT_TRUE(ManagedClassDerivesFrom(behaviour, engineObject));
    EXPECT_TRUE(ManagedClassDerivesFrom(behaviour, updatable));
    EXPECT_TRUE(ManagedClassDerivesFrom(behaviour, behaviour));
    EXPECT_FALSE(ManagedClassDerivesFrom(engineObject, behaviour));
    EXPECT_TRUE(ManagedClassIsSubclassOf(behaviour, engineObject));
    EXPECT_FALSE(ManagedClassIsSubclassOf(behaviour, updatable));
    EXPECT_TRUE(ManagedClassIsInterfaceOrGenericParameter(updatable));
    EXPECT_TRUE(ManagedClassIsAbstract(updatable));
    EXPECT_FALSE(ManagedClassIsAbstract(behaviour));
    EXPECT_FALSE(ManagedClassIsGenericInstance(behaviour));

    EXPECT_STREQ(ManagedClassGetName(behaviour), "Behaviour");
    EXPECT_STREQ(ManagedClassGetNamespace(behaviour), "Bridge");
    EXPECT_EQ(ManagedClassGetParent(behaviour), engineObject);
    EXPECT_STREQ(ManagedClassGetAssemblyName(behaviour), "Game.dll");
    EXPECT_EQ(ManagedClassGetImage(TarnicString::StaticClass()), ManagedCorlibImage());

    // Attributes match their class or a derived one.
    EXPECT_TRUE(ManagedClassHasAttribute(behaviour, Bridge::MarkAttribute::StaticClass()));
    EXPECT_TRUE(ManagedClassHasAttribute(behaviour, Bridge::SpecialMark::StaticClass()));
    EXPECT_FALSE(ManagedClassHasAttribute(engineObject, Bridge::MarkAttribute::StaticClass()));

    std::vector<ScriptingFieldPtr> fields;
    ManagedClassGetFields(engineObject, fields);
    ASSERT_EQ(fields.size(), 2u);
    EXPECT_STREQ(ManagedFieldGetName(fields[0]), "m_NativeObject");
    EXPECT_EQ(ManagedFieldGetOffset(fields[0]), 24);
    EXPECT_EQ(ManagedFieldGetOffset(fields[1]), 32);
    EXPECT_EQ(ManagedFieldGetDeclaringClass(fields[1]), engineObject);
    EXPECT_EQ(ManagedTypeRecordGetKind(ManagedFieldGetTypeRecord(fields[1])), 8);
    EXPECT_TRUE(ManagedFieldHasAttribute(engineObject, fields[1], Bridge::MarkAttribute::StaticClass()));
    EXPECT_FALSE(ManagedFieldHasAttribute(engineObject, fields[0], Bridge::MarkAttribute::StaticClass()));
    ManagedClassGetFields(behaviour, fields);
    EXPECT_TRUE(fields.empty()); // only the fields the class itself declares

    struct KindCase
    {
        ScriptingClassPtr klass;
        int kind;
    } const kinds[] = {
        {TarnicClassOf<bool>::Get(), 2},
        {TarnicClassOf<char16_t>::Get(), 3},
        {TarnicClassOf<int32_t>::Get(), 8},
        {TarnicClassOf<double>::Get(), 13},
        {TarnicString::StaticClass(), 14},
        {behaviour, 18},
        {ManagedClassGetArrayClass(behaviour), 29},
        {TarnicObject::StaticClass(), 28},
    };
    for (const KindCase& c : kinds)
        EXPECT_EQ(ManagedTypeRecordGetKind(ManagedClassGetTypeRecord(c.klass)), c.kind) << ManagedClassGetName(c.klass);
    EXPECT_EQ(ManagedTypeRecordGetClassOrElementClass(ManagedClassGetTypeRecord(ManagedClassGetArrayClass(behaviour))),
              behaviour);
    EXPECT_EQ(ManagedClassFromTypeRecord(ManagedClassGetTypeRecord(behaviour)), behaviour);
    EXPECT_EQ(ManagedTypeRecordGetKind(nullptr), 0);
}

TEST(ManagedRuntime, FindMethodsWithSearchFlags)
{
    ScriptingClassPtr behaviour = Bridge::Behaviour::StaticClass();
    struct Case
    {
        const char* name;
        int count;
        int flags;
        bool found;
        int expectedCount;
    } const cases[] = {
        {"Hit", -1, 0, true, 1},
        {"Hit", 0, 0, true, 0},
        {"Hit", 1, 0, true, 1},
        {"Hit", 2, 0, false, 0},
        {"Hit", -1, kManagedSearchParameterlessOnly, true, 0},
        {"Hit", -1, kManagedSearchStaticOnly, false, 0},
        {"Count", -1, kManagedSearchInstanceOnly, false, 0},
        {"Count", 0, kManagedSearchStaticOnly, true, 0},
        {"get_Message", -1, 0, false, 0},
    };
    for (const Case& c : cases) {
        ScriptingMethodPtr method = ManagedClassFindMethodByNameAndCount(behaviour, c.name, c.count, c.flags);
        EXPECT_EQ(method != nullptr, c.found) << c.name << " " << c.count << " " << c.flags;
        if (method != nullptr) {
            EXPECT_EQ(method->m_ParameterCount, c.expectedCount) << c.name;
        }
    }
    // Bases are searched unless the search stays in this class.
    ScriptingClassPtr dogLike = Bridge::Behaviour::StaticClass();
    EXPECT_EQ(ManagedClassFindMethodByName(dogLike, "Update"), dogLike->m_Methods[0]);
    EXPECT_NE(ManagedClassFindMethodByName(System::ArgumentNullException::StaticClass(), "get_Message", 0), nullptr);
    EXPECT_EQ(ManagedClassFindMethodByNameAndCount(System::ArgumentNullException::StaticClass(), "get_Message", 0,
                                                   kManagedSearchThisClassOnly),
              nullptr);
    EXPECT_TRUE(ManagedMethodHasAttribute(ManagedClassFindMethodByName(behaviour, "Hit", 1),
                                          Bridge::MarkAttribute::StaticClass()));
    EXPECT_FALSE(ManagedMethodHasAttribute(ManagedClassFindMethodByName(behaviour, "Hit", 0),
                                           Bridge::MarkAttribute::StaticClass()));
}

TEST(ManagedRuntime, ArraysAndStrings)
{
    ScriptingArrayPtr numbers = ManagedArrayNew(TarnicClassOf<int32_t>::Get(), 4);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(ManagedArrayLength(numbers), 4);
    EXPECT_EQ(ManagedArrayLength(nullptr), 0);
    *static_cast<int32_t*>(ManagedArrayElementAddress(numbers, 3, sizeof(int32_t))) = 9;
    EXPECT_EQ((*static_cast<Array<int32_t>*>(numbers))[3], 9);
    EXPECT_EQ(ManagedArrayNew(TarnicClassOf<int32_t>::Get(), -1), nullptr); // logged, not thrown

    ScriptingArrayPtr objects = ManagedArrayNew(TarnicObject::StaticClass(), 2);
    ScriptingStringPtr text = ManagedStringFromUtf8("h\xC3\xA9llo");
    ManagedArraySetReference(objects, 1, text);
    EXPECT_EQ(*static_cast<ScriptingObjectPtr*>(ManagedArrayElementAddress(objects, 1, sizeof(void*))), text);
    static ScriptingArrayPtr s_Objects;
    s_Objects = objects;
    EXPECT_EQ(ThrownMessage([] { ManagedArraySetReference(s_Objects, 2, nullptr); },
                            System::IndexOutOfRangeException::StaticClass()),
              "Index was outside the bounds of the array.");

    EXPECT_EQ(text->GetLength(), 5);
    EXPECT_STREQ(ManagedStringToUtf8(text).c_str(), "h\xC3\xA9llo");
    EXPECT_STREQ(ManagedStringToUtf8(nullptr).c_str(), "");
    EXPECT_STREQ(ManagedStringRefToUtf8(&text).c_str(), "h\xC3\xA9llo");
    EXPECT_EQ(ManagedStringFromUtf8Bytes("abc", 2)->GetLength(), 2);
    EXPECT_EQ(ManagedStringFromUtf8Bytes(nullptr, 4), nullptr); // null text gives null, whatever the length
    // Abstract classes give null instead of an object.
    EXPECT_EQ(ManagedObjectNew(Bridge::IUpdatable::StaticClass()), nullptr);
}

TEST(ManagedRuntime, NativeThrowHelpers)
{
    EXPECT_EQ(
        ThrownMessage([] { ThrowManagedNullReferenceNoMessage(); }, System::NullReferenceException::StaticClass()), "");
    EXPECT_EQ(ThrownMessage([] { ThrowManagedNullReferenceException("GetRef"); },
                            System::NullReferenceException::StaticClass()),
              "GetRef");
    EXPECT_EQ(ThrownMessage([] { ThrowManagedArgumentException("bad index %d", 7); },
                            System::ArgumentException::StaticClass()),
              "bad index 7");
    EXPECT_EQ(ThrownMessage([] { ThrowManagedInvalidOperationException("%s", "state"); },
                            System::InvalidOperationException::StaticClass()),
              "state");
    EXPECT_EQ(
        ThrownMessage([] { ThrowManagedInvalidCastException("cast"); }, System::InvalidCastException::StaticClass()),
        "cast");
    EXPECT_EQ(ThrownMessage([] { ThrowManagedArgumentNullException("material"); },
                            System::ArgumentNullException::StaticClass()),
              "Value cannot be null.\nParameter name: material");
    EXPECT_EQ(
        ThrownMessage([] { ManagedReferenceOrThrowNull(nullptr); }, System::NullReferenceException::StaticClass()),
        "(null)");
    int value = 0;
    EXPECT_EQ(ManagedReferenceOrThrowNull(&value), &value);
    // Messages are cut at 5119 bytes.
    std::string message =
        ThrownMessage([] { ThrowManagedArgumentException("%6000d", 1); }, System::ArgumentException::StaticClass());
    EXPECT_EQ(message.size(), 5119u);
}

void RegisterTestCalls()
{
    RegisterInternalCall("Bridge.Behaviour::INTERNAL_Count", reinterpret_cast<const void*>(&Bridge::Behaviour::Count));
}

TEST(ManagedRuntime, DomainStartRegistersCallsAndChecksMetadata)
{
    EXPECT_FALSE(ManagedRuntimeInitDomain("/nonexistent-data-folder", &RegisterTestCalls));
    EXPECT_EQ(tarnic_codegen_resolve_icall("Bridge.Behaviour::INTERNAL_Count()"),
              reinterpret_cast<const void*>(&Bridge::Behaviour::Count));
    ScriptingThreadAttachment attachment = ManagedRuntimeAttachThread(nullptr);
    EXPECT_NE(attachment, nullptr);
    ManagedRuntimeDetachThread(attachment);
    EXPECT_TRUE(tarnic_thread_is_attached()); // the main thread stays attached
}

} // namespace
