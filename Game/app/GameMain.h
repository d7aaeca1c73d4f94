// Game.GameMain: the boot behaviour on the first scene's boot object. It sets the frame
// rate and sleep policy, keeps itself and the root prefab across scene loads, puts a black
// background camera beneath every other camera, creates the root manager and drives it
// from Update and LateUpdate. A second boot object destroys itself in Awake.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Font;
class GameObject;
class Renderer;
} // namespace VorlaEngine

namespace Game {

class GameManager;

class GameMain : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(GameMain, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kDefaultFrameRate = 60;

    struct Statics
    {
        int32_t InstanceCount;
    };
    static Statics& GetStatics();

    GameMain();

    void Awake();
    void Start();
    void Update();
    void LateUpdate();
    void OnApplicationPause(bool paused);
    void OnDestroy();
    // One frame on, the boot renderers' objects are deactivated in order.
    TarnicCoroutine HideBootObjects();

    int32_t m_TargetFrameRate;
    Ref<VorlaEngine::GameObject> m_RootPrefab;
    Ref<VorlaEngine::Font> m_JapaneseFont;
    Ref<VorlaEngine::Font> m_NonJapaneseFont;
    Ref<GameManager> m_Manager;
    Ref<Array<Ref<VorlaEngine::Renderer>>> m_BootRenderers;
};

} // namespace Game
