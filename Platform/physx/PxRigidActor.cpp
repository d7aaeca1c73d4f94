#include "Platform/physx/PxRigidActor.h"

#include <algorithm>

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include "Platform/physx/PxKitInternal.h"
#include "Platform/physx/PxMeshes.h"

namespace physx {

namespace {

int s_ActorSerial = 0;

PxShapeImpl* NewShape(const PxGeometry& geometry, PxMaterial& material)
{
    PxShapeImpl* shape = new PxShapeImpl();
    shape->material = &material;
    shape->type = geometry.getType();
    switch (shape->type) {
    case PxGeometryType::eBOX:
        shape->halfExtents = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        break;
    case PxGeometryType::eSPHERE:
        shape->radius = static_cast<const PxSphereGeometry&>(geometry).radius;
        break;
    case PxGeometryType::eCAPSULE:
        shape->radius = static_cast<const PxCapsuleGeometry&>(geometry).radius;
        shape->halfHeight = static_cast<const PxCapsuleGeometry&>(geometry).halfHeight;
        break;
    case PxGeometryType::eTRIANGLEMESH: {
        const auto& meshGeometry = static_cast<const PxTriangleMeshGeometry&>(geometry);
        shape->mesh = new btTriangleMesh();
        if (PxTriangleMesh* cooked = meshGeometry.triangleMesh) {
            cooked->acquireReference();
            shape->triangleMesh = cooked;
            const PxVec3* vertices = cooked->getVertices();
            const uint32_t* triangles = cooked->getTriangles();
            const PxVec3& s = meshGeometry.scale;
            for (uint32_t t = 0; t < cooked->getNbTriangles(); ++t) {
                btVector3 corners[3];
                for (int c = 0; c < 3; ++c) {
                    const PxVec3& v = vertices[triangles[t * 3 + c]];
                    corners[c] = btVector3(v.x * s.x, v.y * s.y, v.z * s.z);
                }
                shape->mesh->addTriangle(corners[0], corners[1], corners[2]);
            }
            break;
        }
        for (uint32_t t = 0; t < meshGeometry.triangleCount; ++t) {
            btVector3 corners[3];
            for (int c = 0; c < 3; ++c) {
                const uint32_t index = meshGeometry.indices[t * 3 + c];
                const PxVec3 v = index < meshGeometry.vertexCount ? meshGeometry.vertices[index] : PxVec3();
                corners[c] =
                    btVector3(v.x * meshGeometry.scale.x, v.y * meshGeometry.scale.y, v.z * meshGeometry.scale.z);
            }
            shape->mesh->addTriangle(corners[0], corners[1], corners[2]);
        }
        break;
    }
    case PxGeometryType::eCONVEXMESH: {
        const auto& convexGeometry = static_cast<const PxConvexMeshGeometry&>(geometry);
        shape->convexMesh = convexGeometry.convexMesh;
        shape->meshScale = convexGeometry.scale;
        if (shape->convexMesh != nullptr)
            shape->convexMesh->acquireReference();
        break;
    }
    case PxGeometryType::eHEIGHTFIELD: {
        const auto& fieldGeometry = static_cast<const PxHeightFieldGeometry&>(geometry);
        shape->heightField = fieldGeometry.heightField;
        shape->meshScale = PxVec3(fieldGeometry.rowScale, 1.0f, fieldGeometry.columnScale);
        shape->heightScale = fieldGeometry.heightScale;
        if (shape->heightField != nullptr)
            shape->heightField->acquireReference();
        break;
    }
    default:
        break;
    }
    shape->BuildBulletShape();
    return shape;
}

} // namespace

void PxShapeImpl::BuildBulletShape()
{
    delete bullet;
    switch (type) {
    case PxGeometryType::eBOX:
        bullet = new btBoxShape(ToBullet(halfExtents));
        break;
    case PxGeometryType::eSPHERE:
        bullet = new btSphereShape(radius);
        break;
    case PxGeometryType::eCAPSULE:
        bullet = new btCapsuleShapeX(radius, 2.0f * halfHeight);
        break;
    case PxGeometryType::eTRIANGLEMESH:
        bullet = mesh != nullptr && mesh->getNumTriangles() > 0 ? new btBvhTriangleMeshShape(mesh, true)
                                                                : static_cast<btCollisionShape*>(new btEmptyShape());
        break;
    case PxGeometryType::eCONVEXMESH:
        if (convexMesh != nullptr && convexMesh->getNbVertices() > 0) {
            auto* hull = new btConvexHullShape(&convexMesh->getVertices()[0].x,
                                               static_cast<int>(convexMesh->getNbVertices()), sizeof(PxVec3));
            hull->setLocalScaling(ToBullet(meshScale));
            hull->setMargin(0.0f);
            bullet = hull;
        } else {
            bullet = new btEmptyShape();
        }
        break;
    case PxGeometryType::eHEIGHTFIELD:
        if (heightField != nullptr) {
            const int rows = static_cast<int>(heightField->getNbRows());
            const int columns = static_cast<int>(heightField->getNbColumns());
            auto* field = new btHeightfieldTerrainShape(rows, columns, heightField->m_Heights, heightField->m_Minimum,
                                                        heightField->m_Maximum, 1, false);
            field->setLocalScaling(btVector3(meshScale.x, heightScale, meshScale.z));
            bullet = field;
            // Bullet centres the field on its bounds; the kit's starts at sample (0, 0).
            bulletOffset.setIdentity();
            bulletOffset.setOrigin(btVector3(0.5f * static_cast<float>(rows - 1) * meshScale.x,
                                             0.5f * (heightField->m_Minimum + heightField->m_Maximum) * heightScale,
                                             0.5f * static_cast<float>(columns - 1) * meshScale.z));
        } else {
            bullet = new btEmptyShape();
        }
        break;
    default:
        bullet = new btEmptyShape();
        break;
    }
    bullet->setUserPointer(this);
}

PxShapeImpl::~PxShapeImpl()
{
    delete bullet;
    delete mesh;
    if (triangleMesh != nullptr)
        triangleMesh->release();
    if (convexMesh != nullptr)
        convexMesh->release();
    if (heightField != nullptr)
        heightField->release();
}

PxShape* PxPhysics::createShape(const PxGeometry& geometry, PxMaterial& material)
{
    return &NewShape(geometry, material)->handle;
}

PxRigidActor* PxShape::getActor() const
{
    return m_Impl->actor != nullptr ? m_Impl->actor->handle : nullptr;
}

void PxShape::setSimulationFilterData(const PxFilterData& data)
{
    m_Impl->simulation = data;
    // Pairs are filtered again with the new data.
    if (m_Impl->actor != nullptr && m_Impl->actor->inWorld) {
        m_Impl->actor->RemoveFromWorld();
        m_Impl->actor->AddToWorld();
    }
}

PxFilterData PxShape::getSimulationFilterData() const
{
    return m_Impl->simulation;
}

void PxShape::setQueryFilterData(const PxFilterData& data)
{
    m_Impl->query = data;
}

PxFilterData PxShape::getQueryFilterData() const
{
    return m_Impl->query;
}

PxGeometryType::Enum PxShape::getGeometryType() const
{
    return m_Impl->type;
}

bool PxShape::getCapsuleGeometry(PxCapsuleGeometry& geometry) const
{
    if (m_Impl->type != PxGeometryType::eCAPSULE)
        return false;
    geometry = PxCapsuleGeometry(m_Impl->radius, m_Impl->halfHeight);
    return true;
}

bool PxShape::getBoxGeometry(PxBoxGeometry& geometry) const
{
    if (m_Impl->type != PxGeometryType::eBOX)
        return false;
    geometry = PxBoxGeometry(m_Impl->halfExtents);
    return true;
}

bool PxShape::getSphereGeometry(PxSphereGeometry& geometry) const
{
    if (m_Impl->type != PxGeometryType::eSPHERE)
        return false;
    geometry = PxSphereGeometry(m_Impl->radius);
    return true;
}

bool PxShape::getTriangleMeshGeometry(PxTriangleMeshGeometry& geometry) const
{
    if (m_Impl->type != PxGeometryType::eTRIANGLEMESH)
        return false;
    geometry = PxTriangleMeshGeometry(m_Impl->triangleMesh);
    return true;
}

void PxShape::setGeometry(const PxGeometry& geometry)
{
    if (geometry.getType() != m_Impl->type)
        return;
    switch (m_Impl->type) {
    case PxGeometryType::eBOX:
        m_Impl->halfExtents = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        break;
    case PxGeometryType::eSPHERE:
        m_Impl->radius = static_cast<const PxSphereGeometry&>(geometry).radius;
        break;
    case PxGeometryType::eCAPSULE:
        m_Impl->radius = static_cast<const PxCapsuleGeometry&>(geometry).radius;
        m_Impl->halfHeight = static_cast<const PxCapsuleGeometry&>(geometry).halfHeight;
        break;
    default:
        return;
    }
    if (m_Impl->actor != nullptr) {
        PxActorImpl* actor = m_Impl->actor;
        actor->RemoveFromWorld();
        m_Impl->BuildBulletShape();
        actor->Rebuild();
    } else {
        m_Impl->BuildBulletShape();
    }
}

void PxShape::setFlag(PxShapeFlag::Enum flag, bool value)
{
    m_Impl->flags = value ? static_cast<uint8_t>(m_Impl->flags | flag) : static_cast<uint8_t>(m_Impl->flags & ~flag);
    if (m_Impl->actor != nullptr)
        m_Impl->actor->Rebuild();
}

uint8_t PxShape::getFlags() const
{
    return m_Impl->flags;
}

void PxShape::setLocalPose(const PxTransform& pose)
{
    m_Impl->localPose = pose;
    if (m_Impl->actor != nullptr)
        m_Impl->actor->Rebuild();
}

PxTransform PxShape::getLocalPose() const
{
    return m_Impl->localPose;
}

void PxShape::setContactOffset(float offset)
{
    m_Impl->contactOffset = offset;
}

float PxShape::getContactOffset() const
{
    return m_Impl->contactOffset;
}

PxMaterial* PxShape::getMaterial() const
{
    return m_Impl->material;
}

void PxShape::setMaterial(PxMaterial& material)
{
    m_Impl->material = &material;
}

void PxShape::release()
{
    if (m_Impl->actor != nullptr)
        m_Impl->actor->handle->detachShape(*this);
    delete m_Impl;
}

PxActorImpl::PxActorImpl(PxActorType::Enum actorType) : type(actorType), serial(++s_ActorSerial)
{
    if (type == PxActorType::eRIGID_STATIC)
        handle = PxKitNew<PxRigidStatic>(this);
    else
        handle = PxKitNew<PxRigidDynamic>(this);
    compound = new btCompoundShape(false);
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, compound);
    body = new btRigidBody(info);
    body->setUserPointer(this);
    body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
    ApplyMass();
}

