// Stored scenes with damaged references, links and values, loaded through the persistent
// manager and integrated as the player does: each is repaired with its logged text, none
// crashes, and what is left is safe to use (and to run the player loop on).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <unistd.h>
#include <vector>

#include "Runtime/foundation/hash/CRC32.h"
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileFormat.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Runtime/serialization/loading/tests/PersistentTestSupport.h"

namespace {

// The stored links of a transform, set directly to build damaged trees (and deep ones
// without building a hierarchy on the way).
struct TransformLinks : Transform
{
    static dynamic_array<Transform*> Transform::*Children() { return &TransformLinks::m_Children; }
    static Transform* Transform::*Father() { return &TransformLinks::m_Father; }
};

void Link(Transform& father, Transform& child)
{
    (father.*TransformLinks::Children()).push_back(&child);
    child.*TransformLinks::Father() = &father;
}

// Live objects laid out as a scene, written to a file with local ids in creation order.
class SceneBuilder
{
public:
    ~SceneBuilder()
    {
        for (Object* object : m_Objects) {
            if (std::find(m_Probes.begin(), m_Probes.end(), object) == m_Probes.end())
                DestroySingleObject(object);
        }
        for (AwakeProbe* probe : m_Probes)
            delete probe;
    }

    template <class T> T* Add()
    {
        Object* object = CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        object->Reset();
        m_Objects.push_back(object);
        return static_cast<T*>(object);
    }
    // A game object with its transform.
    GameObject* AddGameObject(const char* name, Transform** transform = nullptr)
    {
        GameObject* gameObject = Add<GameObject>();
        gameObject->SetName(name);
        gameObject->SetSelfActiveFlag(true);
        Transform* own = Add<Transform>();
        gameObject->AttachComponentNoNotify(*own);
        if (transform != nullptr)
            *transform = own;
        return gameObject;
    }
    // An object that is referred to but not written (or written under another local id).
    void Refer(Object& object, int64_t localID) { m_Mapped.push_back({object.GetInstanceID(), localID}); }
    void AddUnwritten(Object* object) { m_Unwritten.push_back(object); }
    // An object stored under the given class id; returns its local id.
    int64_t AddStoredOfClass(int32_t classID)
    {
        m_Probes.push_back(new AwakeProbe(kMemLabelBaseObject, classID));
        m_Objects.push_back(m_Probes.back());
        return static_cast<int64_t>(m_Objects.size());
    }

    std::string Write(const TemporaryFolder& folder, const char* name)
    {
        SerializedFileWriter writer(false, false);
        for (size_t i = 0; i < m_Objects.size(); ++i)
            writer.MapInstanceID(m_Objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
        for (const auto& mapped : m_Mapped)
            writer.MapInstanceID(mapped.first, 0, mapped.second);
        for (size_t i = 0; i < m_Objects.size(); ++i) {
            if (std::find(m_Unwritten.begin(), m_Unwritten.end(), m_Objects[i]) == m_Unwritten.end()) {
                EXPECT_TRUE(writer.AddObject(static_cast<int64_t>(i + 1), *m_Objects[i]));
            }
        }
        const std::string path = folder.Path(name);
        EXPECT_TRUE(writer.WriteToFile(path.c_str()));
        return path;
    }
    size_t Count() const { return m_Objects.size(); }

private:
    std::vector<Object*> m_Objects;
    std::vector<Object*> m_Unwritten;
    std::vector<AwakeProbe*> m_Probes;
    std::vector<std::pair<int32_t, int64_t>> m_Mapped;
};

// The loaded object of a local id, null when it is not alive.
template <class T = Object> T* Loaded(const std::string& path, int64_t localID)
{
    Object* object = Object::IDToPointer(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), localID));
    return static_cast<T*>(object);
}

// Loads the file as a scene (preallocated ids, objects not persistent) and integrates it;
// the instance ids of local ids 1..count.
std::vector<int32_t> LoadScene(const std::string& path, size_t count)
{
    std::vector<int64_t> locals(count);
    std::vector<int32_t> ids(count, 0);
    for (size_t i = 0; i < count; ++i)
        locals[i] = static_cast<int64_t>(i + 1);
    PersistentManager& manager = GetPersistentManager();
    EXPECT_EQ(0,
              manager.LoadWholeFile(path.c_str(), locals.data(), ids.data(), static_cast<int>(count), true, nullptr));
    manager.IntegrateAllLoadedObjects();
    return ids;
}

