#include "Game/InGame/player/Player.h"

#include "Game/InGame/effects/EffectActor.h"

#include <cmath>

#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActor.h"
#include "Game/InGame/effects/SpriteShadow.h"
#include "Game/InGame/player/EnergyRing.h"
#include "Game/InGame/player/PlayerBarrier.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/player/ShotEmitter.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Game/framework/save/SaveData.h"
#include "Game/framework/sprites/SpriteAnimator.h"
#include "Game/framework/sprites/SpriteFader.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Transform;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

constexpr int32_t kStateCount = 6;
constexpr int32_t kGlideEasing = 2;
constexpr int32_t kRecoilEasing = 5;
constexpr float kRecoilTime = 0.1f;
constexpr float kDashTime = 0.3f;
constexpr float kDashHold = 0.4f;

Ref<InGameControl> Control()
{
    return InGameSystem::GetStatics().control;
}

} // namespace

Player::Player()
{
    arrowUp = Vector3(0, 1, 0);
    bombDirection = Vector3(0, 0, 1);
    fingerId = -1;
    fireMode = 1;
    arrowTurnSpeed = 360;
    arrowLimit = 60;
    auraDamage = 1;
    pickupSoundReady = true;
    auraPulsePeriod = kAuraPulsePeriod;
}

void Player::OnInit()
{
    stateHandlers = Array<Ref<StateHandler>>::New(kStateCount);
    stateHandlers[0] = TarnicNewDelegate<StateHandler, &Player::UpdateIdle>(this);
    stateHandlers[1] = TarnicNewDelegate<StateHandler, &Player::ReturnHome>(this);
    stateHandlers[2] = TarnicNewDelegate<StateHandler, &Player::UpdatePlay>(this);
    stateHandlers[3] = TarnicNewDelegate<StateHandler, &Player::UpdateScriptedMove>(this);
    stateHandlers[4] = TarnicNewDelegate<StateHandler, &Player::UpdateBomb>(this);
    stateHandlers[5] = TarnicNewDelegate<StateHandler, &Player::UpdateBoostDash>(this);
    fireHandlers = Array<Ref<FireHandler>>::New(3);
    fireHandlers[1] = TarnicNewDelegate<FireHandler, &Player::FireGuns>(this);
    stateHandler = stateHandlers[0];

    auraPulsePeriod = kAuraPulsePeriod;
    auraDamage = DirectionTable::GetStatics().pairB[m_Id.GetSubKind() == 1 ? 1 : 0];
    barrier = GetComponentInChildren<PlayerBarrier>(true);
    if (barrier)
        barrier->Init();
    fader = GetComponentInChildren<SpriteFader>(true);
    if (fader)
        fader->Init();
    if (burnerLeft && !burnerLeftItem)
        burnerLeftItem = Ref<VorlaEngine::Component>(burnerLeft);
    if (burnerRight && !burnerRightItem)
        burnerRightItem = Ref<VorlaEngine::Component>(burnerRight);
    shotEmitters = bodyNode ? bodyNode->GetComponentsInChildren<ShotEmitter>(true) : Array<Ref<ShotEmitter>>::New(0);
    emitterCount = shotEmitters->GetLength();
    for (int32_t i = 0; i < emitterCount; ++i)
        shotEmitters[i]->Setup(Ref<System::Object>(this));
    guns = GetComponentsInChildren<IPlayerGun>(true);
    gunCount = guns->GetLength();
    for (int32_t i = 0; i < gunCount; ++i)
        guns[i]->Setup(Ref<System::Object>(this));
    shadow = GetComponentInChildren<SpriteShadow>(false);
    if (shadow)
        shadow->Init();
    parts = bodyNode ? bodyNode->GetComponentsInChildren<IPlayerPart>(false) : Array<Ref<IPlayerPart>>::New(0);
    partCount = parts->GetLength();
    for (int32_t i = 0; i < partCount; ++i)
        parts[i]->Setup();
    if (mainSprite) {
        animator = mainSprite->GetComponent<SpriteAnimator>();
        if (animator)
            spriteRenderer = animator->GetRenderer();
    }
    if (!spriteRenderer)
        spriteRenderer = mainSprite;
    // The hit callback is the combat file's; the aura set has none.
    hitHandler = TarnicNewDelegate<Collider::HitHandler, &Player::OnCollision>(this);
    if (hitBoxes)
        hitBoxes->Setup(0, Ref<ICollisionOwner>(this), hitHandler);
    if (auraBoxes)
        auraBoxes->Setup(1, Ref<ICollisionOwner>(this), nullptr);
    if (energyRing)
        energyRing->Init(shipType);
}

