#include "Game/InGame/effects/EffectActor.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/GlowEffects.h"
#include "Game/InGame/items/ItemPool.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

namespace {

Ref<Array<float>> BombFloats(std::initializer_list<float> values)
{
    Ref<Array<float>> array = Array<float>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (float value : values)
        array[i++] = value;
    return array;
}

// The sound effects of the bomb, on channel 3 of sheet 0, through the craft's sound path.
void PlayBombCue(int32_t cue)
{
    Player::Sounds().playOnChannel(cue, 3);
}

} // namespace

EffectActor::Statics& EffectActor::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void EffectActor::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.levelSize = BombFloats({1.0f, 1.3f, 1.6f, 1.9f, 2.2f});
    s.segmentCounts = Array<int32_t>::New(kLevels);
    const int32_t counts[kLevels] = {1, 5, 6, 7, 9};
    for (int32_t i = 0; i < kLevels; ++i)
        s.segmentCounts[i] = counts[i];
    s.burstDistance = BombFloats({0, 40, 50, 60, 75});
    s.segmentHeights = Array<Ref<Array<float>>>::New(kLevels);
    s.segmentHeights[0] = BombFloats({0});
    s.segmentHeights[1] = BombFloats({0.70710677f, 0.9659258f, 1, 0.9659258f, 0.70710677f});
    s.segmentHeights[2] = BombFloats({0.60876143f, 0.8660254f, 0.9914449f, 0.9914449f, 0.8660254f, 0.60876143f});
    s.segmentHeights[3] = BombFloats({0.60876143f, 0.8660254f, 0.9914449f, 1, 0.9914449f, 0.8660254f, 0.60876143f});
    s.segmentHeights[4] =
        BombFloats({0.54463905f, 0.777146f, 0.9335804f, 0.9986295f, 1, 0.9986295f, 0.9335804f, 0.777146f, 0.54463905f});
    // Each segment's centre in segment widths, the fan centred on the bomb.
    s.segmentOffsetTable = Array<Ref<Array<float>>>::New(kLevels);
    s.segmentOffsetTable[0] = BombFloats({0});
    s.segmentOffsetTable[1] = BombFloats({-2, -1, 0, 1, 2});
    s.segmentOffsetTable[2] = BombFloats({-2.5f, -1.5f, -0.5f, 0.5f, 1.5f, 2.5f});
    s.segmentOffsetTable[3] = BombFloats({-3, -2, -1, 0, 1, 2, 3});
    s.segmentOffsetTable[4] = BombFloats({-4, -3, -2, -1, 0, 1, 2, 3, 4});
    s.innerBounds = Vector2(630, 758);
    s.outerBounds = Vector2(782, 910);
}

EffectActor::EffectActor()
{
    forwardAxis = Vector3(0, 0, 1);
    baseStartSize = 1;
    baseStartLifetime = 1;
    scale = 1;
    direction = Vector3(0, 0, 1);
    sparkRotation = Quaternion::get_identity();
    emitParticles = true;
    speed = kPlayerMaxSpeed;
    maxSpeed = kPlayerMaxSpeed;
}

void EffectActor::OnInit()
{
    timePropertyId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kTimeProperty));
    if (visualObject) {
        visualTransform = visualObject->get_transform();
        visualObject->SetActive(false);
    }
    meshRenderer = GetComponentInChildren<VorlaEngine::Renderer>(true);
    propertyBlock = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    propertyBlock->SetFloat(timePropertyId, shaderTime);
    if (meshRenderer)
        meshRenderer->SetPropertyBlock(propertyBlock);
    contactDamage = 0;
    segmentHitHandler = TarnicNewDelegate<Collider::HitHandler, &EffectActor::OnSegmentHit>(this);
    hostileHitHandler = TarnicNewDelegate<Collider::HitHandler, &EffectActor::OnHostileHit>(this);
    blastHitHandler = TarnicNewDelegate<Collider::HitHandler, &EffectActor::OnBlastHit>(this);
    particles = GetComponentInChildren<VorlaEngine::ParticleSystem>(true);
    if (particles) {
        baseStartSize = particles->get_startSize();
        baseStartLifetime = particles->get_startLifetime();
    }
    segments = Array<Ref<Collider>>::New(GetStatics().segmentCounts[kLevels - 1]);
    energyItemValue = Player::ItemValue(kEnergyItemRow, 0);
    if (meshRenderer) {
        Ref<VorlaEngine::MeshFilter> filter = meshRenderer->GetComponent<VorlaEngine::MeshFilter>();
        Ref<VorlaEngine::Mesh> mesh = filter ? filter->get_sharedMesh() : nullptr;
        if (mesh)
            mesh->UploadMeshData(true);
    }
}

