#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/testing/LogCapture.h"

namespace {

// The stored form of the manager, filled by hand.
struct StoredTags
{
    dynamic_array<EngineString> tags{kMemLabelTempAlloc};
    dynamic_array<EngineString> layers{kMemLabelTempAlloc};
    dynamic_array<SortingLayerEntry> sortingLayers{kMemLabelTempAlloc};

    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags", 0x800);
        transfer.Transfer(layers, "layers", 0x800);
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

// The first stored form: one field per layer.
struct StoredTagsVersion1
{
    dynamic_array<EngineString> tags{kMemLabelTempAlloc};
    EngineString layers[kLayerCount];
    dynamic_array<SortingLayerEntry> sortingLayers{kMemLabelTempAlloc};

    static const char* GetTypeString() { return "TagManager"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags", 0x800);
        for (int i = 0; i < kLayerCount; ++i) {
            char name[32];
            std::snprintf(name, sizeof(name), i < 8 ? "Builtin Layer %d" : "User Layer %d", i);
            transfer.Transfer(layers[i], name);
        }
        transfer.Transfer(sortingLayers, "m_SortingLayers");
    }
};

SortingLayerEntry Layer(const char* name, uint32_t id)
{
    SortingLayerEntry entry;
    entry.name = name;
    entry.uniqueID = id;
    return entry;
}

TagManager* NewTagManager()
{
    TagManager* manager = static_cast<TagManager*>(
        CreateObjectByClassID(TagManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    manager->Reset();
    return manager;
}

class TagManagerTest : public StoredObjectTest
{
};

} // namespace

TEST_F(TagManagerTest, StoredTablesAreReadByEveryReader)
{
    struct Case
    {
        const char* name;
        std::function<void(StoredTags&)> store;
        std::function<void(TagManager&, const LogCapture&)> check;
    };
    const Case cases[] = {
        {"empty user tags use no number",
         [](StoredTags& s) {
             s.tags.push_back("A");
             s.tags.push_back("");
             s.tags.push_back("B");
         },
         [](TagManager& m, const LogCapture&) {
             EXPECT_EQ(m.StringToTag("A"), 20000);
             EXPECT_EQ(m.StringToTag("B"), 20001);
             EXPECT_STREQ(m.TagToString(20001).c_str(), "B");
             EXPECT_STREQ(m.TagToString(20002).c_str(), "");
         }},
        {"layers 0-7 keep their built-in names",
         [](StoredTags& s) {
             for (int i = 0; i < kLayerCount; ++i)
                 s.layers.push_back(EngineString(("Stored" + std::to_string(i)).c_str()));
         },
         [](TagManager& m, const LogCapture&) {
             EXPECT_STREQ(m.GetLayerName(0).c_str(), "Default");
             EXPECT_STREQ(m.GetLayerName(5).c_str(), "UI");
             EXPECT_STREQ(m.GetLayerName(3).c_str(), "");
             EXPECT_STREQ(m.GetLayerName(7).c_str(), "");
             EXPECT_STREQ(m.GetLayerName(8).c_str(), "Stored8");
             EXPECT_STREQ(m.GetLayerName(31).c_str(), "Stored31");
             EXPECT_EQ(m.LayerNameToNumber("Stored3"), -1);
             EXPECT_EQ(m.LayerNameToNumber("Stored9"), 9);
         }},
        {"Default is inserted in front when missing",
         [](StoredTags& s) {
             s.sortingLayers.push_back(Layer("Ground", 4));
             s.sortingLayers.push_back(Layer("Sky", 5));
         },
         [](TagManager& m, const LogCapture&) {
             ASSERT_EQ(m.GetSortingLayers().size(), 3u);
             EXPECT_STREQ(m.GetSortingLayers()[0].name.c_str(), "Default");
             EXPECT_EQ(m.GetSortingLayerValueFromUniqueID(4), 1);
             EXPECT_EQ(m.GetSortingLayerValueFromUniqueID(5), 2);
         }},
        {"sorting values count from Default",
         [](StoredTags& s) {
             s.sortingLayers.push_back(Layer("Back", 7));
             s.sortingLayers.push_back(Layer("Default", 0));
             s.sortingLayers.push_back(Layer("Front", 9));
         },
         [](TagManager& m, const LogCapture&) {
             EXPECT_EQ(m.GetSortingLayerValueFromUniqueID(7), -1);
             EXPECT_EQ(m.GetSortingLayerValueFromUniqueID(0), 0);
             EXPECT_EQ(m.GetSortingLayerValueFromUniqueID(9), 1);
             EXPECT_EQ(m.GetSortingLayerValueFromUniqueID(12345), 0);
             EXPECT_TRUE(m.IsSortingLayerIDValid(9));
             EXPECT_TRUE(m.IsSortingLayerIDValid(0));
             EXPECT_FALSE(m.IsSortingLayerIDValid(12345));
         }},
        {"a user tag named like a built-in one", [](StoredTags& s) { s.tags.push_back("Player"); },
         [](TagManager& m, const LogCapture& log) {
             EXPECT_EQ(m.StringToTag("Player"), 6);
             EXPECT_STREQ(m.TagToString(20000).c_str(), "Player");
             EXPECT_TRUE(log.Contains("Default GameObject Tag: Player already registered"));
         }},
        {"built-in tags, and number 4 unnamed", [](StoredTags&) {},
         [](TagManager& m, const LogCapture&) {
             EXPECT_STREQ(m.TagToString(4).c_str(), "");
             EXPECT_STREQ(m.TagToString(5).c_str(), "MainCamera");
             EXPECT_EQ(m.StringToTag("GameController"), 7);
             EXPECT_EQ(m.StringToTag("Enemy"), -1);
             ASSERT_EQ(m.GetSortingLayers().size(), 1u);
         }},
    };
    for (const Case& c : cases) {
        for (bool checked : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (checked ? " (checked read)" : " (stream read)"));
            StoredTags stored;
            c.store(stored);
            const dynamic_array<uint8_t> data = WriteLayout(stored);
            TagManager* manager = NewTagManager();
            LogCapture log;
            if (checked) {
                TypeTree tree;
                GenerateLayoutTree(stored, tree);
                ReadChecked(*manager, tree, data);
            } else {
                ReadStream(*manager, data);
            }
            c.check(*manager, log);
            DestroySingleObject(manager);
        }
    }
}

TEST_F(TagManagerTest, WrittenManagerReadsBackUnchanged)
{
    for (bool typeTrees : {false, true}) {
        SCOPED_TRACE(typeTrees);
        TagManager* manager = NewTagManager();
        StoredTags sorting;
        sorting.sortingLayers.push_back(Layer("Back", 3));
        sorting.sortingLayers.push_back(Layer("Default", 0));
        ReadStream(*manager, WriteLayout(sorting)); // the sorting layers come only from a read
        manager->RegisterTag(20000, "Enemy");
        manager->RegisterTag(20001, "Bullet");
        manager->RegisterLayerName(9, "Bullets");

        Object* loaded = WriteAndReload(manager, typeTrees);
        ASSERT_NE(loaded, nullptr);
        ASSERT_EQ(loaded->GetClassID(), TagManager::kClassID);
        TagManager& m = *static_cast<TagManager*>(loaded);
        EXPECT_EQ(m.StringToTag("Enemy"), 20000);
        EXPECT_EQ(m.StringToTag("Bullet"), 20001);
        EXPECT_EQ(m.StringToTag("Player"), 6);
        EXPECT_STREQ(m.GetLayerName(9).c_str(), "Bullets");
        EXPECT_STREQ(m.GetLayerName(4).c_str(), "Water");
        ASSERT_EQ(m.GetSortingLayers().size(), 2u);
        EXPECT_EQ(m.GetSortingLayerValueFromUniqueID(3), -1);
        EXPECT_TRUE(m.IgnoreReferencesWhenCollecting());
    }
}

TEST_F(TagManagerTest, AddedSortingLayersDrawAboveTheEarlierOnesAndAreStored)
{
    TagManager* manager = NewTagManager();
    EXPECT_TRUE(manager->AddSortingLayer("Field", 998917041));
    EXPECT_TRUE(manager->AddSortingLayer("Screen", 1519240801));
    {
        LogCapture log;
        EXPECT_FALSE(manager->AddSortingLayer("Again", 998917041)) << "an id once";
        EXPECT_FALSE(manager->AddSortingLayer("Zero", 0)) << "0 is Default's";
        EXPECT_EQ(2, log.Count("is 0 or already used"));
    }
    Object* loaded = WriteAndReload(manager, true);
    ASSERT_NE(loaded, nullptr);
    TagManager& m = *static_cast<TagManager*>(loaded);
    ASSERT_EQ(3u, m.GetSortingLayers().size());
    EXPECT_STREQ("Field", m.GetSortingLayers()[1].name.c_str());
    EXPECT_EQ(1, m.GetSortingLayerValueFromUniqueID(998917041));
    EXPECT_EQ(2, m.GetSortingLayerValueFromUniqueID(1519240801));
}

TEST_F(TagManagerTest, FirstStoredFormRegistersOnlyUserLayers)
{
    StoredTagsVersion1 stored;
    stored.tags.push_back("Enemy");
    stored.layers[2] = "Old raycast";
    stored.layers[6] = "Old reserved";
    stored.layers[8] = "Bullets";
    stored.layers[31] = "Last";
    TypeTree tree;
    GenerateLayoutTree(stored, tree);
    const dynamic_array<uint8_t> data = WriteLayout(stored);

    TagManager* manager = NewTagManager();
    ReadChecked(*manager, tree, data);
    EXPECT_EQ(manager->StringToTag("Enemy"), 20000);
    EXPECT_STREQ(manager->GetLayerName(2).c_str(), "Ignore Raycast");
    EXPECT_STREQ(manager->GetLayerName(6).c_str(), "");
    EXPECT_EQ(manager->LayerNameToNumber("Old reserved"), -1);
    EXPECT_STREQ(manager->GetLayerName(8).c_str(), "Bullets");
    EXPECT_STREQ(manager->GetLayerName(31).c_str(), "Last");
    DestroySingleObject(manager);
}

TEST_F(TagManagerTest, LayerOutOfBoundsIsReportedAndEmpty)
{
    TagManager* manager = NewTagManager();
    SetManagerInContext(ManagerContext::kTagManager, manager);
    EXPECT_EQ(GetTagManagerPtr(), manager);
    LogCapture log;
    EXPECT_STREQ(GetTagManager().GetLayerName(32).c_str(), "");
    EXPECT_TRUE(log.Contains("Layer index out of bounds"));
    EXPECT_STREQ(manager->GetLayerName(31).c_str(), "");
    EXPECT_EQ(log.messages.size(), 1u);
    SetManagerInContext(ManagerContext::kTagManager, nullptr);
    DestroySingleObject(manager);
}

TEST_F(TagManagerTest, StoredTagsPastTheUserRangeAreDroppedWithAWarning)
{
    // 40,000 stored tags: 10,001 fit the user range (20000-30000), which is what a write
    // keeps; none may reach the numbers of other tags.
    StoredTags stored;
    for (int i = 0; i < 40000; ++i)
        stored.tags.push_back(EngineString(("T" + std::to_string(i)).c_str()));
    TagManager* manager = NewTagManager();
    {
        LogCapture log;
        ReadStream(*manager, WriteLayout(stored));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_EQ(log.messages[0],
                  "Too many tags: 29999 stored tags are dropped; at most 10001 user tags can be defined");
    }
    EXPECT_EQ(manager->StringToTag("T0"), 20000);
    EXPECT_EQ(manager->StringToTag("T10000"), 30000);
    EXPECT_EQ(manager->StringToTag("T10001"), -1);
    EXPECT_EQ(manager->StringToTag("T45537"), -1);
    EXPECT_STREQ(manager->TagToString(30001).c_str(), "");

    Object* loaded = WriteAndReload(manager, true);
    ASSERT_NE(loaded, nullptr);
    TagManager& m = *static_cast<TagManager*>(loaded);
    const char* const builtins[] = {"Untagged", "Respawn",    "Finish", "EditorOnly",
                                    "",         "MainCamera", "Player", "GameController"};
    for (int32_t number = 0; number < 8; ++number)
        EXPECT_STREQ(m.TagToString(number).c_str(), builtins[number]) << number;
    EXPECT_EQ(m.StringToTag("T10000"), 30000);
    EXPECT_EQ(m.StringToTag("T10001"), -1);
}

TEST_F(TagManagerTest, CheckedNamesRaiseManagedExceptions)
{
    TagManager* manager = NewTagManager();
    Object* previous = GetManagerFromContext(ManagerContext::kTagManager);
    SetManagerInContext(ManagerContext::kTagManager, manager);
    manager->RegisterTag(20000, "Enemy");
    auto raised = [](ScriptingStringPtr name) -> std::string {
        try {
            StringToTagChecked(&name);
        } catch (const TarnicExceptionWrapper& wrapper) {
            System::Exception* exception = wrapper.GetException();
            return std::string(exception->GetClass() == System::NullReferenceException::StaticClass() ? "null: "
                                                                                                      : "other: ") +
                   tarnic_string_to_utf8(exception->get_Message().Get());
        }
        return "nothing raised";
    };
    ScriptingStringPtr enemy = ManagedStringFromUtf8("Enemy");
    ScriptingStringPtr player = ManagedStringFromUtf8("Player");
    EXPECT_EQ(StringToTagChecked(&enemy), 20000);
    EXPECT_EQ(StringToTagChecked(&player), 6);
    EXPECT_EQ(raised(nullptr), "null: Tag: tag name is null.");
    EXPECT_EQ(raised(ManagedStringFromUtf8("Boss")), "other: Tag: Boss is not defined.");
    SetManagerInContext(ManagerContext::kTagManager, previous);
    DestroySingleObject(manager);
}
