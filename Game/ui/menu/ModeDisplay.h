// Game.UI.ModeDisplay: the mode panel's picture group. Three parts (A, B, C) of two images
// each cross-fade to the new mode's sprites (element 0 behind takes the old sprite, element
// 1 in front the new one), the rotors and part C turn slowly, and the whole group moves away
// (1 s) when the menu hands over to play and back when it returns. Its owner calls Init
// once and Update every frame.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Component;
class Sprite;
class Transform;
namespace UI {
class Image;
}
} // namespace VorlaEngine

namespace Game::UI {

class ModeDisplay : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(ModeDisplay, VorlaEngine::ScriptBehaviour)

    enum MoveState : int32_t
    {
        kStill = 0,
        kMovingAway = 1,
        kMovingBack = 2,
    };
    static constexpr float kFadeTime = 0.2f;
    static constexpr float kMoveTime = 1.0f;
    static constexpr float kRotorSpeed = 10.0f;
    static constexpr float kPartCSpeed = 20.0f;
    static constexpr int32_t kMoveEasing = 6;

    // The local position of the group when moved away.
    static VorlaEngine::Vector3 AwayPosition() { return VorlaEngine::Vector3(0, 219.5f, -163.9675f); }

    ModeDisplay();

    void Init();
    void SetMode(int32_t mode, bool immediate);
    void Update(float deltaTime);
    void MoveAway(bool immediate);
    void MoveBack(bool immediate);
    int32_t GetMoveState() const { return moveState; }
    bool IsFading() const { return fading; }

    // Serialized.
    Ref<VorlaEngine::Component> partA;
    Ref<VorlaEngine::Component> partB;
    Ref<VorlaEngine::Component> partC;
    Ref<Array<Ref<VorlaEngine::Transform>>> rotors;
    Ref<Array<Ref<VorlaEngine::Sprite>>> spritesA;
    Ref<Array<Ref<VorlaEngine::Sprite>>> spritesB;
    Ref<Array<Ref<VorlaEngine::Sprite>>> spritesC;
    // Found by Init.
    Ref<Array<Ref<VorlaEngine::UI::Image>>> imagesA;
    Ref<Array<Ref<VorlaEngine::UI::Image>>> imagesB;
    Ref<Array<Ref<VorlaEngine::UI::Image>>> imagesC;
    Ref<Array<Ref<VorlaEngine::Transform>>> cTransforms;
    VorlaEngine::Color color;
    float fadeTime;
    bool fading;
    Ref<VorlaEngine::Transform> self;
    int32_t moveState;
    float moveTime;
    VorlaEngine::Vector3 rest;
    VorlaEngine::Vector3 moveFrom;
    VorlaEngine::Vector3 moveTo;

private:
    void SetFrontAlpha(float alpha);
};

} // namespace Game::UI