PxActorImpl::~PxActorImpl()
{
    delete body;
    delete compound;
    if (type == PxActorType::eRIGID_STATIC)
        PxKitDelete(static_cast<PxRigidStatic*>(handle));
    else
        PxKitDelete(static_cast<PxRigidDynamic*>(handle));
}

PxTransform PxActorImpl::BodyPose() const
{
    return FromBullet(body->getWorldTransform()).transform(centreOfMass.getInverse());
}

void PxActorImpl::ApplyMass()
{
    int flags =
        body->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT |
                                      btCollisionObject::CF_NO_CONTACT_RESPONSE);
    bool allTriggers = !shapes.empty();
    for (const PxShapeImpl* shape : shapes)
        allTriggers = allTriggers && shape->IsTrigger();
    if (allTriggers)
        flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    if (type == PxActorType::eRIGID_STATIC) {
        body->setCollisionFlags(flags | btCollisionObject::CF_STATIC_OBJECT);
        body->setMassProps(0.0f, btVector3(0, 0, 0));
    } else if (kinematic) {
        body->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setMassProps(0.0f, btVector3(0, 0, 0));
        body->setActivationState(DISABLE_DEACTIVATION);
    } else {
        body->setCollisionFlags(flags);
        body->setMassProps(mass, ToBullet(inertia));
        if (body->getActivationState() == DISABLE_DEACTIVATION)
            body->forceActivationState(ACTIVE_TAG);
        body->setSleepingThresholds(sleepThreshold * 160.0f, sleepThreshold * 200.0f);
    }
    body->updateInertiaTensor();
}