void EffectActor::OnActivate(int32_t)
{
    flags = 0;
    ownerIndex = 0;
    level = 0;
    slowTimer = 0;
    emitTimer = 0;
    speed = kPlayerMaxSpeed;
    shaderTime = 0;
    state = 0;
    burstTimer = 0;
    burstCount = 0;
    spinAngle = VorlaEngine::Random::get_value() * 360;
    distance = 0;
    segmentCount = 0;
    refundedItems = 0;
    chargeEffect = nullptr;
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    emitParticles = !(control && control->effectsOff);
}

void EffectActor::OnDeactivate()
{
    if (visualObject)
        visualObject->SetActive(false);
    DropSegments();
    ReleaseBlast();
    chargeEffect = nullptr;
}

void EffectActor::DropSegments()
{
    for (int32_t i = 0; i < segmentCount && segments; ++i) {
        if (segments[i]) {
            segments[i]->Disable();
            segments[i] = nullptr;
        }
    }
    segmentCount = 0;
}

void EffectActor::ReleaseBlast()
{
    if (blastCollider) {
        blastCollider->Disable();
        blastCollider = nullptr;
    }
}

void EffectActor::SetVisualScale(float value)
{
    if (visualTransform)
        visualTransform->set_localScale(Vector3(value, value, value));
}

void EffectActor::Place()
{
    screenPosition = Vector3(position.x * 10, position.z * 10, 0);
    if (visualTransform)
        visualTransform->set_localPosition(position);
}

Ref<Actor> EffectActor::SpawnEffect(int32_t row)
{
    Ref<EffectPool> pool = InGameSystem::GetStatics().effectPool;
    Ref<Actor> effect;
    if (pool && pool->Spawn(row, effect, screenPosition.x, screenPosition.y, screenPosition.z))
        return effect;
    return nullptr;
}

void EffectActor::SetupBomb(Ref<Actor> owner, int32_t bombLevel, Vector3& heading, bool)
{
    const Statics& s = GetStatics();
    if (bombLevel < 1 || bombLevel > kLevels) {
        VorlaEngine::Debug::LogError(tarnic_string_new("EffectActor: a bomb level outside 1-5 was refused"));
        Kill();
        return;
    }
    level = bombLevel - 1;
    maxSpeed = kPlayerMaxSpeed;
    ownerId = owner ? owner->m_Id : ObjectId();
    ownerIndex = ownerId.GetIndex();
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    const DirectionTable::Statics& table = DirectionTable::GetStatics();
    const int32_t ship = ownerId.GetSubKind() == 1 ? 1 : 0;
    contactDamage =
        control && control->rampEffect && control->IsEffectEnabled() ? table.pairD[ship] : table.pairC[ship];
    position = owner ? owner->m_CachedTransform->get_localPosition() : Vector3(0, 0, 0);
    hostile = false;
    if (visualTransform)
        visualTransform->set_localPosition(position);
    scale = s.levelSize[level] * 0.1f;
    SetVisualScale(0);
    direction = heading;
    float a = MathUtil::AngleBetween(forwardAxis, direction);
    if (direction.x < 0)
        a = -a;
    if (visualTransform)
        visualTransform->set_localRotation(Quaternion::AngleAxis(a, Vector3(0, 1, 0)));
    sparkRotation = Quaternion::AngleAxis(a, Vector3(0, 0, -1));
    screenPosition = Vector3(position.x * 10, position.z * 10, 0);
    // The charge plays its look; the launch waits for the screen pulse's rise (or, with no
    // pulse to be had, for the charge).
    chargeEffect = SpawnEffect(kChargeEffect);
    if (Ref<Actor> pulse = SpawnEffect(kScreenPulseEffect); TarnicIsInst<ScreenPulseEffect>(pulse.Get()))
        chargeEffect = pulse;
    chargeId = chargeEffect ? chargeEffect->m_Id : ObjectId();
    // The property-block effect's colour (SetColorVector(1, false, 1)) belongs to its class.
    SpawnEffect(kPropertyBlockEffect);
    if (particles) {
        const float f = s.levelSize[level] / s.levelSize[kLevels - 1];
        particles->set_startSize(f * baseStartSize);
        particles->set_startLifetime(f * baseStartLifetime);
    }
    if (Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem) {
        blastCollider = system->Register(kBlastGroup, Ref<ICollisionOwner>(this), blastHitHandler, -1);
        if (blastCollider) {
            blastCollider->SetCircle(kBlastRadius);
            blastCollider->m_Centre = screenPosition;
        }
    }
}

