// The avatar asset as the animation system sees it: a named object holding the avatar's
// runtime constant. The asset class itself (its storage and loading) is not part of the
// player; this stand-in holds a constant built in memory and is not registered.
#pragma once

#include "Runtime/objects/DependencyList.h"
#include "Runtime/objects/NamedObject.h"

namespace velmora::animation {
struct AvatarConstant;
}

class Avatar : public NamedObject
{
public:
    Avatar(MemoryLabel label, CreationMode mode) : NamedObject(label, mode) {}
    // The Animators bound to the avatar let go of its constant (they rebind without it); an
    // avatar freed without clean-up tells them through its list's destructor.
    void CleanupOnMainThread() override;

    // The constant stays its supplier's. A new constant is told to the dependants (the
    // Animators bound to the avatar rebind).
    void SetConstant(velmora::animation::AvatarConstant* constant);
    DependencyList& GetDependencies() { return m_Dependencies; }

    // Null for no avatar or an avatar without constant.
    static velmora::animation::AvatarConstant* GetConstant(const Avatar* avatar);
    // The avatar's constant has a human description with at least one skeleton node.
    static bool IsHuman(const Avatar* avatar);

private:
    velmora::animation::AvatarConstant* m_Constant = nullptr;
    DependencyList m_Dependencies;
};
