#include "Runtime/physics/2d/Joint2D.h"

#include <cmath>

#include "Runtime/objects/TypeRegistry.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Joint2D)

Joint2D::Joint2D(MemoryLabel label, CreationMode mode)
    : Behaviour(label, mode), m_Joint(nullptr), m_BreakForce(INFINITY), m_BreakTorque(INFINITY)
{
    m_BreakableNode.owner = this;
}

Joint2D::~Joint2D()
{
    m_BreakableNode.Unlink();
}

bool Joint2DBreaks(float breakForce, float breakTorque, float reactionForce, float reactionTorque)
{
    return (breakForce != INFINITY && breakForce < reactionForce) ||
           (breakTorque != INFINITY && breakTorque < reactionTorque);
}
