// Lights on their own GameObjects, made and destroyed by the fixture.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/lighting/Light.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

class LightObjects
{
public:
    ~LightObjects()
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
    }
    // A light of the type at the position, pointing along +z unless rotated.
    Light& Make(int32_t type, const Vector3f& position = Vector3f(0, 0, 0), const char* name = "Light")
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        gameObject->GetTransform()->SetPosition(position);
        Light* light = static_cast<Light*>(AddComponent(*gameObject, Light::kClassID));
        EXPECT_NE(light, nullptr);
        light->SetType(type);
        return *light;
    }
    std::vector<GameObject*> m_Objects;
};