void Player::OnActivate(int32_t)
{
    Ref<PlayerManager> manager = InGameSystem::GetStatics().playerManager;
    saveData = manager ? manager->m_SaveData : nullptr;
    Ref<InGameControl> control = Control();
    gameCamera = control ? control->fieldCamera : nullptr;
    hitPoints = 1;
    contactDamage = 0;
    readyPending = false;
    if (Ref<InGameSettings> settings = InGameSystem::GetStatics().settings) {
        arrowTurnSpeed = settings->settingG;
        arrowLimit = settings->settingH;
    }
    arrowAngle = 0;
    bombDirection = Vector3(0, 0, 1);
    if (shipType == 1 && bombArrow)
        bombArrow->set_localRotation(Quaternion::get_identity());
    firingEnabled = false;
    ResetEnergy();
    flags = 0;
    StopFiring();
    EnterState(1);
    if (barrier)
        barrier->Hide();
    if (fader)
        fader->Hide();
    for (int32_t i = 0; i < partCount; ++i)
        parts[i]->Reset();
    if (shadow)
        shadow->Reset();
    rollAngle = 0;
    bankOffset = 0;
    fingerId = -1;
    moved = false;
    anchorVelocity = Vector3(0, 0, 0);
    level = 0;
    announcedLevel = 0;
    auraPulse = 0;
    auraPulseTimer = 0;
    viewportPos = ViewportOfWorld(m_CachedTransform->get_position());
    bombState = 0;
    guardBomb = false;
    bombActor = nullptr;
    for (int32_t i = 0; i < emitterCount; ++i)
        shotEmitters[i]->Show();
    for (int32_t i = 0; i < gunCount; ++i)
        guns[i]->Show();
    if (hitBoxes && gameCamera) {
        hitBoxes->Register(false, false, 1);
        hitBoxes->UpdatePositions(0, InGameControl::WorldToScreen(gameCamera, m_CachedTransform->get_position()));
    }
    if (spriteRenderer)
        spriteRenderer->set_color(VorlaEngine::Color(1, 1, 1, 1));
    popupCooldown = 0;
}

void Player::OnDeactivate()
{
    StopFiring();
    for (int32_t i = 0; i < emitterCount; ++i)
        shotEmitters[i]->Hide();
    for (int32_t i = 0; i < gunCount; ++i)
        guns[i]->Hide();
    NotifyListenersDetach();
    if (hitBoxes)
        hitBoxes->DisableAll();
    if (auraBoxes)
        auraBoxes->DisableAll();
    if (barrier)
        barrier->Hide();
    if (fader)
        fader->Hide();
    gameCamera = nullptr;
    fingerId = -1;
}

