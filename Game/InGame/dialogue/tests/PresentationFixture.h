// Test helpers for the presentation components: live scene objects destroyed with the test,
// script components on them, and solid-colour sprites one texel per unit.
#pragma once

#include <cstdint>

#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

template <class Base> class PresentationTestOf : public Base
{
protected:
    Ref<VorlaEngine::GameObject> NewObject(const char* name, Ref<VorlaEngine::Transform> parent = nullptr)
    {
        Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
        if (parent)
            object->get_transform()->SetParent(parent, false);
        else
            this->m_Roots.push_back(object->GetInstanceID());
        return object;
    }

    // A script component of class T on a new live object.
    template <class T> Ref<T> Script()
    {
        ::ScriptBehaviour* behaviour = this->Add(T::StaticClass());
        return Ref<T>(static_cast<T*>(behaviour->GetInstance()));
    }

    // A sprite of one colour, width x height texels at one texel per unit, pivot at its centre.
    Ref<VorlaEngine::Sprite> SolidSprite(VorlaEngine::Color32 colour, int32_t width, int32_t height)
    {
        Ref<VorlaEngine::Texture2D> texture = TarnicNew<VorlaEngine::Texture2D>(width, height);
        Ref<Array<VorlaEngine::Color>> pixels = Array<VorlaEngine::Color>::New(width * height);
        for (int32_t i = 0; i < width * height; ++i)
            pixels->Data()[i] = VorlaEngine::Color32::op_Implicit(colour);
        texture->SetPixels(0, 0, width, height, pixels);
        texture->Apply(false);
        Ref<VorlaEngine::Sprite> sprite = VorlaEngine::Sprite::Create(
            texture, VorlaEngine::Rect(0, 0, static_cast<float>(width), static_cast<float>(height)),
            VorlaEngine::Vector2(0.5f, 0.5f), 1.0f);
        this->m_Roots.push_back(texture->GetInstanceID());
        this->m_Roots.push_back(sprite->GetInstanceID());
        return sprite;
    }
};

using PresentationTest = PresentationTestOf<LoadedLevelTest>;