void EffectActor::SetupHostile(Ref<Actor> owner, Vector2& heading, Ref<Actor> charge)
{
    const Statics& s = GetStatics();
    level = 1;
    maxSpeed = kHostileMaxSpeed;
    speed = kHostileMaxSpeed;
    ownerId = owner ? owner->m_Id : ObjectId();
    ownerIndex = ownerId.GetIndex();
    contactDamage = kHostileDamage;
    m_CachedTransform->set_localPosition(Vector3(0, 0, 0));
    position = m_LocalPosition;
    hostile = true;
    if (visualTransform)
        visualTransform->set_localPosition(position);
    scale = 0.06f;
    SetVisualScale(0);
    direction = Vector3(heading.x, 0, heading.y);
    float a = MathUtil::AngleBetween(forwardAxis, direction);
    if (direction.x < 0)
        a = -a;
    if (visualTransform)
        visualTransform->set_localRotation(Quaternion::AngleAxis(a, Vector3(0, 1, 0)));
    sparkRotation = Quaternion::AngleAxis(a, Vector3(0, 0, -1));
    screenPosition = Vector3(position.x * 10, position.z * 10, 0);
    chargeEffect = charge;
    chargeId = charge ? charge->m_Id : ObjectId();
    if (particles) {
        const float f = 0.8f / s.levelSize[kLevels - 1];
        particles->set_startSize(f * baseStartSize);
        particles->set_startLifetime(f * baseStartLifetime);
    }
}

bool EffectActor::ChargeRunning()
{
    // The charge effect plays once: it runs while its pooled actor is in this same life; a
    // screen pulse counts only while it rises.
    if (!chargeEffect || !chargeEffect->IsActive() || chargeEffect->m_Id != chargeId)
        return false;
    Ref<ScreenPulseEffect> pulse = TarnicIsInst<ScreenPulseEffect>(chargeEffect.Get());
    return !pulse || pulse->IsRising();
}

bool EffectActor::OnUpdate(int32_t, float dt)
{
    bool alive = true;
    switch (state) {
    case 0:
        if (ChargeRunning())
            break;
        chargeEffect = nullptr;
        m_Age = 0;
        ReleaseBlast();
        if (level >= 1) {
            if (visualObject)
                visualObject->SetActive(true);
            Launch();
            PlayBombCue(kLaunchCue);
        } else {
            Finish(true);
            PlayBombCue(kBurstCue);
        }
        break;
    case 1:
        Fly(dt);
        break;
    case 2:
        timer += dt;
        if (timer < kScaleTime) {
            SetVisualScale(Easing::OutQuad(scale, scale * 0.5f, timer / kScaleTime));
            break;
        }
        if (visualObject)
            visualObject->SetActive(false);
        ReleaseBlast();
        if (level > 0)
            alive = false;
        else
            state = 3;
        break;
    default:
        if (level == 0) {
            Ref<InGameSettings> settings = InGameSystem::GetStatics().settings;
            alive = m_Age < (settings ? settings->settingI : 1.0f);
        } else if (hostile) {
            alive = false;
        } else {
            position.x += direction.x * speed * dt;
            position.z += direction.z * speed * dt;
            Place();
            alive = !IsBeyondOuterBounds();
        }
        break;
    }
    shaderTime += 2 * dt;
    if (propertyBlock) {
        propertyBlock->SetFloat(timePropertyId, shaderTime);
        if (meshRenderer)
            meshRenderer->SetPropertyBlock(propertyBlock);
    }
    return alive;
}

