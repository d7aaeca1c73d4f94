#include "Runtime/physics/2d/ContactReceiver2D.h"

#include "Runtime/physics/2d/Physics2DManager.h"
#include "Runtime/physics/2d/Physics2DWorld.h"

ContactReceiver2D::ContactReceiver2D()
    : m_Contacts(kMemLabelPhysics2D), m_UseColliderMask(false), m_ColliderMask(0xFFFFFFFFu)
{
    m_ReceiverNode.owner = this;
    if (Physics2DManager* manager = GetCurrentPhysics2DManager())
        manager->AddContactReceiver(*this);
}

ContactReceiver2D::~ContactReceiver2D()
{
    m_ReceiverNode.Unlink();
}