bool Player::OnUpdate(int32_t, float dt)
{
    if (HasFlag(kOutOfPlay))
        return false;
    if (!gameCamera)
        return true;
    pickupSoundReady = true;
    const Vector3 world = gameCamera->ViewportToWorldPoint(viewportPos);
    UpdateBombLaunch();
    const Vector3 position = m_CachedTransform->get_position();
    const Vector3 motion(world.x - position.x + bankOffset, world.y - position.y, 0);
    for (int32_t i = 0; i < partCount; ++i)
        parts[i]->Move(motion, dt);
    if (shadow && mainSprite)
        shadow->Update(mainSprite->get_sprite(), dt);

    float bank = 0;
    if (animator) {
        const int32_t frames = animator->GetFrameCount();
        const float along = frames > 1 ? static_cast<float>(animator->GetFrame()) / (frames - 1) : 0.0f;
        switch (animator->GetClip()) {
        case 2:
            bank = along;
            break;
        case 3:
            bank = -along;
            break;
        case 4:
            bank = 1;
            break;
        case 5:
            bank = -1;
            break;
        default:
            break;
        }
    }
    const int32_t ship = shipType == 1 ? 1 : 0;
    if (burnerRoot)
        burnerRoot->set_localEulerAngles(Vector3(90, 30 * bank, 0));
    if (burnerLeft)
        burnerLeft->set_localPosition(Vector3(bank * kBurnerShift[ship] - kBurnerSpread[ship], 0, 3 * bank));
    if (burnerRight)
        burnerRight->set_localPosition(Vector3(bank * kBurnerShift[ship] + kBurnerSpread[ship], 0, -3 * bank));

    SetPosition(world.x, world.y, world.z);
    touchDelta = Vector3(0, 0, 0);
    const Vector3 screen = GetPosition();
    if (hitBoxes)
        hitBoxes->UpdatePositions(dt, screen);
    if (auraBoxes)
        auraBoxes->UpdatePositions(dt, screen);
    if (barrier)
        barrier->Update(dt, screen.x, screen.y, screen.z);
    if (fader)
        fader->Update(dt);
    if (energyRing)
        energyRing->Update(dt);
    UpdateAura(dt);
    if (Ref<FireHandler> fire = fireHandlers[fireMode == 1 ? 1 : 0])
        fire->Invoke(dt);
    for (int32_t i = 0; i < gunCount; ++i)
        guns[i]->Update(dt);
    UpdateLevelVoice();
    if (popupCooldown > 1e-5f)
        popupCooldown -= dt;
    return true;
}

Vector3 Player::GetPosition()
{
    Ref<VorlaEngine::Camera> camera = gameCamera;
    if (!camera)
        if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
            camera = control->fieldCamera;
    return camera ? InGameControl::WorldToScreen(camera, m_Position) : Vector3(0, 0, 0);
}

Ref<Transform> Player::get_HitNode()
{
    return hitBoxes ? hitBoxes->get_transform() : nullptr;
}

VorlaEngine::Color Player::GetColor()
{
    return spriteRenderer ? spriteRenderer->get_color() : VorlaEngine::Color(1, 1, 1, 1);
}

void Player::SetColor(float r, float g, float b, float a)
{
    if (spriteRenderer)
        spriteRenderer->set_color(VorlaEngine::Color(r, g, b, a));
}

void Player::SetEmittersParent()
{
    // The guns keep their muzzle flashes parented by themselves; nothing to re-hang here yet.
}

// ---- touch control ----

Vector3 Player::TouchViewport(Vector2 position)
{
    Ref<InGameControl> control = Control();
    if (!control || !control->compositeCamera)
        return Vector3(0, 0, 0);
    return control->compositeCamera->ScreenToViewportPoint(Vector3(position.x, position.y, 0));
}

bool Player::AutoFireOn()
{
    return saveData && saveData->fireOption;
}

bool Player::OnTouchBegan(int32_t id, Vector2 position)
{
    fingerId = id;
    touchStart = TouchViewport(position);
    dragOrigin = Vector3(viewportPos.x, viewportPos.y, 0);
    lastTouch = position;
    touchDelta = Vector3(0, 0, 0);
    moved = false;
    if (!AutoFireOn())
        StartFiring();
    ResetDragAnchor(true);
    return true;
}

bool Player::OnTouchMoved(int32_t id, Vector2 position)
{
    if (id != fingerId)
        return false;
    if (!AutoFireOn())
        StartFiring();
    touchNow = TouchViewport(position);
    const float sensitivity = saveData ? saveData->optionScale : 1.0f;
    dragTarget = Vector3((touchNow.x - touchStart.x) * sensitivity + dragOrigin.x,
                         (touchNow.y - touchStart.y) * sensitivity + dragOrigin.y, 0);
    touchDelta = Vector3(position.x - lastTouch.x, position.y - lastTouch.y, 0);
    lastTouch = position;
    moved = moved || std::fabs(touchDelta.x) > 1e-5f || std::fabs(touchDelta.y) > 1e-5f || anchorVelocity.y < -0.001f;
    return true;
}

bool Player::OnTouchHeld(int32_t id, Vector2 position)
{
    if (id != fingerId)
        return false;
    lastTouch = position;
    return true;
}

