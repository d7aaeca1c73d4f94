#include "Game/ui/menu/ModeDisplay.h"

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Component.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::UI {

using VorlaEngine::Color;
using VorlaEngine::Sprite;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;
using VorlaEngine::UI::Image;

namespace {

Ref<Array<Ref<Sprite>>> TwoSlots()
{
    return Array<Ref<Sprite>>::New(2);
}

// Image 0 takes image 1's sprite, image 1 the part's sprite for the mode.
void ShiftSprites(Ref<Array<Ref<Image>>> images, Ref<Array<Ref<Sprite>>> sprites, int32_t mode)
{
    images[0]->set_sprite(images[1]->get_sprite());
    images[1]->set_sprite(sprites[mode]);
}

} // namespace

ModeDisplay::ModeDisplay()
    : spritesA(TwoSlots()), spritesB(TwoSlots()), spritesC(TwoSlots()), color(1, 1, 1, 1), fadeTime(0), fading(false),
      moveState(kStill), moveTime(0)
{
}

void ModeDisplay::Init()
{
    imagesA = partA->GetComponentsInChildren<Image>(true);
    imagesB = partB->GetComponentsInChildren<Image>(true);
    imagesC = partC->GetComponentsInChildren<Image>(true);
    cTransforms = Array<Ref<Transform>>::New(imagesC->get_Length());
    for (int32_t i = 0; i < imagesC->get_Length(); ++i)
        cTransforms[i] = imagesC[i]->get_transform();
    self = get_transform();
    rest = self->get_localPosition();
}

void ModeDisplay::SetMode(int32_t mode, bool immediate)
{
    ShiftSprites(imagesA, spritesA, mode);
    ShiftSprites(imagesC, spritesC, mode);
    ShiftSprites(imagesB, spritesB, mode);
    if (immediate) {
        SetFrontAlpha(1);
        fading = false;
    } else {
        SetFrontAlpha(0);
        fading = true;
        fadeTime = 0;
    }
}

void ModeDisplay::SetFrontAlpha(float alpha)
{
    color = Color(1, 1, 1, alpha);
    imagesA[1]->set_color(color);
    imagesC[1]->set_color(color);
    imagesB[1]->set_color(color);
    imagesB[0]->set_color(Color(1, 1, 1, 1 - alpha));
}

void ModeDisplay::Update(float dt)
{
    if (fading) {
        fadeTime += dt;
        float alpha = 1;
        if (fadeTime < kFadeTime)
            alpha = Easing::OutQuad(0, 1, fadeTime / kFadeTime);
        else
            fading = false;
        SetFrontAlpha(alpha);
    }
    const int32_t rotorCount = rotors->get_Length();
    for (int32_t i = 0; i < rotorCount; ++i)
        rotors[i]->Rotate(Vector3(0, 0, i % 2 == 0 ? -1.0f : 1.0f), kRotorSpeed * dt);
    partC->get_transform()->Rotate(Vector3(0, 0, rotorCount % 2 == 0 ? -1.0f : 1.0f), kPartCSpeed * dt);
    // The first two of part C's images stay upright while the part turns.
    for (int32_t i = 0; i < 2 && i < cTransforms->get_Length(); ++i)
        cTransforms[i]->set_rotation(VorlaEngine::Quaternion::get_identity());
    if (moveState == kMovingAway || moveState == kMovingBack) {
        moveTime += dt;
        if (moveTime < kMoveTime) {
            self->set_localPosition(Easing::EvaluateVector3(kMoveEasing, moveFrom, moveTo, moveTime));
        } else {
            self->set_localPosition(moveTo);
            moveState = kStill;
        }
    }
}

void ModeDisplay::MoveAway(bool immediate)
{
    moveTo = AwayPosition();
    if (immediate) {
        moveState = kStill;
        self->set_localPosition(moveTo);
        return;
    }
    moveState = kMovingAway;
    moveTime = 0;
    moveFrom = rest;
    self->set_localPosition(rest);
}

void ModeDisplay::MoveBack(bool immediate)
{
    if (immediate) {
        moveState = kStill;
        self->set_localPosition(rest);
        return;
    }
    moveState = kMovingBack;
    moveTime = 0;
    moveFrom = AwayPosition();
    self->set_localPosition(moveFrom);
    moveTo = rest;
}

} // namespace Game::UI

using Game::UI::ModeDisplay;

TARNIC_DEFINE_CLASS(Game::UI::ModeDisplay, "Game.UI", "ModeDisplay", [](TarnicClassBuilder& b) {
    b.Field("partA", &ModeDisplay::partA);
    b.Field("partB", &ModeDisplay::partB);
    b.Field("partC", &ModeDisplay::partC);
    b.Field("rotors", &ModeDisplay::rotors);
    b.Field("spritesA", &ModeDisplay::spritesA);
    b.Field("spritesB", &ModeDisplay::spritesB);
    b.Field("spritesC", &ModeDisplay::spritesC);
    b.Field("imagesA", &ModeDisplay::imagesA, kTarnicFieldPrivate);
    b.Field("imagesB", &ModeDisplay::imagesB, kTarnicFieldPrivate);
    b.Field("imagesC", &ModeDisplay::imagesC, kTarnicFieldPrivate);
    b.Field("cTransforms", &ModeDisplay::cTransforms, kTarnicFieldPrivate);
    b.Field("color", &ModeDisplay::color, kTarnicFieldPrivate);
    b.Field("fadeTime", &ModeDisplay::fadeTime, kTarnicFieldPrivate);
    b.Field("fading", &ModeDisplay::fading, kTarnicFieldPrivate);
    b.Field("self", &ModeDisplay::self, kTarnicFieldPrivate);
    b.Field("moveState", &ModeDisplay::moveState, kTarnicFieldPrivate);
    b.Field("moveTime", &ModeDisplay::moveTime, kTarnicFieldPrivate);
    b.Field("rest", &ModeDisplay::rest, kTarnicFieldPrivate);
    b.Field("moveFrom", &ModeDisplay::moveFrom, kTarnicFieldPrivate);
    b.Field("moveTo", &ModeDisplay::moveTo, kTarnicFieldPrivate);
    TarnicAddConstructor<ModeDisplay>(b);
    TARNIC_METHOD(b, ModeDisplay, Init);
    TARNIC_METHOD(b, ModeDisplay, SetMode);
    TARNIC_METHOD(b, ModeDisplay, MoveAway);
    TARNIC_METHOD(b, ModeDisplay, MoveBack);
})