// Frees the objects (game objects leave the active lists first).
void DestroyObjects(const std::vector<Object*>& objects)
{
    for (Object* object : objects) {
        if (object->GetClassID() == GameObject::kClassID) {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            gameObject.isDestroying = true;
            gameObject.UnlinkFromActiveList();
        }
    }
    for (Object* object : objects)
        DestroySingleObject(object);
}

void DestroyLoaded(const std::vector<int32_t>& ids)
{
    std::vector<Object*> objects;
    for (int32_t id : ids) {
        if (Object* object = Object::IDToPointer(id))
            objects.push_back(object);
    }
    DestroyObjects(objects);
}

// Every loaded object of the file.
void DestroyLoaded(const std::string& path, size_t count)
{
    std::vector<Object*> objects;
    for (size_t i = 1; i <= count; ++i) {
        if (Object* object = Loaded(path, static_cast<int64_t>(i)))
            objects.push_back(object);
    }
    DestroyObjects(objects);
}

// Every game object of the file holds a transform at index 0 and only live components
// that point back at it; every transform's children point back at it.
void ExpectSoundScene(const std::string& path, size_t count)
{
    for (size_t i = 1; i <= count; ++i) {
        Object* object = Loaded(path, static_cast<int64_t>(i));
        if (object == nullptr)
            continue;
        if (object->GetClassID() == GameObject::kClassID) {
            GameObject& gameObject = *static_cast<GameObject*>(object);
            ASSERT_GE(gameObject.GetComponentCount(), 1u) << i;
            EXPECT_EQ(gameObject.GetComponentAtIndex(0), gameObject.GetTransform()) << i;
            for (size_t c = 0; c < gameObject.GetComponentCount(); ++c) {
                Component* component = gameObject.GetComponentAtIndex(c);
                ASSERT_NE(nullptr, component) << i;
                EXPECT_EQ(component, Object::IDToPointer(component->GetInstanceID())) << i;
                EXPECT_EQ(&gameObject, component->GetGameObjectPtr()) << i;
            }
        } else if (object->GetClassID() == Transform::kClassID) {
            Transform& transform = *static_cast<Transform*>(object);
            for (size_t c = 0; c < transform.GetChildCount(); ++c) {
                ASSERT_NE(nullptr, transform.GetChild(c)) << i;
                EXPECT_EQ(&transform, transform.GetChild(c)->GetParent()) << i;
            }
        }
    }
}

double gNow = 0.0;
double FakeClock()
{
    return gNow;
}

class DamagedSceneTest : public ::testing::Test
{
protected:
    void SetUp() override { CreatePersistentManager(); }
    void TearDown() override { DestroyPersistentManager(); }
    TemporaryFolder folder;
};

} // namespace