bool Player::OnTouchEnded(int32_t id)
{
    if (id != fingerId)
        return false;
    fingerId = -1;
    if (!AutoFireOn())
        StopFiring();
    return true;
}

void Player::RebaseDrag()
{
    if (fingerId >= 0)
        OnTouchBegan(fingerId, lastTouch);
}

void Player::ResetDragAnchor(bool resetVelocity)
{
    dragAnchor = touchStart;
    const float d = (saveData ? saveData->optionLevel : 0.0f) * kTouchOffsetUnit;
    const float dx = dragOrigin.x - touchStart.x;
    const float dy = dragOrigin.y - touchStart.y;
    if (std::sqrt(0.5625f * dx * 0.5625f * dx + dy * dy) < d) {
        if (resetVelocity) {
            anchorVelocity = Vector3(0, 0, 0);
            dragAnchor.x = dragOrigin.x;
        }
        dragAnchor.y = dragOrigin.y - d;
    }
}

void Player::ClampToField()
{
    // The field limits in viewport units: x min, x max, y min, y max.
    const VorlaEngine::Vector4 limits = DirectionTable::GetStatics().uvRect;
    const float bounds[2][2] = {{limits.x, limits.y}, {limits.z, limits.w}};
    for (int axis = 0; axis < 2; ++axis) {
        float& pos = axis == 0 ? viewportPos.x : viewportPos.y;
        float& origin = axis == 0 ? dragOrigin.x : dragOrigin.y;
        float& start = axis == 0 ? touchStart.x : touchStart.y;
        const float now = axis == 0 ? touchNow.x : touchNow.y;
        for (int side = 0; side < 2; ++side) {
            const float limit = bounds[axis][side];
            if (side == 0 ? pos < limit : pos > limit) {
                start = now;
                pos = origin = limit;
                ResetDragAnchor(false);
            }
        }
    }
}

// ---- movement ----

Vector3 Player::ViewportOfWorld(Vector3 world)
{
    if (!gameCamera)
        return viewportPos;
    Vector3 v = gameCamera->WorldToViewportPoint(world);
    v.z = Control()->fieldCameraHeight;
    return v;
}

void Player::PlaceAtLocal(Vector3 local)
{
    Ref<Transform> parent = m_CachedTransform->get_parent();
    viewportPos = ViewportOfWorld(parent ? parent->TransformPoint(local) : local);
}

void Player::EnterState(int32_t value)
{
    state = value;
    stateHandler = stateHandlers[value];
}

void Player::ReturnHome(float)
{
    const Vector3 home = DirectionTable::GetStatics().playerEntryOffset;
    MoveTo(home.x, home.y, home.z);
}

void Player::MoveTo(float x, float y, float z)
{
    EnterState(2);
    const Vector3 local = m_CachedTransform->get_localPosition();
    const Vector3 to(x, y, z);
    if (!(local == to)) {
        autoMove = true;
        moveTimer = 0;
        moveFrom = local;
        moveTo = to;
        moveDuration = 1;
    }
    viewportPos = ViewportOfWorld(m_CachedTransform->get_position());
    RebaseDrag();
}

void Player::MoveScripted(float x, float y, float z, float duration)
{
    EnterState(3);
    autoMove = true;
    moveTimer = 0;
    moveFrom = m_CachedTransform->get_localPosition();
    moveTo = Vector3(x, y, z);
    moveDuration = duration;
    viewportPos = ViewportOfWorld(m_CachedTransform->get_position());
    RebaseDrag();
    ShowLevelLook();
}

void Player::UpdateScriptedMove(float dt)
{
    moveTimer += dt;
    Vector3 point = moveTo;
    if (moveTimer < moveDuration)
        point = Easing::EvaluateVector3(kGlideEasing, moveFrom, moveTo, moveTimer / moveDuration);
    else
        EnterState(0);
    PlaceAtLocal(point);
    RebaseDrag();
}

