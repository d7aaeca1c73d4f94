// The allocator interface through which the animation runtime makes and frees its records,
// and the engine's labelled form of it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace velmora::memory {

class Allocator
{
public:
    virtual void* Allocate(size_t size, size_t align) = 0;
    virtual void Deallocate(void* ptr) = 0;

protected:
    ~Allocator() = default;
};

// Allocates under one memory label; running out of memory ends the process (the labelled
// allocation is asked with no options), so Allocate never returns null.
class VelmoraAllocator final : public Allocator
{
public:
    explicit VelmoraAllocator(uint32_t label) : m_Label(label) {}

    void* Allocate(size_t size, size_t align) override;
    void Deallocate(void* ptr) override;

    uint32_t GetLabel() const { return m_Label; }

private:
    uint32_t m_Label;
};

} // namespace velmora::memory
