#include "Runtime/camera/Renderer.h"

#include "Runtime/objects/EngineClassRegistration.h"

VORLA_IMPLEMENT_ABSTRACT_OBJECT_CLASS(Renderer)
VORLA_REGISTER_ENGINE_CLASS(Renderer, nullptr, nullptr, nullptr);

Renderer::Renderer(MemoryLabel label, CreationMode mode) : Component(label, mode) {}

Renderer::~Renderer() = default;