void Player::UpdatePlay(float dt)
{
    UpdateCombatTimers(dt);
    const float offset = saveData ? saveData->optionLevel : 0.0f;
    if (offset > 0 && fingerId >= 0 && (touchStart - dragAnchor).get_magnitude() * 640 >= 1)
        MathUtil::SmoothDampVector3(touchStart, dragAnchor, anchorVelocity, kAnchorSmoothTime, dt, INFINITY);
    if (moved) {
        autoMove = false;
        viewportPos.x = dragTarget.x;
        viewportPos.y = dragTarget.y;
        ClampToField();
        if (shipType == 1)
            TurnBombArrow(dt);
        moved = false;
    } else if (autoMove) {
        moveTimer += dt;
        Vector3 point = moveTo;
        if (moveTimer < moveDuration)
            point = Easing::EvaluateVector3(kGlideEasing, moveFrom, moveTo, moveTimer / moveDuration);
        else
            autoMove = false;
        PlaceAtLocal(point);
        RebaseDrag();
    }
    if (bombState == 2)
        UpdateBombFollowUp(dt);
}

void Player::TurnBombArrow(float dt)
{
    if (std::sqrt(touchDelta.x * touchDelta.x + touchDelta.y * touchDelta.y) <= 1e-5f)
        return;
    const Vector3 back(0, 0, -1);
    const Vector3 v = Quaternion::AngleAxis(arrowAngle, back) * arrowUp;
    const float length = std::sqrt(touchDelta.x * touchDelta.x + touchDelta.y * touchDelta.y);
    const Vector3 w(-touchDelta.x / length, -touchDelta.y / length, 0);
    const float cosine = std::fmax(-1.0f, std::fmin(1.0f, v.x * w.x + v.y * w.y));
    const float a = std::acos(cosine) * 57.29578f;
    const float step = std::fmin(arrowTurnSpeed * dt, a);
    arrowAngle += v.x * w.y - v.y * w.x < 0 ? step : -step;
    arrowAngle = std::fmax(-arrowLimit, std::fmin(arrowLimit, arrowAngle));
    if (bombArrow)
        bombArrow->set_localRotation(Quaternion::AngleAxis(arrowAngle, back));
    bombDirection = Quaternion::AngleAxis(arrowAngle, Vector3(0, 1, 0)) * Vector3(0, 0, 1);
}

void Player::UpdateBomb(float dt)
{
    moveTimer += dt;
    if (phase == 0) {
        if (IsBombLaunching())
            return;
        if (level >= 2) {
            if (bombBurners) {
                for (int32_t i = 0; i < bombBurners->GetLength(); ++i)
                    if (bombBurners[i])
                        bombBurners[i]->get_gameObject()->SetActive(true);
            }
            moveTimer = 0;
            moveFrom = m_CachedTransform->get_localPosition();
            moveTo = moveFrom + Vector3(0, 0, kBombRecoilZ);
            phase = 1;
        } else {
            phase = 2;
        }
        SetEnergy(0);
    }
    if (phase == 1) {
        if (moveTimer < kRecoilTime) {
            PlaceAtLocal(Easing::EvaluateVector3(kRecoilEasing, moveFrom, moveTo, moveTimer / kRecoilTime));
            ClampToField();
            return;
        }
        PlaceAtLocal(moveTo);
        ClampToField();
        RebaseDrag();
        phase = 2;
        moveTimer = 0;
    }
    if (phase == 2) {
        phase = 0;
        EnterState(2);
        if (AutoFireOn())
            StartFiring();
    }
}

void Player::UpdateBoostDash(float dt)
{
    moveTimer += dt;
    if (phase == 0) {
        moveTimer = 0;
        moveFrom = m_CachedTransform->get_localPosition();
        moveTo = moveFrom + Vector3(0, 0, kBoostDashZ);
        phase = 1;
        return;
    }
    if (phase == 1) {
        if (moveTimer < kDashTime) {
            PlaceAtLocal(Easing::EvaluateVector3(kGlideEasing, moveFrom, moveTo, moveTimer / kDashTime));
            ClampToField();
            return;
        }
        PlaceAtLocal(moveTo);
        ClampToField();
        RebaseDrag();
        phase = 2;
        moveTimer -= kDashTime;
    }
    if (moveTimer >= kDashHold) {
        moveTimer = 0;
        phase = 0;
        EnterState(2);
    }
}

void Player::SetBank(int32_t index)
{
    static constexpr float kOffsets[3] = {0, -0.5f, 0.5f};
    if (index >= 0 && index < 3)
        bankOffset = kOffsets[index];
}