void EffectActor::Launch()
{
    const Statics& s = GetStatics();
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    screenPosition.x -= control ? control->viewOffset.x : 0.0f;
    Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem;
    if (hostile) {
        segmentCount = 1;
        segments[0] =
            system ? system->Register(kEnemyGroup, Ref<ICollisionOwner>(this), hostileHitHandler, -1) : nullptr;
        if (segments[0]) {
            segments[0]->SetCircle(kHostileRadius);
            segments[0]->m_Centre = screenPosition;
        }
    } else {
        alternate = false;
        phaseTag = system ? system->GetSweepHalf() : 0;
        const float width = s.levelSize[level] * kBlastRadius;
        segmentCount = s.segmentCounts[level];
        segmentWidth = width / segmentCount;
        segmentOffsets = s.segmentOffsetTable[level];
        Ref<Array<float>> heights = s.segmentHeights[level];
        for (int32_t i = 0; i < segmentCount; ++i) {
            Ref<Collider> c =
                system ? system->Register(kSegmentGroup, Ref<ICollisionOwner>(this), segmentHitHandler, phaseTag)
                       : nullptr;
            segments[i] = c;
            if (c) {
                c->SetBox(segmentWidth, width * heights[i], 0);
                c->m_Centre = Vector3(screenPosition.x + segmentWidth * segmentOffsets[i], screenPosition.y, 0);
                c->m_Passive = alternate;
            }
            alternate = !alternate;
        }
    }
    scalingIn = true;
    timer = 0;
    state = 1;
}

void EffectActor::Fly(float dt)
{
    if (scalingIn) {
        timer += dt;
        if (timer < kScaleTime) {
            SetVisualScale(Easing::InQuad(scale * 0.5f, scale, timer / kScaleTime));
        } else {
            SetVisualScale(scale);
            scalingIn = false;
        }
    }
    distance += speed * dt;
    position.x += direction.x * speed * dt;
    position.z += direction.z * speed * dt;
    Place();
    if (!hostile && distance >= GetStatics().burstDistance[level]) {
        Finish(true);
        return;
    }
    if (IsBeyondInnerBounds()) {
        DropSegments();
        m_Age = 0;
        state = 3;
    } else {
        if (slowTimer > 0.00001f) {
            slowTimer -= dt;
            speed = std::fmax(kSlowSpeed, speed - kAcceleration * dt);
        } else {
            speed = std::fmin(maxSpeed, speed + kAcceleration * dt);
        }
        if (emitTimer > 0.00001f) {
            emitTimer -= dt;
        } else {
            emitTimer += kEmitInterval;
            if (emitParticles && particles)
                particles->Emit(3);
        }
        if (hostile) {
            if (segments[0])
                segments[0]->m_Centre = screenPosition;
        } else {
            bool passive = alternate;
            for (int32_t i = 0; i < segmentCount; ++i) {
                if (segments[i]) {
                    segments[i]->m_Centre =
                        Vector3(screenPosition.x + segmentWidth * segmentOffsets[i], screenPosition.y, 0);
                    segments[i]->m_Passive = passive;
                }
                passive = !passive;
            }
            Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem;
            if (system && system->GetSweepHalf() == phaseTag)
                alternate = !alternate;
        }
    }
    if (hostile || !emitParticles || burstCount >= kMaxBursts)
        return;
    burstTimer += dt;
    if (burstTimer > kBurstInterval) {
        burstTimer -= kBurstInterval;
        burstCount += 1;
        const float r = VorlaEngine::Random::Range(15.0f, 25.0f);
        const float f = GetStatics().levelSize[level];
        const Vector3 saved = screenPosition;
        screenPosition = Vector3(saved.x + f * 47.5f * direction.x, saved.y + f * 47.5f * direction.z, saved.z);
        // The spark effects take (sparkRotation, -r / r, spin, f) through their own start
        // operation once their class exists; the pool objects are placed here.
        SpawnEffect(kSparkEffect);
        SpawnEffect(kSparkEffect);
        (void)r;
        screenPosition = saved;
    }
}

void EffectActor::Finish(bool withBlast)
{
    if (withBlast) {
        if (Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem) {
            ReleaseBlast();
            blastCollider = system->Register(kBlastGroup, Ref<ICollisionOwner>(this), blastHitHandler, -1);
            if (blastCollider) {
                blastCollider->SetCircle(kBlastRadius);
                blastCollider->m_Centre = screenPosition;
            }
        }
    }
    if (level > 0)
        SpawnEffect(kChargeEffect);
    // The property-block effect's colour (SetColorVector(0, hostile, 1)) belongs to its class.
    SpawnEffect(kPropertyBlockEffect);
    DropSegments();
    timer = 0;
    state = 2;
}

bool EffectActor::IsBeyondInnerBounds()
{
    const Vector2 b = GetStatics().innerBounds;
    return std::fabs(screenPosition.x) > b.x || std::fabs(screenPosition.y) > b.y;
}