TEST_F(DamagedSceneTest, DamagedGameObjectsAndLinksAreRepairedWithTheirMessages)
{
    struct Case
    {
        const char* name;
        // Builds the scene; returns the number of objects the file refers to.
        std::function<void(SceneBuilder&)> build;
        std::vector<const char*> messages;
        std::function<void(const std::string&)> check;
    };
    const Case cases[] = {
        {"dangling component",
         [](SceneBuilder& scene) {
             GameObject* gameObject = scene.AddGameObject("A");
             Transform* missing = scene.Add<Transform>();
             scene.AddUnwritten(missing);
             gameObject->AttachComponentNoNotify(*missing);
             scene.Refer(*missing, 99);
         },
         {"Component Transform could not be loaded when loading game object. Cleaning up!"},
         [](const std::string& path) { EXPECT_EQ(1u, Loaded<GameObject>(path, 1)->GetComponentCount()); }},
        {"component of the wrong class",
         [](SceneBuilder& scene) {
             GameObject* gameObject = scene.AddGameObject("A");
             scene.AddGameObject("B");
             Transform* alias = scene.Add<Transform>();
             scene.AddUnwritten(alias);
             gameObject->AttachComponentNoNotify(*alias);
             scene.Refer(*alias, 3); // local id 3 is the game object B
         },
         {"Component Transform could not be loaded when loading game object. Cleaning up!"},
         [](const std::string& path) {
             EXPECT_EQ(1u, Loaded<GameObject>(path, 1)->GetComponentCount());
             EXPECT_EQ(1u, Loaded<GameObject>(path, 3)->GetComponentCount());
         }},
        {"components of a class registered without code",
         [](SceneBuilder& scene) {
             // Two game objects, each with a component of a class registered without code.
             for (const char* name : {"A", "B"}) {
                 GameObject* gameObject = scene.AddGameObject(name);
                 Transform* stand = scene.Add<Transform>();
                 gameObject->AttachComponentNoNotify(*stand);
                 scene.AddUnwritten(stand);
                 scene.Refer(*stand, scene.AddStoredOfClass(kUnproducedClassID));
             }
         },
         {"Could not produce class with ID 324", "could not be loaded when loading game object. Cleaning up!"},
         [](const std::string& path) {
             EXPECT_EQ(1u, Loaded<GameObject>(path, 1)->GetComponentCount());
             EXPECT_EQ(1u, Loaded<GameObject>(path, 5)->GetComponentCount());
         }},
        {"child its father does not list",
         [](SceneBuilder& scene) {
             Transform* father = nullptr;
             Transform* child = nullptr;
             scene.AddGameObject("Father", &father);
             scene.AddGameObject("Child", &child);
             child->*TransformLinks::Father() = father;
         },
         {},
         [](const std::string& path) {
             Transform* father = Loaded<Transform>(path, 2);
             ASSERT_EQ(1u, father->GetChildCount());
             EXPECT_EQ(Loaded<Transform>(path, 4), father->GetChild(0));
             EXPECT_EQ(Loaded<Transform>(path, 4)->GetPosition().x, 0.0f);
         }},
        {"transform listed neither by its game object nor by its father",
         [](SceneBuilder& scene) {
             Transform* father = nullptr;
             scene.AddGameObject("Father", &father);
             GameObject* orphan = scene.Add<GameObject>();
             orphan->SetSelfActiveFlag(true);
             Transform* transform = scene.Add<Transform>();
             transform->SetGameObjectInternal(orphan);
             transform->*TransformLinks::Father() = father;
         },
         {"CheckConsistency: GameObject does not reference component Transform. Fixing."},
         [](const std::string& path) {
             ASSERT_EQ(1u, Loaded<Transform>(path, 2)->GetChildCount());
             EXPECT_EQ(Loaded<Transform>(path, 4), Loaded<Transform>(path, 2)->GetChild(0));
         }},
        {"duplicate child link",
         [](SceneBuilder& scene) {
             Transform* father = nullptr;
             Transform* child = nullptr;
             scene.AddGameObject("Father", &father);
             scene.AddGameObject("Child", &child);
             Link(*father, *child);
             (father->*TransformLinks::Children()).push_back(child);
         },
         {"CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from "
          "parent"},
         [](const std::string& path) { EXPECT_EQ(1u, Loaded<Transform>(path, 2)->GetChildCount()); }},
        {"child claimed by two fathers",
         [](SceneBuilder& scene) {
             Transform* first = nullptr;
             Transform* second = nullptr;
             Transform* child = nullptr;
             scene.AddGameObject("First", &first);
             scene.AddGameObject("Second", &second);
             scene.AddGameObject("Child", &child);
             Link(*first, *child);
             (second->*TransformLinks::Children()).push_back(child);
         },
         {"CheckConsistency: Transform child has another parent"},
         [](const std::string& path) {
             EXPECT_EQ(1u, Loaded<Transform>(path, 2)->GetChildCount());
             EXPECT_EQ(0u, Loaded<Transform>(path, 4)->GetChildCount());
         }},
    };

    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path;
        size_t count = 0;
        {
            SceneBuilder scene;
            c.build(scene);
            count = scene.Count();
            path = scene.Write(folder, ("scene" + std::to_string(index++)).c_str());
        }
        LogCapture log;
        ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(path.c_str()));
        for (const char* message : c.messages)
            EXPECT_TRUE(log.Contains(message)) << message;
        // A class without code is reported once, however many objects use it.
        int unproducible = 0;
        for (const std::string& message : log.messages)
            unproducible += message.find("Could not produce class") != std::string::npos ? 1 : 0;
        EXPECT_LE(unproducible, 1);
        ExpectSoundScene(path, count);
        c.check(path);
        DestroyLoaded(path, count);
    }
}

