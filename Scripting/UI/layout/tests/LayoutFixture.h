// Layout on a loaded level: rectangles under the fixture's overlay canvas, sized through
// layout elements, laid out by the registry's layout pass in a frame of the player loop.
#pragma once

#include <gtest/gtest.h>

#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/layout/LayoutElement.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

class LayoutFixture : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        LoadLevel({}, true);
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    // A rectangle of the given size at the canvas's centre.
    ::GameObject* Box(const char* name, float width, float height, ::GameObject* parent = nullptr)
    {
        ::GameObject* object = MakeRect(name, parent != nullptr ? parent : CanvasObject());
        Rect(object)->set_sizeDelta(VorlaEngine::Vector2(width, height));
        return object;
    }
    // A child whose layout element gives its sizes along `axis` (-1: not set).
    Ref<VorlaEngine::UI::LayoutElement> Sized(::GameObject* parent, int axis, float min, float preferred,
                                              float flexible)
    {
        ::GameObject* object = MakeRect("Child", parent);
        Ref<VorlaEngine::UI::LayoutElement> element = AddScript<VorlaEngine::UI::LayoutElement>(object);
        if (axis == 0) {
            element->set_minWidth(min);
            element->set_preferredWidth(preferred);
            element->set_flexibleWidth(flexible);
        } else {
            element->set_minHeight(min);
            element->set_preferredHeight(preferred);
            element->set_flexibleHeight(flexible);
        }
        return element;
    }
    static Ref<VorlaEngine::RectTransform> RectOf(const Ref<VorlaEngine::Component>& component)
    {
        return TarnicIsInst<VorlaEngine::RectTransform>(component->get_transform().Get());
    }
    // Where a child placed from its parent's left and top edges sits: the inset and the size.
    static float Inset(const Ref<VorlaEngine::RectTransform>& child, int axis)
    {
        const float size = child->get_sizeDelta().get_Item(axis);
        const float pivot = child->get_pivot().get_Item(axis);
        return axis == 0 ? child->get_anchoredPosition().x - size * pivot
                         : -child->get_anchoredPosition().y - (1.0f - pivot) * size;
    }
    static float Size(const Ref<VorlaEngine::RectTransform>& child, int axis)
    {
        return child->get_rect().get_size().get_Item(axis);
    }
};