bool EffectActor::IsBeyondOuterBounds()
{
    const Vector2 b = GetStatics().outerBounds;
    return std::fabs(screenPosition.x) > b.x || std::fabs(screenPosition.y) > b.y;
}

void EffectActor::RefundEnergy(Ref<Collider> mine, Ref<Collider> bullet)
{
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Ref<Player> player;
    if (!players || !players->TryGetPlayer(ownerIndex, player) || player->GetEnergyRoom() <= 0)
        return;
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    Ref<ItemPool> items = InGameSystem::GetStatics().itemPool;
    Ref<Actor> item;
    if (control && control->fieldCamera && items) {
        const Vector3 world = control->ViewportToWorld(bullet->m_Centre);
        if (items->Spawn(kEnergyItemRow, item, world.x, world.y, world.z)) {
            // The energy item's two start operations (heading from the bomb's collider to
            // the bullet, then homing on the player) belong to the item class.
            (void)mine;
            return;
        }
    }
    player->AddItemFromTable(kEnergyItemRow, 0);
}

void EffectActor::OnBlastHit(Ref<Collider> mine, Ref<Collider> other)
{
    if (!other || other->m_Group != kBulletGroup)
        return;
    if (IClearable* bullet = dynamic_cast<IClearable*>(other->m_Owner.Get()))
        bullet->Cancel(true, 3, 0);
    if (state != 2)
        RefundEnergy(mine, other);
}

void EffectActor::OnSegmentHit(Ref<Collider> mine, Ref<Collider> other)
{
    if (!other)
        return;
    if (other->m_Group == kBulletGroup) {
        if (IClearable* bullet = dynamic_cast<IClearable*>(other->m_Owner.Get()))
            bullet->Cancel(true, 3, 0);
        RefundEnergy(mine, other);
        if (Ref<ScoreCounter> score = InGameSystem::GetStatics().score)
            score->AddCombo(1);
        return;
    }
    if (other->m_Group != kEnemyGroup || !other->m_Owner)
        return;
    if (other->m_Owner->HasFlag(kBombImmune)) {
        if (state == 2)
            return;
        Finish(false);
        Ref<InGameSettings> settings = InGameSystem::GetStatics().settings;
        const int32_t perLevel = settings ? std::max(1, settings->settingL) : 1;
        const int32_t n = energyItemValue == 0 ? 0 : ((level + 1) * 8 * perLevel) / (energyItemValue * 10);
        DropEnergyRefund(n);
    } else if (!scalingIn) {
        slowTimer = kSlowTime;
    }
}

void EffectActor::DropEnergyRefund(int32_t count)
{
    refundedItems += count;
    // The parts enemy's DropEnergyItems(player 0, count, true, position) drops them as items;
    // until it is reachable here the energy goes to the owner directly.
    Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager;
    Ref<Player> player;
    if (!players || !players->TryGetPlayer(ownerIndex, player))
        return;
    for (int32_t i = 0; i < count; ++i)
        player->AddItemFromTable(kEnergyItemRow, 0);
}

void EffectActor::OnHostileHit(Ref<Collider>, Ref<Collider> other)
{
    if (!other || state != 1)
        return;
    switch (other->m_Group) {
    case kCraftGroup:
        Finish(false);
        break;
    case kSegmentGroup:
        if (EffectActor* bomb = dynamic_cast<EffectActor*>(other->m_Owner.Get())) {
            // The level field is 0-based: a level-1 or guard bomb (0) ends too.
            if (bomb->level <= 0 && bomb->state != 2)
                bomb->Finish(false);
        }
        Finish(false);
        break;
    case kShotGroup:
        if (IClearable* shot = dynamic_cast<IClearable*>(other->m_Owner.Get()))
            shot->Cancel(false, 3, 0);
        if (Ref<InGameControl> control = InGameSystem::GetStatics().control) {
            control->EmitRotated(false, true, other->m_Centre.x, other->m_Centre.y, other->m_Angle + 180);
            control->EmitAt(other->m_Centre.x, other->m_Centre.y, other->m_Angle);
        }
        break;
    default:
        break;
    }
}

} // namespace Game::InGame

using Game::InGame::EffectActor;
using Game::InGame::PlainDataAssetA;