void PxActorImpl::Rebuild()
{
    const bool wasInWorld = inWorld;
    RemoveFromWorld();
    while (compound->getNumChildShapes() > 0)
        compound->removeChildShapeByIndex(compound->getNumChildShapes() - 1);
    const PxTransform toBody = centreOfMass.getInverse();
    for (PxShapeImpl* shape : shapes)
        compound->addChildShape(ToBullet(toBody.transform(shape->localPose)) * shape->bulletOffset, shape->bullet);
    compound->recalculateLocalAabb();
    body->setCollisionShape(compound);
    body->setWorldTransform(ToBullet(pose.transform(centreOfMass)));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    ApplyMass();
    if (wasInWorld || scene != nullptr)
        AddToWorld();
}

void PxActorImpl::AddToWorld()
{
    // A body without shapes stays out of the world: Bullet cannot bound it.
    if (inWorld || scene == nullptr || shapes.empty())
        return;
    scene->world->addRigidBody(body);
    inWorld = true;
}

void PxActorImpl::RemoveFromWorld()
{
    if (!inWorld)
        return;
    scene->world->removeRigidBody(body);
    inWorld = false;
}

PxRigidDynamic* PxPhysics::createRigidDynamic(const PxTransform& pose)
{
    PxActorImpl* actor = new PxActorImpl(PxActorType::eRIGID_DYNAMIC);
    actor->pose = pose;
    actor->Rebuild();
    return static_cast<PxRigidDynamic*>(actor->handle);
}

