// Path lookups over the transform tree ("Root/Child/Grandchild", "/Anchored", "..").
#include <cstring>

#include "Runtime/foundation/containers/dynamic_array.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"

namespace {

// Process-wide depth of FindRelativeTransformWithPath (main thread only).
int gRelativePathDepth = 0;
const int kMaxRelativePathDepth = 2000;

struct PathDepthGuard
{
    PathDepthGuard() { ++gRelativePathDepth; }
    ~PathDepthGuard() { --gRelativePathDepth; }
};

} // namespace

Transform* FindGameObjectByPath(const char* path)
{
    if (path == nullptr)
        return nullptr;
    const bool anchored = path[0] == '/';
    if (anchored)
        ++path;
    if (path[0] == '\0')
        return nullptr;
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;

    for (int list = kTaggedActiveList; list <= kUntaggedActiveList; ++list) {
        GameObjectListNode* head = &lists->heads[list];
        for (GameObjectListNode* node = head->prev; node != head; node = node->prev) {
            GameObject* gameObject = node->owner;
            const char* name = gameObject->GetName();
            const size_t length = std::strlen(name);
            // A root matches only a whole first component.
            if (std::strncmp(name, path, length) != 0 || (path[length] != '\0' && path[length] != '/'))
                continue;
            Transform* transform = gameObject->GetTransform();
            if (transform == nullptr || (anchored && transform->GetParent() != nullptr))
                continue;
            const char* rest = path + length;
            if (*rest == '/')
                ++rest;
            if (*rest == '\0') {
                if (gameObject->IsActive())
                    return transform;
                continue;
            }
            if (Transform* found = FindRelativeTransformWithPath(*transform, rest, true))
                return found;
        }
    }
    return nullptr;
}

Transform* FindRelativeTransformWithPath(Transform& transform, const char* path, bool activeOnly)
{
    PathDepthGuard guard;
    if (gRelativePathDepth > kMaxRelativePathDepth || path == nullptr)
        return nullptr;
    if (path[0] == '\0')
        return &transform;
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/')) {
        Transform* father = transform.GetParent();
        if (father == nullptr)
            return nullptr;
        if (path[2] == '\0')
            return father;
        return FindRelativeTransformWithPath(*father, path + 3, activeOnly);
    }
    if (path[0] == '/')
        return FindGameObjectByPath(path);

    const char* slash = std::strchr(path, '/');
    const size_t length = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    for (size_t i = 0; i < transform.GetChildCount(); ++i) {
        Transform* child = transform.GetChild(i);
        if (activeOnly && (child->GetGameObjectPtr() == nullptr || !child->GetGameObjectPtr()->IsActive()))
            continue;
        const char* name = child->GetName();
        if (std::strlen(name) != length || std::memcmp(name, path, length) != 0)
            continue;
        if (slash == nullptr)
            return child;
        if (Transform* found = FindRelativeTransformWithPath(*child, slash + 1, false))
            return found;
    }
    return nullptr;
}

EngineString GetRelativeTransformPath(const Transform& transform, const Transform* ancestor)
{
    EngineString path;
    if (&transform == ancestor)
        return path;
    dynamic_array<const char*> names(kMemLabelTempAlloc);
    names.push_back(transform.GetName());
    for (const Transform* father = transform.GetParent(); father != nullptr && father != ancestor;
         father = father->GetParent())
        names.push_back(father->GetName());
    for (size_t i = names.size(); i-- > 0;) {
        path.Append(names[i], std::strlen(names[i]));
        if (i != 0)
            path.Append("/", 1);
    }
    return path;
}