TEST_F(DamagedSceneTest, AStoredFixedStepOutOfRangeIsClampedAndThePlayerLoopStaysBounded)
{
    const struct
    {
        float stored;
        float expected;
    } cases[] = {{0.0f, 0.0001f}, {std::numeric_limits<float>::quiet_NaN(), 0.0001f}, {50.0f, 10.0f}};
    gNow = 100.0;
    SetRealClockSource(&FakeClock);
    Object* previous = GetManagerFromContext(ManagerContext::kTimeManager);
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        std::string path;
        {
            SceneBuilder scene;
            TimeManager* time = scene.Add<TimeManager>();
            time->SetFixedDeltaTime(c.stored);
            path = scene.Write(folder, ("time" + std::to_string(index++)).c_str());
        }
        ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(path.c_str()));
        TimeManager* time = Loaded<TimeManager>(path, 1);
        ASSERT_NE(nullptr, time);
        EXPECT_EQ(c.expected, time->GetFixedDeltaTime());
        EXPECT_GE(time->GetMaximumDeltaTime(), time->GetFixedDeltaTime());

        SetManagerInContext(ManagerContext::kTimeManager, time);
        time->ResetTime(true);
        // Frames of 2 s: each may run at most the maximum step's worth of fixed steps.
        const double bound = time->GetMaximumDeltaTime() / time->GetFixedDeltaTime() + 2.0;
        for (int frame = 0; frame < 4; ++frame) {
            const double before = time->GetFixedTime();
            gNow += 2.0;
            PlayerLoop();
            const double steps = (time->GetFixedTime() - before) / time->GetFixedDeltaTime();
            EXPECT_LE(steps, bound) << frame;
        }
        SetManagerInContext(ManagerContext::kTimeManager, previous);
        DestroySingleObject(time);
    }
    SetRealClockSource(nullptr);
}

TEST_F(DamagedSceneTest, ATransformChainDeeperThanTheStackLoadsActivatesAndComputes)
{
    const int depth = 200000;
    std::string path;
    size_t count = 0;
    {
        SceneBuilder scene;
        Transform* father = nullptr;
        for (int i = 0; i < depth; ++i) {
            Transform* transform = nullptr;
            scene.AddGameObject("Link", &transform);
            transform->SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
            if (father != nullptr)
                Link(*father, *transform);
            father = transform;
        }
        count = scene.Count();
        path = scene.Write(folder, "deep");
    }
    const std::vector<int32_t> ids = LoadScene(path, count);
    GameObject* root = static_cast<GameObject*>(Object::IDToPointer(ids.front()));
    Transform* leaf = static_cast<Transform*>(Object::IDToPointer(ids.back()));
    ASSERT_NE(nullptr, root);
    ASSERT_NE(nullptr, leaf);
    EXPECT_TRUE(leaf->GetGameObjectPtr()->IsActive());
    EXPECT_FLOAT_EQ(static_cast<float>(depth), leaf->GetPosition().x);
    EXPECT_NEAR(-1.0f, leaf->InverseTransformPoint(Vector3f(static_cast<float>(depth) - 1.0f, 0.0f, 0.0f)).x, 1e-2f);

    root->SetActive(false);
    EXPECT_FALSE(leaf->GetGameObjectPtr()->IsActive());
    root->SetActive(true);
    EXPECT_TRUE(leaf->GetGameObjectPtr()->IsActive());

    // Re-parenting the chain below the root tells the whole subtree and copies it into a
    // hierarchy of its own.
    Transform* second = static_cast<Transform*>(Object::IDToPointer(ids[3]));
    ASSERT_TRUE(second->SetParent(nullptr, true));
    EXPECT_FLOAT_EQ(static_cast<float>(depth), leaf->GetPosition().x);
    EXPECT_EQ(0u, static_cast<Transform*>(Object::IDToPointer(ids[1]))->GetChildCount());
    DestroyLoaded(ids);
}