PxRigidStatic* PxPhysics::createRigidStatic(const PxTransform& pose)
{
    PxActorImpl* actor = new PxActorImpl(PxActorType::eRIGID_STATIC);
    actor->pose = pose;
    actor->Rebuild();
    return static_cast<PxRigidStatic*>(actor->handle);
}

PxActorType::Enum PxActor::getType() const
{
    return m_Impl->type;
}

PxScene* PxActor::getScene() const
{
    return m_Impl->scene != nullptr ? &m_Impl->scene->handle : nullptr;
}

void PxActor::release()
{
    PxActorImpl* impl = m_Impl;
    if (impl->scene != nullptr) {
        // Joints on the actor lose their constraint: they stay as broken joints.
        auto& joints = impl->scene->joints;
        for (size_t i = 0; i < joints.size();) {
            PxJoint* joint = joints[i];
            if (joint->getActor0() != this && joint->getActor1() != this) {
                ++i;
                continue;
            }
            impl->scene->world->removeConstraint(joint->m_Bullet);
            joint->DropConstraint();
            joints.erase(joints.begin() + static_cast<std::ptrdiff_t>(i));
        }
        for (PxShapeImpl* shape : impl->shapes)
            impl->scene->ShapeRemoved(shape, true);
        impl->scene->handle.removeActor(*this);
    }
    for (PxShapeImpl* shape : impl->shapes) {
        shape->actor = nullptr;
        delete shape;
    }
    impl->shapes.clear();
    delete impl;
}

PxTransform PxRigidActor::getGlobalPose() const
{
    return m_Impl->pose;
}

void PxRigidActor::setGlobalPose(const PxTransform& pose, bool autowake)
{
    m_Impl->pose = pose;
    btRigidBody* body = m_Impl->body;
    body->setWorldTransform(ToBullet(pose.transform(m_Impl->centreOfMass)));
    body->setInterpolationWorldTransform(body->getWorldTransform());
    if (m_Impl->inWorld)
        m_Impl->scene->world->updateSingleAabb(body);
    if (autowake && m_Impl->type == PxActorType::eRIGID_DYNAMIC && !m_Impl->kinematic)
        body->activate(true);
}

void PxRigidActor::attachShape(PxShape& shape)
{
    PxShapeImpl* impl = shape.impl();
    if (impl->actor != nullptr)
        return;
    impl->actor = m_Impl;
    m_Impl->shapes.push_back(impl);
    m_Impl->Rebuild();
}

void PxRigidActor::detachShape(PxShape& shape)
{
    PxShapeImpl* impl = shape.impl();
    if (impl->actor != m_Impl)
        return;
    if (m_Impl->scene != nullptr)
        m_Impl->scene->ShapeRemoved(impl, false);
    auto& shapes = m_Impl->shapes;
    shapes.erase(std::remove(shapes.begin(), shapes.end(), impl), shapes.end());
    impl->actor = nullptr;
    m_Impl->Rebuild();
}

uint32_t PxRigidActor::getNbShapes() const
{
    return static_cast<uint32_t>(m_Impl->shapes.size());
}

uint32_t PxRigidActor::getShapes(PxShape** buffer, uint32_t size, uint32_t start) const
{
    uint32_t copied = 0;
    for (size_t i = start; i < m_Impl->shapes.size() && copied < size; ++i)
        buffer[copied++] = &m_Impl->shapes[i]->handle;
    return copied;
}

PxRigidActor* PxRigidActor::isRigidDynamicActor()
{
    return m_Impl->type == PxActorType::eRIGID_DYNAMIC ? this : nullptr;
}

