// What the holders of a shader's material data keep of the shader: the shader while it
// lives, null once it is destroyed. A frame's render nodes hold material data (read by the
// render loops and their jobs) while a script may destroy the shader; through this record
// they find it gone instead of reading freed memory. Made by the shader on first need,
// cleared by its destruction on the main thread, freed with its last reference.
#pragma once

#include <atomic>

#include "Runtime/foundation/threads/ThreadSharedObject.h"

class Shader;

class ShaderLifetime : public ThreadSharedObject
{
public:
    explicit ShaderLifetime(Shader* shader) : m_Shader(shader) {}

    Shader* Get() const { return m_Shader.load(std::memory_order_acquire); }
    void Clear() { m_Shader.store(nullptr, std::memory_order_release); }

private:
    std::atomic<Shader*> m_Shader;
};