void Player::SetRoll(float angle)
{
    angle = std::fmod(angle, 360.0f);
    if (angle != rollAngle) {
        Ref<Transform> marker = hitBoxes ? hitBoxes->GetMarker() : nullptr;
        Ref<VorlaEngine::GameObject> shown = marker ? marker->get_gameObject() : nullptr;
        if (angle != 0 && shown && shown->get_activeSelf()) {
            NotifyListenersDetach();
            shown->SetActive(false);
        } else if (angle == 0 && shown && !shown->get_activeSelf()) {
            NotifyListeners();
            shown->SetActive(true);
        }
        rollAngle = angle;
    }
    for (int32_t i = 0; i < partCount; ++i)
        parts[i]->SetRoll(angle);
}

} // namespace Game::InGame

using Game::InGame::Player;

TARNIC_DEFINE_DELEGATE(Game::InGame::Player::StateHandler, "Game.InGame", "Player/StateHandler")
TARNIC_DEFINE_DELEGATE(Game::InGame::Player::FireHandler, "Game.InGame", "Player/FireHandler")

TARNIC_DEFINE_CLASS(Game::InGame::Player, "Game.InGame", "Player", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Player, Game::InGame::ICollisionOwner);
    b.Field("arrowUp", &Player::arrowUp);
    b.Field("shipType", &Player::shipType);
    b.Field("bodyNode", &Player::bodyNode);
    b.Field("mainSprite", &Player::mainSprite);
    b.Field("hitBoxes", &Player::hitBoxes);
    b.Field("auraBoxes", &Player::auraBoxes);
    b.Field("bombArrow", &Player::bombArrow);
    b.Field("burnerRoot", &Player::burnerRoot);
    b.Field("burnerLeft", &Player::burnerLeft);
    b.Field("burnerRight", &Player::burnerRight);
    b.Field("bombBurners", &Player::bombBurners);
    b.Field("boostBurners", &Player::boostBurners);
    b.Field("boostSparkle", &Player::boostSparkle);
    b.Field("viewportPos", &Player::viewportPos);
    b.Field("gameCamera", &Player::gameCamera);
    b.Field("playerIndex", &Player::playerIndex);
    b.Field("state", &Player::state);
    b.Field("phase", &Player::phase);
    b.Field("fireMode", &Player::fireMode);
    b.Field("saveData", &Player::saveData);
    b.Field("animator", &Player::animator);
    b.Field("parts", &Player::parts);
    b.Field("partCount", &Player::partCount);
    b.Field("spriteRenderer", &Player::spriteRenderer);
    b.Field("energy", &Player::energy);
    b.Field("fader", &Player::fader);
    b.Field("fingerId", &Player::fingerId);
    b.Field("lastTouch", &Player::lastTouch);
    b.Field("touchDelta", &Player::touchDelta);
    b.Field("dragOrigin", &Player::dragOrigin);
    b.Field("touchStart", &Player::touchStart);
    b.Field("touchNow", &Player::touchNow);
    b.Field("dragTarget", &Player::dragTarget);
    b.Field("moveTimer", &Player::moveTimer);
    b.Field("rollAngle", &Player::rollAngle);
    b.Field("bankOffset", &Player::bankOffset);
    b.Field("shadow", &Player::shadow);
    b.Field("autoMove", &Player::autoMove);
    b.Field("moveFrom", &Player::moveFrom);
    b.Field("moveTo", &Player::moveTo);
    b.Field("moveDuration", &Player::moveDuration);
    b.Field("dragAnchor", &Player::dragAnchor);
    b.Field("anchorVelocity", &Player::anchorVelocity);
    b.Field("moved", &Player::moved);
    b.Field("firingEnabled", &Player::firingEnabled);
    b.Field("firing", &Player::firing);
    b.Field("shotEmitters", &Player::shotEmitters);
    b.Field("emitterCount", &Player::emitterCount);
    b.Field("guns", &Player::guns);
    b.Field("gunCount", &Player::gunCount);
    b.Field("level", &Player::level);
    b.Field("bombState", &Player::bombState);
    b.Field("bombDirection", &Player::bombDirection);
    b.Field("arrowAngle", &Player::arrowAngle);
    b.Field("arrowTurnSpeed", &Player::arrowTurnSpeed);
    b.Field("arrowLimit", &Player::arrowLimit);
    b.Field("stateHandler", &Player::stateHandler);
    b.Field("stateHandlers", &Player::stateHandlers);
    b.Field("fireHandlers", &Player::fireHandlers);
    b.Field("flags", &Player::flags);
    b.Field("hitPoints", &Player::hitPoints);
    b.Field("contactDamage", &Player::contactDamage);
    b.Field("bombRequests", &Player::bombRequests);
    b.Field("notifications", &Player::notifications);
    b.Field("energyRing", &Player::energyRing);
    b.Field("ringTransform", &Player::ringTransform);
    b.Field("burnerLeftItem", &Player::burnerLeftItem);
    b.Field("burnerRightItem", &Player::burnerRightItem);
    b.Field("auraDamage", &Player::auraDamage);
    b.Field("barrier", &Player::barrier);
    b.Field("popupCooldown", &Player::popupCooldown);
    b.Field("firePauseTimer", &Player::firePauseTimer);
    b.Field("invincibleTimer", &Player::invincibleTimer);
    b.Field("pickupSoundReady", &Player::pickupSoundReady);
    b.Field("auraPulse", &Player::auraPulse);
    b.Field("auraPulseTimer", &Player::auraPulseTimer);
    b.Field("auraPulsePeriod", &Player::auraPulsePeriod);
    b.Field("announcedLevel", &Player::announcedLevel);
    b.Field("guardBomb", &Player::guardBomb);
    b.Field("bombActor", &Player::bombActor);
    b.Field("readyPending", &Player::readyPending);
    b.Field("bossVoice", &Player::bossVoice);
    b.Field("hitHandler", &Player::hitHandler);
    TarnicAddConstructor<Player>(b);
    TARNIC_METHOD(b, Player, HasFlag);
    TARNIC_METHOD(b, Player, get_FingerId);
    TARNIC_METHOD(b, Player, get_State);
    TARNIC_METHOD(b, Player, NotifyListeners);
    TARNIC_METHOD(b, Player, OnTouchBegan);
    TARNIC_METHOD(b, Player, OnTouchHeld);
    TARNIC_METHOD(b, Player, OnTouchMoved);
    TARNIC_METHOD(b, Player, OnTouchEnded);
    TARNIC_METHOD(b, Player, TryBomb);
    TARNIC_METHOD(b, Player, SetFiring);
    TARNIC_METHOD(b, Player, SetBank);
    TARNIC_METHOD(b, Player, SetRoll);
    TARNIC_METHOD(b, Player, MoveTo);
    TARNIC_METHOD(b, Player, MoveScripted);
    TARNIC_METHOD(b, Player, UpdateIdle);
    TARNIC_METHOD(b, Player, ReturnHome);
    TARNIC_METHOD(b, Player, UpdatePlay);
    TARNIC_METHOD(b, Player, UpdateScriptedMove);
    TARNIC_METHOD(b, Player, UpdateBomb);
    TARNIC_METHOD(b, Player, UpdateBoostDash);
    TARNIC_METHOD(b, Player, FireGuns);
    TARNIC_METHOD(b, Player, AddItem);
    TARNIC_METHOD(b, Player, AddItemFromTable);
    TARNIC_METHOD(b, Player, GetEnergyRoom);
    TARNIC_METHOD(b, Player, SetEnergy);
    TARNIC_METHOD(b, Player, SetBoost);
    TARNIC_METHOD(b, Player, OnCollision);
})

TARNIC_DEFINE_INTERFACE(Game::InGame::IPlayerPart, "Game.InGame", "IPlayerPart", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, Game::InGame::IPlayerPart, Setup);
    TARNIC_METHOD(b, Game::InGame::IPlayerPart, Move);
    TARNIC_METHOD(b, Game::InGame::IPlayerPart, Reset);
    TARNIC_METHOD(b, Game::InGame::IPlayerPart, Unused3);
    TARNIC_METHOD(b, Game::InGame::IPlayerPart, Unused4);
    TARNIC_METHOD(b, Game::InGame::IPlayerPart, SetRoll);
})