TARNIC_DEFINE_CLASS(Game::InGame::EffectActor, "Game.InGame", "EffectActor", [](TarnicClassBuilder& b) {
    typedef EffectActor::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, levelSize);
    TARNIC_STATIC_FIELD(b, S, segmentCounts);
    TARNIC_STATIC_FIELD(b, S, burstDistance);
    TARNIC_STATIC_FIELD(b, S, segmentHeights);
    TARNIC_STATIC_FIELD(b, S, segmentOffsetTable);
    TARNIC_STATIC_FIELD(b, S, innerBounds);
    TARNIC_STATIC_FIELD(b, S, outerBounds);
    b.StaticConstructor(&EffectActor::StaticConstructor);
    TARNIC_IMPLEMENTS(b, EffectActor, Game::InGame::ICollisionOwner);
    TARNIC_IMPLEMENTS(b, EffectActor, Game::InGame::IClearable);
    b.Field("forwardAxis", &EffectActor::forwardAxis);
    b.Field("timePropertyId", &EffectActor::timePropertyId);
    b.Field("propertyBlock", &EffectActor::propertyBlock);
    b.Field("visualObject", &EffectActor::visualObject);
    b.Field("speed", &EffectActor::speed);
    b.Field("visualTransform", &EffectActor::visualTransform);
    b.Field("screenPosition", &EffectActor::screenPosition);
    b.Field("meshRenderer", &EffectActor::meshRenderer);
    b.Field("particles", &EffectActor::particles);
    b.Field("segmentOffsets", &EffectActor::segmentOffsets);
    b.Field("ownerIndex", &EffectActor::ownerIndex);
    b.Field("level", &EffectActor::level);
    b.Field("slowTimer", &EffectActor::slowTimer);
    b.Field("emitTimer", &EffectActor::emitTimer);
    b.Field("shaderTime", &EffectActor::shaderTime);
    b.Field("baseStartSize", &EffectActor::baseStartSize);
    b.Field("baseStartLifetime", &EffectActor::baseStartLifetime);
    b.Field("maxSpeed", &EffectActor::maxSpeed);
    b.Field("scalingIn", &EffectActor::scalingIn);
    b.Field("timer", &EffectActor::timer);
    b.Field("scale", &EffectActor::scale);
    b.Field("state", &EffectActor::state);
    b.Field("chargeEffect", &EffectActor::chargeEffect);
    b.Field("chargeId", &EffectActor::chargeId);
    b.Field("direction", &EffectActor::direction);
    b.Field("sparkRotation", &EffectActor::sparkRotation);
    b.Field("burstTimer", &EffectActor::burstTimer);
    b.Field("burstCount", &EffectActor::burstCount);
    b.Field("spinAngle", &EffectActor::spinAngle);
    b.Field("distance", &EffectActor::distance);
    b.Field("segmentCount", &EffectActor::segmentCount);
    b.Field("alternate", &EffectActor::alternate);
    b.Field("phaseTag", &EffectActor::phaseTag);
    b.Field("hostile", &EffectActor::hostile);
    b.Field("position", &EffectActor::position);
    b.Field("energyItemValue", &EffectActor::energyItemValue);
    b.Field("emitParticles", &EffectActor::emitParticles);
    b.Field("segmentWidth", &EffectActor::segmentWidth);
    b.Field("segments", &EffectActor::segments);
    b.Field("blastCollider", &EffectActor::blastCollider);
    b.Field("segmentHitHandler", &EffectActor::segmentHitHandler);
    b.Field("hostileHitHandler", &EffectActor::hostileHitHandler);
    b.Field("blastHitHandler", &EffectActor::blastHitHandler);
    b.Field("flags", &EffectActor::flags);
    b.Field("ownerId", &EffectActor::ownerId);
    b.Field("hitPoints", &EffectActor::hitPoints);
    b.Field("contactDamage", &EffectActor::contactDamage);
    b.Field("refundedItems", &EffectActor::refundedItems);
    TarnicAddConstructor<EffectActor>(b);
    TARNIC_METHOD(b, EffectActor, SetupBomb);
    TARNIC_METHOD(b, EffectActor, SetupHostile);
    TARNIC_METHOD(b, EffectActor, OnSegmentHit);
    TARNIC_METHOD(b, EffectActor, OnHostileHit);
    TARNIC_METHOD(b, EffectActor, OnBlastHit);
})

TARNIC_DEFINE_CLASS(Game::InGame::PlainDataAssetA, "Game.InGame", "PlainDataAssetA",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<PlainDataAssetA>(b); })
