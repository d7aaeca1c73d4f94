#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/tests/TestClasses.h"

namespace {

const int kEngineClassCount = 69;

std::vector<int32_t> DerivedClasses(int32_t classID, bool onlyConcrete)
{
    dynamic_array<int32_t> out(kMemLabelTempAlloc);
    FindAllDerivedClasses(classID, out, onlyConcrete);
    return std::vector<int32_t>(out.begin(), out.end());
}

TEST(TypeRegistry, IsDerivedFrom)
{
    struct Case
    {
        int32_t a, b;
        bool derived;
    };
    const Case cases[] = {
        {4, 4, true},    {224, 4, true},  {89, 27, true},    {4, 224, false}, {95, 8, true},   {95, 320, true},
        {104, 9, true},  {104, 6, false}, {23, 2, true},     {1, 2, false},   {0, 0, true},    {130, 18, true},
        {143, 0, false}, {0, 143, false}, {326, 326, false}, {-1, 0, false},  {327, 0, false}, {0, 1000, false},
        {11, 10, true},  {12, 14, true},  {14, 12, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.derived, IsDerivedFrom(c.a, c.b)) << c.a << " from " << c.b;
}

TEST(TypeRegistry, EveryRegisteredClassDerivesFromObject)
{
    const std::vector<int32_t> all = DerivedClasses(0, false);
    EXPECT_EQ(static_cast<size_t>(kEngineClassCount + kTestClassCount), all.size());
    const ClassTypeInfo* object = FindTypeInfoByClassID(0);
    ASSERT_NE(nullptr, object);
    EXPECT_EQ(0, object->derivedFirst);
    EXPECT_EQ(static_cast<int32_t>(all.size()), object->derivedCount);
    EXPECT_TRUE(object->isAbstract);
    EXPECT_EQ(nullptr, object->factory);
    for (int32_t id : all)
        EXPECT_TRUE(IsDerivedFrom(id, 0)) << id;
}

TEST(TypeRegistry, LatestAddedChildIsNumberedFirst)
{
    // Walking ids upwards adds EditorExtension (for GameObject) before GameManager (for
    // LevelGameManager), and GlobalGameManager after LevelGameManager: the later ones
    // come first in the numbering.
    EXPECT_EQ(1, FindTypeInfoByClassID(9)->derivedFirst);
    EXPECT_EQ(2, FindTypeInfoByClassID(6)->derivedFirst);
    EXPECT_EQ(1, FindTypeInfoByClassID(224)->derivedCount);
}

TEST(TypeRegistry, FindAllDerivedComponentClasses)
{
    const std::vector<int32_t> concrete = {2,   4,   20,  23,  33,  92,  95,  108, 114, 123,
                                           124, 148, 198, 199, 212, 222, 223, 224, 225};
    EXPECT_EQ(concrete, DerivedClasses(2, true));
    const std::vector<int32_t> all = {2,   4,   8,   20,  23,  25,  33,  53,  56,  92,  95,  108,
                                      114, 123, 124, 148, 198, 199, 212, 222, 223, 224, 225, 320};
    EXPECT_EQ(all, DerivedClasses(2, false));
    EXPECT_TRUE(DerivedClasses(143, false).empty());
}

TEST(TypeRegistry, NamesAndIds)
{
    EXPECT_EQ(1, StringToClassID("GameObject"));
    EXPECT_EQ(224, StringToClassID(EngineString("RectTransform")));
    EXPECT_EQ(-1, StringToClassID(EngineString("Transform\0x", 11)));
    for (const char* name : {"AudioManager", "AudioSource", "", "gameobject", "GameObject "})
        EXPECT_EQ(-1, StringToClassID(name)) << name;
    EXPECT_EQ(-1, StringToClassID(static_cast<const char*>(nullptr)));

    EXPECT_STREQ("Cubemap", ClassIDToString(89));
    EXPECT_STREQ("Object", ClassIDToString(0));
    EXPECT_STREQ("", ClassIDToString(143));
    EXPECT_STREQ("", ClassIDToString(-5));

    EXPECT_EQ(4, GetBaseClassID(224));
    EXPECT_EQ(18, GetBaseClassID(1));
    EXPECT_EQ(0, GetBaseClassID(0));
    EXPECT_EQ(0, GetBaseClassID(143));
    EXPECT_EQ(nullptr, FindTypeInfoByClassID(143));
}

TEST(TypeRegistry, RecordsHoldTheClassDescription)
{
    const ClassTypeInfo* record = FindTypeInfoByClassID(TestDerivedObject::kClassID);
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(&TestDerivedObject::s_TypeInfo, record);
    EXPECT_EQ(FindTypeInfoByClassID(TestAbstractObject::kClassID), record->base);
    EXPECT_STREQ("TestDerivedObject", record->className);
    EXPECT_EQ(sizeof(TestDerivedObject), record->size);
    EXPECT_FALSE(record->isAbstract);
    EXPECT_TRUE(FindTypeInfoByClassID(TestAbstractObject::kClassID)->isAbstract);
    EXPECT_TRUE(FindTypeInfoByClassID(320)->isAbstract);
    // The Animator below the abstract director player is creatable.
    EXPECT_NE(nullptr, FindTypeInfoByClassID(95)->factory);
    EXPECT_EQ(FindTypeInfoByClassID(320), FindTypeInfoByClassID(95)->base);
}

TEST(TypeRegistry, BaseWithoutTableEntryIsRegisteredThroughItsChild)
{
    EXPECT_EQ(nullptr, FindRegisterTypeFunction(TestHiddenBaseObject::kClassID));
    ASSERT_NE(nullptr, FindTypeInfoByClassID(TestHiddenBaseObject::kClassID));
    EXPECT_STREQ("TestHiddenBaseObject", ClassIDToString(14));
}

TEST(TypeRegistry, RegisteringTwiceChangesNothing)
{
    const ClassTypeInfo before = TestObject::s_TypeInfo;
    TestObject::RegisterTypeOnce();
    RegisterTypeInfo(TestObject::kClassID, &TestDerivedObject::s_TypeInfo, nullptr, "Renamed", 1, nullptr, true);
    EXPECT_EQ(&TestObject::s_TypeInfo, FindTypeInfoByClassID(TestObject::kClassID));
    EXPECT_EQ(before.base, TestObject::s_TypeInfo.base);
    EXPECT_EQ(before.derivedFirst, TestObject::s_TypeInfo.derivedFirst);
    EXPECT_EQ(-1, StringToClassID("Renamed"));
    EXPECT_STREQ("TestDerivedObject", TestDerivedObject::s_TypeInfo.className);
}

TEST(TypeRegistry, DuplicateClassIdIsReportedAndOverwritten)
{
    LogCapture log;
    RegisterClassID(TestObject::kClassID, &TestDerivedObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("ClassID: 7 is already registered. ClassID's have to be unique", log.messages[0]);
    EXPECT_EQ(&TestDerivedObject::RegisterTypeOnce, FindRegisterTypeFunction(TestObject::kClassID));
    RegisterClassID(TestObject::kClassID, &TestObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    EXPECT_EQ(2u, log.messages.size());
}

TEST(TypeRegistry, ClassIdsOutsideTheRangeAreRefused)
{
    LogCapture log;
    RegisterClassID(-1, &TestObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    RegisterClassID(kClassIDBound, &TestObject::RegisterTypeOnce, nullptr, nullptr, nullptr);
    EXPECT_EQ(2u, log.messages.size());
    EXPECT_EQ(nullptr, FindRegisterTypeFunction(kClassIDBound));
    EXPECT_EQ(nullptr, FindRegisterTypeFunction(-1));
}

TEST(TypeRegistry, ObjectClassTestUsesTheCachedId)
{
    Object* object = CreateObjectByClassID(TestChildObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    EXPECT_TRUE(IsDerivedFrom(object, TestHiddenBaseObject::kClassID));
    EXPECT_TRUE(IsDerivedFrom(object, 18));
    EXPECT_FALSE(IsDerivedFrom(object, 2));
    EXPECT_FALSE(IsDerivedFrom(static_cast<const Object*>(nullptr), 0));
    DeleteObject(object);
}

} // namespace