void PxRigidDynamic::setMass(float mass)
{
    m_Impl->mass = mass;
    m_Impl->ApplyMass();
}

float PxRigidDynamic::getMass() const
{
    return m_Impl->mass;
}

void PxRigidDynamic::setMassSpaceInertiaTensor(const PxVec3& tensor)
{
    m_Impl->inertia = tensor;
    m_Impl->ApplyMass();
}

PxVec3 PxRigidDynamic::getMassSpaceInertiaTensor() const
{
    return m_Impl->inertia;
}

void PxRigidDynamic::setCMassLocalPose(const PxTransform& pose)
{
    m_Impl->centreOfMass = pose;
    m_Impl->Rebuild();
}

PxTransform PxRigidDynamic::getCMassLocalPose() const
{
    return m_Impl->centreOfMass;
}

PxVec3 PxRigidDynamic::getLinearVelocity() const
{
    return FromBullet(m_Impl->body->getLinearVelocity());
}

void PxRigidDynamic::setLinearVelocity(const PxVec3& velocity, bool autowake)
{
    m_Impl->body->setLinearVelocity(ToBullet(velocity));
    if (autowake && !m_Impl->kinematic)
        m_Impl->body->activate(true);
}

PxVec3 PxRigidDynamic::getAngularVelocity() const
{
    return FromBullet(m_Impl->body->getAngularVelocity());
}

void PxRigidDynamic::setAngularVelocity(const PxVec3& velocity, bool autowake)
{
    m_Impl->body->setAngularVelocity(ToBullet(velocity));
    if (autowake && !m_Impl->kinematic)
        m_Impl->body->activate(true);
}

void PxRigidDynamic::setRigidBodyFlag(PxRigidBodyFlag::Enum flag, bool value)
{
    if (flag != PxRigidBodyFlag::eKINEMATIC || m_Impl->kinematic == value)
        return;
    m_Impl->kinematic = value;
    m_Impl->hasTarget = false;
    m_Impl->Rebuild();
}

uint8_t PxRigidDynamic::getRigidBodyFlags() const
{
    return m_Impl->kinematic ? PxRigidBodyFlag::eKINEMATIC : 0;
}

bool PxRigidDynamic::isSleeping() const
{
    return m_Impl->body->getActivationState() == ISLAND_SLEEPING;
}

void PxRigidDynamic::wakeUp()
{
    m_Impl->body->activate(true);
}

void PxRigidDynamic::putToSleep()
{
    if (m_Impl->kinematic)
        return;
    m_Impl->body->setLinearVelocity(btVector3(0, 0, 0));
    m_Impl->body->setAngularVelocity(btVector3(0, 0, 0));
    m_Impl->body->setActivationState(ISLAND_SLEEPING);
}

void PxRigidDynamic::setKinematicTarget(const PxTransform& target)
{
    if (!m_Impl->kinematic)
        return;
    m_Impl->target = target;
    m_Impl->hasTarget = true;
}

bool PxRigidDynamic::getKinematicTarget(PxTransform& target) const
{
    if (!m_Impl->kinematic || !m_Impl->hasTarget)
        return false;
    target = m_Impl->target;
    return true;
}

void PxRigidDynamic::setSleepThreshold(float threshold)
{
    m_Impl->sleepThreshold = threshold;
    m_Impl->ApplyMass();
}

float PxRigidDynamic::getSleepThreshold() const
{
    return m_Impl->sleepThreshold;
}

void PxRigidDynamic::setSolverIterationCounts(uint32_t, uint32_t) {}

btRigidBody* PxRigidDynamic::getBulletBody() const
{
    return m_Impl->body;
}