TEST_F(DamagedSceneTest, AStoredPersistentGameObjectOfVersionThreeReadsActive)
{
    using namespace SerializedFileFormat;
    const struct
    {
        int16_t version;
        bool active;
    } cases[] = {{3, true}, {2, true}, {4, false}};
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        dynamic_array<uint8_t> bytes(kMemLabelTempAlloc);
        // The game object's stored tree: its root node's version (the first type record,
        // after the engine version, the type-tree byte and the type count).
        {
            SceneBuilder scene;
            GameObject* gameObject = scene.AddGameObject("Stored");
            gameObject->SetSelfActiveFlag(false);
            SerializedFileWriter writer(true, false);
            writer.MapInstanceID(gameObject->GetInstanceID(), 0, 1);
            writer.MapInstanceID(gameObject->GetTransform()->GetInstanceID(), 0, 2);
            ASSERT_TRUE(writer.AddObject(1, *gameObject));
            ASSERT_TRUE(writer.AddObject(2, *gameObject->GetTransform()));
            ASSERT_TRUE(writer.WriteToMemory(bytes));
        }
        const size_t versionLength = std::strlen(kEngineVersion);
        const size_t typeRecord = kHeaderSize + ((4 + versionLength + 3) & ~size_t(3)) + 4 + 4;
        int32_t classID = 0;
        std::memcpy(&classID, bytes.data() + typeRecord, 4);
        ASSERT_EQ(GameObject::kClassID, classID);
        const size_t rootVersion = typeRecord + 4 + 16 + 16 + 4 + 4;
        int16_t stored = 0;
        std::memcpy(&stored, bytes.data() + rootVersion, 2);
        ASSERT_EQ(4, stored);
        std::memcpy(bytes.data() + rootVersion, &c.version, 2);
        const uint32_t metadataSize = ReadBigEndian32(bytes.data() + kMetadataSizeOffset);
        WriteBigEndian32(bytes.data() + kMetadataCRCOffset,
                         CRC32Finish(CRC32Update(CRC32Begin(), bytes.data() + kHeaderSize, metadataSize)));
        const std::string path = folder.Path(("versioned" + std::to_string(index++)).c_str());
        WriteBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.end()));

        ASSERT_EQ(0, GetPersistentManager().LoadWholeFileAndIntegrate(path.c_str()));
        GameObject* loaded = Loaded<GameObject>(path, 1);
        ASSERT_NE(nullptr, loaded);
        EXPECT_TRUE(loaded->IsPersistent());
        EXPECT_EQ(c.active, loaded->IsSelfActive());
        DestroyLoaded(path, 2);
    }
}

TEST_F(DamagedSceneTest, AFileThatShrinksAfterItWasOpenedFailsItsReadCleanly)
{
    std::string path;
    {
        SceneBuilder scene;
        for (int i = 0; i < 40; ++i)
            scene.AddGameObject("A name long enough to spread the objects over several cache blocks of the file");
        path = scene.Write(folder, "shrinking");
    }
    PersistentManager& manager = GetPersistentManager();
    ASSERT_NE(nullptr, manager.FindSerializedFile(path.c_str()));
    const std::vector<uint8_t> bytes = ReadBytes(path);
    ASSERT_EQ(0, truncate(path.c_str(), static_cast<off_t>(bytes.size() / 2)));

    LogCapture log;
    ASSERT_EQ(0, manager.LoadWholeFileAndIntegrate(path.c_str()));
    EXPECT_TRUE(log.Contains("could not be read completely"));
    EXPECT_TRUE(log.Contains("could not be read: its data is corrupted"));
    ExpectSoundScene(path, 80);
    DestroyLoaded(path, 80);
}

TEST_F(DamagedSceneTest, AComponentWhoseReadIsDroppedIsNotFreedUnderItsGameObject)
{
    std::string path;
    {
        SceneBuilder scene;
        scene.AddGameObject("Holder"); // local ids 1 and 2
        scene.Add<StoredNode>();       // local id 3
        path = scene.Write(folder, "dropped");
    }
    PersistentManager& manager = GetPersistentManager();
    static int32_t transformID;
    transformID = manager.PathAndLocalIDToInstanceID(path.c_str(), 2);
    // The game object's read produces its transform for later; the node's read then takes
    // the transform out of the file, so its read never happens.
    StoredNode::s_DuringTransfer = [](StoredNode&) {
        GetPersistentManager().MakeObjectUnpersistent(transformID, kDestroyFromFile);
    };
    const int32_t ids[] = {manager.PathAndLocalIDToInstanceID(path.c_str(), 1),
                           manager.PathAndLocalIDToInstanceID(path.c_str(), 3)};
    LogCapture log;
    manager.LoadObjects(ids, 2, nullptr);
    StoredNode::s_DuringTransfer = nullptr;
    manager.IntegrateAllLoadedObjects();

    GameObject* holder = static_cast<GameObject*>(Object::IDToPointer(ids[0]));
    ASSERT_NE(nullptr, holder);
    EXPECT_TRUE(log.Contains("Component Transform could not be loaded when loading game object. Cleaning up!"));
    EXPECT_TRUE(log.Contains("Transform component could not be found on game object. Adding one!"));
    ASSERT_EQ(1u, holder->GetComponentCount());
    EXPECT_EQ(holder, holder->GetComponentAtIndex(0)->GetGameObjectPtr());
    EXPECT_EQ(nullptr, Object::IDToPointer(transformID));
    Component* added = holder->GetComponentAtIndex(0);
    holder->isDestroying = true;
    holder->UnlinkFromActiveList();
    DestroySingleObject(added);
    DestroySingleObject(holder);
    DestroySingleObject(Object::IDToPointer(ids[1]));
}
