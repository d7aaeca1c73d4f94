#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

#include "Runtime/objects/managers/GlobalManagerLoading.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/managers/PreloadData.h"
#include "Runtime/objects/managers/tests/EngineTestSupport.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/filesystem/FileSystem.h"

namespace {

// The six managers the settings loader requires: context slot and class id.
const int kSettingsSlots[][2] = {{0, 129}, {1, 13}, {10, 141}, {6, 30}, {11, 47}, {19, 300}};

class GlobalManagerLoadingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern =
            std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/vorla-managers-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        CreatePersistentManager();
        for (int i = 0; i < ManagerContext::kManagerCount; ++i)
            SetManagerInContext(i, nullptr);
    }
    void TearDown() override
    {
        for (int i = 0; i < ManagerContext::kManagerCount; ++i)
            SetManagerInContext(i, nullptr);
        for (Object* object : m_Loaded)
            DestroySingleObject(object);
        DestroyPersistentManager();
        DeletePath(m_Folder.c_str());
    }

    // Writes objects created by class id under the given local ids; a reference list for a
    // PreloadData at local id 1 names the other objects of the file.
    std::string Write(const char* name, const std::map<int64_t, int32_t>& classes)
    {
        SerializedFileWriter writer(true, false);
        std::map<int64_t, Object*> objects;
        for (const auto& entry : classes) {
            Object* object = CreateObjectByClassID(entry.second, 0, kMemLabelBaseObject, kCreateAndRegister);
            EXPECT_NE(object, nullptr) << entry.second;
            object->Reset();
            objects[entry.first] = object;
            writer.MapInstanceID(object->GetInstanceID(), 0, entry.first);
        }
        if (objects.count(1) != 0 && classes.at(1) == PreloadData::kClassID) {
            PreloadData* preload = static_cast<PreloadData*>(objects[1]);
            for (const auto& entry : objects) {
                if (entry.first != 1)
                    preload->m_Assets.push_back(PPtr<Object>(entry.second->GetInstanceID()));
            }
        }
        for (const auto& entry : objects)
            EXPECT_TRUE(writer.AddObject(entry.first, *entry.second));
        const std::string path = m_Folder + "/" + name;
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        for (const auto& entry : objects)
            DestroySingleObject(entry.second);
        return path;
    }
    std::map<int64_t, int32_t> SettingsFile()
    {
        std::map<int64_t, int32_t> classes;
        for (const auto& slot : kSettingsSlots)
            classes[slot[0] + 1] = slot[1];
        return classes;
    }
    // Every loaded object of a file, for the clean-up.
    void Track(const std::string& path, int64_t count)
    {
        for (int64_t id = 1; id <= count; ++id) {
            if (Object* object =
                    Object::IDToPointer(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), id)))
                m_Loaded.push_back(object);
        }
    }

    std::string m_Folder;
    std::vector<Object*> m_Loaded;
};

} // namespace

TEST_F(GlobalManagerLoadingTest, SettingsManagersFillTheirSlots)
{
    const std::string path = Write("globalgamemanagers", SettingsFile());
    EXPECT_EQ(std::string(LoadGlobalSettingsManagers(path.c_str()).c_str()), "");
    Track(path, 23);
    for (const auto& slot : kSettingsSlots) {
        ASSERT_TRUE(HasManagerInContext(slot[0])) << slot[0];
        EXPECT_EQ(GetManagerFromContext(slot[0])->GetClassID(), slot[1]);
    }
}

TEST_F(GlobalManagerLoadingTest, WrongOrMissingSettingsManagerFailsWithItsName)
{
    struct Case
    {
        int64_t localID;
        int32_t replacement; // 0: left out of the file
        const char* expected;
    };
    const Case cases[] = {
        {2, TimeManager::kClassID,
         "Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with "
         "mismatching\r\neditor and platform support versions."},
        {20, 0,
         "Failed to load RuntimeInitializeOnLoadManager (internal index #19).\r\nMost likely data file is corrupted, "
         "or built with mismatching\r\neditor and platform support versions."},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.localID);
        std::map<int64_t, int32_t> classes = SettingsFile();
        if (c.replacement != 0)
            classes[c.localID] = c.replacement;
        else
            classes.erase(c.localID);
        const std::string path = Write(("broken" + std::to_string(n++)).c_str(), classes);
        EXPECT_EQ(std::string(LoadGlobalSettingsManagers(path.c_str()).c_str()), c.expected);
        Track(path, 23);
        EXPECT_TRUE(HasManagerInContext(ManagerContext::kPlayerSettings)); // filled before the failure
        EXPECT_FALSE(HasManagerInContext(static_cast<int>(c.localID - 1)));
    }
}

TEST_F(GlobalManagerLoadingTest, GameManagersFollowTheMaskAndTheRegisteredClasses)
{
    std::map<int64_t, int32_t> classes = SettingsFile();
    classes[8] = TimeManager::kClassID;
    classes[18] = TimeManager::kClassID; // slot 17's class is not registered here
    const std::string path = Write("globalgamemanagers", classes);
    const std::string assets = Write("globalgamemanagers.assets", {{1, PreloadData::kClassID}, {2, 5}});

    Object* previous = CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    m_Loaded.push_back(previous);
    SetManagerInContext(ManagerContext::kTimeManager, previous);
    EXPECT_EQ(std::string(LoadGlobalGameManagers(path.c_str(), assets.c_str(), ~(1 << 7)).c_str()), "");
    EXPECT_EQ(GetTimeManagerPtr(), previous);
    EXPECT_TRUE(HasManagerInContext(ManagerContext::kInputManager));

    EXPECT_EQ(std::string(LoadGlobalGameManagers(path.c_str(), assets.c_str(), -1).c_str()), "");
    ASSERT_NE(GetTimeManagerPtr(), nullptr);
    EXPECT_NE(GetTimeManagerPtr(), previous);
    EXPECT_TRUE(GetTimeManagerPtr()->IsPersistent());
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kVorlaAdsSettings));
    EXPECT_FALSE(HasManagerInContext(ManagerContext::kTagManager)); // absent: no error

    // The assets file's objects are loaded too.
    PersistentManager& persistent = GetPersistentManager();
    EXPECT_NE(Object::IDToPointer(persistent.PathAndLocalIDToInstanceID(assets.c_str(), 2)), nullptr);
    Track(path, 23);
    Track(assets, 2);
}

TEST_F(GlobalManagerLoadingTest, MissingPreloadDataFails)
{
    const std::string path = Write("globalgamemanagers", SettingsFile());
    const std::string wrong = Write("wrong.assets", {{1, TimeManager::kClassID}});
    const std::string missing = m_Folder + "/missing.assets";
    for (const std::string& assets : {wrong, missing}) {
        EXPECT_EQ(std::string(LoadGlobalGameManagers(path.c_str(), assets.c_str(), -1).c_str()),
                  "PreloadData is missing. It should always be there.");
    }
    Track(path, 23);
    Track(wrong, 1);
}
