#include "Runtime/animation/Avatar.h"

#include "Runtime/animation/runtime/AvatarConstant.h"
#include "Runtime/animation/runtime/Human.h"
#include "Runtime/animation/runtime/Skeleton.h"

void Avatar::CleanupOnMainThread()
{
    m_Dependencies.Release();
    NamedObject::CleanupOnMainThread();
}

void Avatar::SetConstant(velmora::animation::AvatarConstant* constant)
{
    if (constant == m_Constant)
        return;
    m_Constant = constant;
    m_Dependencies.NotifyChanged();
}

velmora::animation::AvatarConstant* Avatar::GetConstant(const Avatar* avatar)
{
    return avatar != nullptr ? avatar->m_Constant : nullptr;
}

bool Avatar::IsHuman(const Avatar* avatar)
{
    const velmora::animation::AvatarConstant* constant = GetConstant(avatar);
    if (constant == nullptr)
        return false;
    const velmora::human::HumanConstant* human = constant->m_Human.Get();
    if (human == nullptr)
        return false;
    const velmora::skeleton::Skeleton* skeleton = human->m_HumanSkeleton.Get();
    return skeleton != nullptr && skeleton->m_Count > 0;
}
