// The animation module's interface to the rest of the engine (its slot is
// GetAnimationInterface, null without the module): bindings registered by (class id,
// binding kind) and found again when clips are bound.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/modules/ModuleInterfaces.h"

class IAnimationBinding;

class IAnimation
{
public:
    // A later registration of the same class id and kind replaces the earlier one.
    virtual void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) = 0;
    virtual void UnregisterBinding(int32_t classID, int32_t kind) = 0;
    virtual IAnimationBinding* FindBinding(int32_t classID, int32_t kind) const = 0;

protected:
    ~IAnimation() = default;
};

// The module this library provides: the binding registry. A start-up callback installs it
// in the slot and the shut-down callback removes it; the object itself stays for the
// process, so clean-up that runs later can still unregister.
class AnimationModule final : public IAnimation
{
public:
    AnimationModule();

    void RegisterBinding(int32_t classID, int32_t kind, IAnimationBinding* binding) override;
    void UnregisterBinding(int32_t classID, int32_t kind) override;
    IAnimationBinding* FindBinding(int32_t classID, int32_t kind) const override;

private:
    struct Entry
    {
        int32_t classID;
        int32_t kind;
        IAnimationBinding* binding;
    };
    dynamic_array<Entry> m_Bindings;
};

AnimationModule& GetAnimationModule();
