#include "Runtime/objects/EditorExtension.h"

#include "Runtime/objects/TypeRegistry.h"

VORLA_IMPLEMENT_OBJECT_CLASS(EditorExtension)