bool PxRigidBodyExt::updateMassAndInertia(PxRigidDynamic& body, float mass, const PxVec3* massLocalPose,
                                          bool includeNonSimShapes)
{
    PxActorImpl* actor = body.impl();
    // Volume-weighted centre and a box inertia around it from the shapes' bounds.
    btVector3 centre(0, 0, 0);
    float volume = 0.0f;
    btVector3 lo(BT_LARGE_FLOAT, BT_LARGE_FLOAT, BT_LARGE_FLOAT), hi(-BT_LARGE_FLOAT, -BT_LARGE_FLOAT, -BT_LARGE_FLOAT);
    for (const PxShapeImpl* shape : actor->shapes) {
        if (shape->IsTrigger() && !includeNonSimShapes)
            continue;
        btVector3 a, b;
        shape->bullet->getAabb(ToBullet(shape->localPose), a, b);
        const btVector3 size = b - a;
        const float v = std::max(size.x() * size.y() * size.z(), 1e-6f);
        centre += (a + b) * 0.5f * v;
        volume += v;
        lo.setMin(a);
        hi.setMax(b);
    }
    if (volume <= 0.0f) {
        actor->mass = 1.0f;
        actor->inertia = PxVec3(1.0f, 1.0f, 1.0f);
        actor->ApplyMass();
        return false;
    }
    centre /= volume;
    const btVector3 c = massLocalPose != nullptr ? ToBullet(*massLocalPose) : centre;
    const btVector3 extent = (hi - lo) + (c - (hi + lo) * 0.5f).absolute() * 2.0f;
    const float k = mass / 12.0f;
    actor->mass = mass;
    actor->inertia = PxVec3(k * (extent.y() * extent.y() + extent.z() * extent.z()),
                            k * (extent.x() * extent.x() + extent.z() * extent.z()),
                            k * (extent.x() * extent.x() + extent.y() * extent.y()));
    actor->centreOfMass = PxTransform(FromBullet(c), actor->centreOfMass.q);
    actor->Rebuild();
    return true;
}

void PxConstraint::getForce(PxVec3& linear, PxVec3& angular) const
{
    linear = PxVec3();
    angular = PxVec3();
    const btTypedConstraint* constraint = m_Joint->m_Bullet;
    if (constraint == nullptr || constraint->getJointFeedback() == nullptr)
        return;
    const btJointFeedback* feedback = constraint->getJointFeedback();
    linear = FromBullet(feedback->m_appliedForceBodyA);
    angular = FromBullet(feedback->m_appliedTorqueBodyA);
}

PxJoint::PxJoint(PxRigidActor* actor0, PxRigidActor* actor1) : m_Actors{actor0, actor1}, m_Constraint(*this) {}

PxJoint::~PxJoint()
{
    DropConstraint();
}

void PxJoint::DropConstraint()
{
    if (m_Bullet != nullptr) {
        delete m_Bullet->getJointFeedback();
        delete m_Bullet;
    }
    delete m_WorldAnchor;
    m_Bullet = nullptr;
    m_WorldAnchor = nullptr;
    m_Scene = nullptr;
    m_Broken = true;
}

void PxJoint::setBreakForce(float force, float)
{
    m_BreakForce = force;
}

PxJoint* PxFixedJointCreate(PxPhysics&, PxRigidActor* actor0, PxRigidActor* actor1)
{
    if (actor0 == nullptr)
        return nullptr;
    PxJoint* joint = PxKitNew<PxJoint>(actor0, actor1);
    btRigidBody& body0 = *actor0->impl()->body;
    // Bullet's shared fixed body would keep references past the kit's life: each joint to
    // the world gets an anchor of its own.
    if (actor1 == nullptr)
        joint->m_WorldAnchor = new btRigidBody(0.0f, nullptr, nullptr);
    btRigidBody& body1 = actor1 != nullptr ? *actor1->impl()->body : *joint->m_WorldAnchor;
    // The frames keep the bodies where they are now.
    const btTransform world0 = body0.getWorldTransform();
    const btTransform world1 = actor1 != nullptr ? body1.getWorldTransform() : btTransform::getIdentity();
    const btTransform frame0 = btTransform::getIdentity();
    const btTransform frame1 = world1.inverse() * world0;
    joint->m_Bullet = new btFixedConstraint(body0, body1, frame0, frame1);
    joint->m_Bullet->setJointFeedback(new btJointFeedback());
    return joint;
}

void PxScene::addJoint(PxJoint& joint)
{
    if (joint.m_Scene != nullptr || joint.m_Bullet == nullptr)
        return;
    joint.m_Scene = this;
    m_Impl->joints.push_back(&joint);
    m_Impl->world->addConstraint(joint.m_Bullet, true);
}

void PxJoint::release()
{
    if (m_Scene != nullptr && m_Bullet != nullptr) {
        PxSceneImpl* scene = m_Scene->impl();
        scene->world->removeConstraint(m_Bullet);
        scene->joints.erase(std::remove(scene->joints.begin(), scene->joints.end(), this), scene->joints.end());
    }
    PxKitDelete(this);
}

} // namespace physx
