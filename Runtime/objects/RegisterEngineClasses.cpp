// The registration list of the engine's classes: one RegisterClassID call per class.
// Classes whose code is in place register through their own RegisterTypeOnce and
// callbacks. The others are described here by id, name, base and abstractness: they
// take part in class tests and lookups by name but have no factory, so they cannot be
// created by class id until their code replaces their line.
#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/EditorExtension.h"
#include "Runtime/objects/EngineClassRegistration.h"
#include "Runtime/objects/TypeRegistry.h"

void RegisterScriptAssetClasses();

// id, name, base class id, abstract
#define VORLA_DESCRIBED_ENGINE_CLASSES(X)                                                                              \
    X(1, GameObject, 18, false)                                                                                        \
    X(2, Component, 18, false)                                                                                         \
    X(3, LevelGameManager, 9, true)                                                                                    \
    X(4, Transform, 2, false)                                                                                          \
    X(5, TimeManager, 6, false)                                                                                        \
    X(6, GlobalGameManager, 9, true)                                                                                   \
    X(8, Behaviour, 2, true)                                                                                           \
    X(9, GameManager, 0, true)                                                                                         \
    X(13, InputManager, 6, false)                                                                                      \
    X(20, Camera, 8, false)                                                                                            \
    X(21, Material, 130, false)                                                                                        \
    X(23, MeshRenderer, 25, false)                                                                                     \
    X(25, Renderer, 2, true)                                                                                           \
    X(30, GraphicsSettings, 6, false)                                                                                  \
    X(33, MeshFilter, 2, false)                                                                                        \
    X(43, Mesh, 130, false)                                                                                            \
    X(47, QualitySettings, 6, false)                                                                                   \
    X(48, Shader, 49, false)                                                                                           \
    X(89, Cubemap, 28, false)                                                                                          \
    X(92, GUILayer, 8, false)                                                                                          \
    X(93, RuntimeAnimatorController, 130, true)                                                                        \
    X(94, ScriptMapper, 6, false)                                                                                      \
    X(95, Animator, 320, false)                                                                                        \
    X(98, DelayedCallManager, 6, false)                                                                                \
    X(104, RenderSettings, 3, false)                                                                                   \
    X(114, ScriptBehaviour, 8, false)                                                                                  \
    X(116, ScriptAssemblyManager, 6, false)                                                                            \
    X(117, Texture3D, 27, false)                                                                                       \
    X(129, PlayerSettings, 6, false)                                                                                   \
    X(141, BuildSettings, 6, false)                                                                                    \
    X(147, ResourceManager, 6, false)                                                                                  \
    X(148, NetworkView, 8, false)                                                                                      \
    X(149, NetworkManager, 6, false)                                                                                   \
    X(150, PreloadData, 130, false)                                                                                    \
    X(155, MasterServerInterface, 6, false)                                                                            \
    X(157, LightmapSettings, 3, false)                                                                                 \
    X(187, Texture2DArray, 27, false)                                                                                  \
    X(200, ShaderVariantCollection, 130, false)                                                                        \
    X(212, SpriteRenderer, 25, false)                                                                                  \
    X(213, Sprite, 130, false)                                                                                         \
    X(224, RectTransform, 4, false)                                                                                    \
    X(258, LightProbes, 130, false)                                                                                    \
    X(300, RuntimeInitializeOnLoadManager, 6, false)

namespace {

struct DescribedClass
{
    int32_t classID;
    const char* name;
    int32_t baseClassID;
    bool isAbstract;
};

#define VORLA_DESCRIBED_INDEX(id, name, base, abstract) kDescribed##name,
enum DescribedClassIndex
{
    VORLA_DESCRIBED_ENGINE_CLASSES(VORLA_DESCRIBED_INDEX) kDescribedClassCount
};
#undef VORLA_DESCRIBED_INDEX

#define VORLA_DESCRIBED_ENTRY(id, name, base, abstract) {id, #name, base, abstract},
const DescribedClass kDescribedClasses[kDescribedClassCount] = {VORLA_DESCRIBED_ENGINE_CLASSES(VORLA_DESCRIBED_ENTRY)};
#undef VORLA_DESCRIBED_ENTRY

ClassTypeInfo gDescribedRecords[kDescribedClassCount];

// Registers the base first when it is not yet registered, then the class itself.
void RegisterDescribedClass(int index)
{
    const DescribedClass& described = kDescribedClasses[index];
    if (FindTypeInfoByClassID(described.baseClassID) == nullptr) {
        if (described.baseClassID == Object::kClassID)
            Object::RegisterTypeOnce();
        else if (ClassCallbackFunction registerBase = FindRegisterTypeFunction(described.baseClassID))
            registerBase();
    }
    RegisterTypeInfo(described.classID, &gDescribedRecords[index], FindTypeInfoByClassID(described.baseClassID),
                     described.name, 0, nullptr, described.isAbstract);
}

#define VORLA_DESCRIBED_REGISTER_TYPE(id, name, base, abstract)                                                        \
    void RegisterDescribed##name()                                                                                     \
    {                                                                                                                  \
        RegisterDescribedClass(kDescribed##name);                                                                      \
    }
VORLA_DESCRIBED_ENGINE_CLASSES(VORLA_DESCRIBED_REGISTER_TYPE)
#undef VORLA_DESCRIBED_REGISTER_TYPE

EngineClassRegistrar* gFirstRegistrar = nullptr;

} // namespace

EngineClassRegistrar::EngineClassRegistrar(int32_t id, ClassCallbackFunction registerFunction,
                                           ClassCallbackFunction initializeFunction,
                                           ClassCallbackFunction postInitializeFunction,
                                           ClassCallbackFunction cleanupFunction)
    : classID(id), registerType(registerFunction), initialize(initializeFunction),
      postInitialize(postInitializeFunction), cleanup(cleanupFunction), next(gFirstRegistrar)
{
    gFirstRegistrar = this;
}

EngineClassRegistrar* GetEngineClassRegistrars()
{
    return gFirstRegistrar;
}

void RegisterEngineClasses()
{
    RegisterClassID(EditorExtension::kClassID, &EditorExtension::RegisterTypeOnce, nullptr, nullptr, nullptr);
    // A test's stand-in registered first keeps its id.
    for (EngineClassRegistrar* r = gFirstRegistrar; r != nullptr; r = r->next)
        if (FindRegisterTypeFunction(r->classID) == nullptr)
            RegisterClassID(r->classID, r->registerType, r->initialize, r->postInitialize, r->cleanup);
    // TextAsset (49) and ScriptAsset (115), unless a stand-in holds the id.
    RegisterScriptAssetClasses();
#define VORLA_DESCRIBED_REGISTER_CLASS_ID(id, name, base, abstract)                                                    \
    if (FindRegisterTypeFunction(id) == nullptr)                                                                       \
        RegisterClassID(id, &RegisterDescribed##name, nullptr, nullptr, nullptr);
    VORLA_DESCRIBED_ENGINE_CLASSES(VORLA_DESCRIBED_REGISTER_CLASS_ID)
#undef VORLA_DESCRIBED_REGISTER_CLASS_ID
}
