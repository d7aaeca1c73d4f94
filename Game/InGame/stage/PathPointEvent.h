// Game.InGame.PathPointEvent: the actions a point of a stage's camera path carries, each
// switched on by its own flag and followed by its parameters. The stage environment's point
// handler (StageEnvironment::ApplySettings, in PathPointEvent.cpp) carries them out in a
// fixed order when the camera passes the point. Stored scene data: an index in it that is
// outside its table raises the index error of the bounds-checked arrays, which the handler
// logs with the point's index (the actions before it stay applied). Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class Material;
} // namespace VorlaEngine

namespace Game::InGame {

class PathPointEvent final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(PathPointEvent, System::Object)

public:
    // Loop modes: counted, while the fight clock runs; any other value always loops.
    static constexpr int32_t kLoopCounted = 0;
    static constexpr int32_t kLoopWhileClock = 1;
    // Fade modes of the overlay and the fader.
    static constexpr int32_t kFadeIn = 0;
    static constexpr int32_t kFadeOut = 1;

    // A new record's values (every field not named here is false, 0 or null).
    PathPointEvent();

    // Fields in declaration order.
    bool enabled;
    bool playerModeSwitch;
    int32_t playerMode;
    bool keepBullets;
    bool bankSwitch;
    int32_t bankIndex;
    bool playerValueSwitch;
    float playerValue;
    int32_t playerValuePoints;
    int32_t playerValueEasing;
    bool playerEffectSwitch;
    int32_t playerEffectMode;
    float effectRed;
    float effectGreen;
    float effectBlue;
    float effectAlpha;
    int32_t burstCount;
    bool speedSwitch;
    float speedMultiplier;
    int32_t speedPoints;
    int32_t speedEasing;
    bool moveSwitch;
    float moveDuration;
    int32_t movePoints;
    int32_t moveEasing;
    bool loopSwitch;
    int32_t loopPointsBack;
    int32_t loopMode;
    int32_t loopCount;
    bool waitSwitch;
    int32_t waitMode;
    float waitTime;
    bool depthSwitch;
    float depthValue;
    bool viewSwitch;
    float farClip;
    float shadowDistance;
    bool showAreaSwitch;
    int32_t showAreaIndex;
    bool hideAreaSwitch;
    int32_t hideAreaIndex;
    bool overlaySwitch;
    int32_t overlayLayers;
    int32_t overlayMode;
    float overlayDuration;
    VorlaEngine::Color overlayColor;
    VorlaEngine::Vector2 overlayDirection;
    bool overlayParticles;
    bool faderSwitch;
    int32_t faderMode;
    bool faderSprite;
    VorlaEngine::Color faderColor;
    float faderDuration;
    bool fogSwitch;
    bool fogOn;
    VorlaEngine::Color fogColor;
    float fogStart;
    float fogEnd;
    bool skySwitch;
    bool useSkybox;
    bool replaceSkybox;
    Ref<VorlaEngine::Material> skybox;
    bool behaviourSwitch;
    bool behaviourEnabled;
    bool cameraFollowSwitch;
    float cameraFollowDuration;
    float cameraFollowValue;
    bool spriteShadowsSwitch;
    bool spriteShadows;
    bool overlayFlagSwitch;
    bool overlayFlag;
    bool shakeSwitch;
    float shakeDuration;
    bool bossDisplaySwitch;
    bool spawnSwitch;
    int32_t spawnIndex;
};

} // namespace Game::InGame
