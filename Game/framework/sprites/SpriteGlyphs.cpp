#include "Game/framework/sprites/SpriteGlyphs.h"

#include <limits>
#include <string>

#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::SpriteGlyphs {

using VorlaEngine::Sprite;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

float Widest(Ref<Array<Ref<Sprite>>> sprites, float widest)
{
    for (int32_t i = 0; i < sprites->GetLength(); ++i) {
        Ref<Sprite> sprite = sprites[i];
        if (!VorlaEngine::Object::op_Implicit(sprite))
            continue;
        const float width = sprite->get_rect().width;
        if (width > widest)
            widest = width;
    }
    return widest;
}

void MakeGlyph(Ref<System::String> name, const GlyphStyle& style, Ref<Sprite> sprite, Ref<Transform> parent,
               Ref<Array<Ref<SpriteRenderer>>> renderers, Ref<Array<Ref<Transform>>> transforms, int32_t index)
{
    Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(name);
    object->set_layer(style.layer);
    Ref<SpriteRenderer> renderer = object->AddComponent<SpriteRenderer>();
    if (VorlaEngine::Object::op_Implicit(style.material))
        renderer->set_sharedMaterial(style.material);
    renderer->set_sortingLayerID(style.sortingLayerId);
    renderer->set_sortingOrder(style.sortingOrder);
    renderer->set_sprite(sprite);
    renderer->set_enabled(false);
    Ref<Transform> transform = object->get_transform();
    transform->SetParent(parent, false);
    renderers[index] = renderer;
    transforms[index] = transform;
}

void DestroyAll(Ref<Array<Ref<Transform>>> transforms)
{
    if (!transforms)
        return;
    for (int32_t i = 0; i < transforms->GetLength(); ++i) {
        Ref<Transform> transform = transforms[i];
        if (VorlaEngine::Object::op_Implicit(transform))
            VorlaEngine::Object::DestroyImmediate(transform->get_gameObject());
    }
}

void DestroyNamed(Ref<VorlaEngine::Component> owner, const char* literal)
{
    Ref<System::String> part = tarnic_string_new(literal);
    Ref<VorlaEngine::GameObject> self = owner->get_gameObject();
    Ref<Array<Ref<Transform>>> found = self->GetComponentsInChildren<Transform>(true);
    for (int32_t i = 0; i < found->GetLength(); ++i) {
        Ref<Transform> transform = found[i];
        // A parent destroyed earlier took its children with it.
        if (!VorlaEngine::Object::op_Implicit(transform))
            continue;
        Ref<VorlaEngine::GameObject> object = transform->get_gameObject();
        if (object.Get() != self.Get() && object->get_name()->Contains(part))
            VorlaEngine::Object::DestroyImmediate(object);
    }
}

void SetColor(Ref<Array<Ref<SpriteRenderer>>> renderers, VorlaEngine::Color color)
{
    for (int32_t i = 0; i < renderers->GetLength(); ++i)
        renderers[i]->set_color(color);
}

void SetSortingLayerId(Ref<Array<Ref<SpriteRenderer>>> renderers, int32_t id)
{
    for (int32_t i = 0; i < renderers->GetLength(); ++i)
        renderers[i]->set_sortingLayerID(id);
}

void SetSortingOrder(Ref<Array<Ref<SpriteRenderer>>> renderers, int32_t order)
{
    for (int32_t i = 0; i < renderers->GetLength(); ++i)
        renderers[i]->set_sortingOrder(order);
}

void Shift(Ref<Array<Ref<Transform>>> transforms, int32_t count, float dx)
{
    for (int32_t i = 0; i < count; ++i) {
        Ref<Transform> transform = transforms[i];
        Vector3 position = transform->get_localPosition();
        position.x += dx;
        transform->set_localPosition(position);
    }
}

int64_t NextPlace(int64_t place)
{
    return place > std::numeric_limits<int64_t>::max() / 10 ? place : place * 10;
}

Ref<System::String> Named(const char* literal, int64_t number)
{
    return tarnic_string_new((std::string(literal) + std::to_string(number)).c_str());
}

} // namespace Game::SpriteGlyphs
