// EditorExtension: the empty class between Object and most concrete engine classes.
#pragma once

#include "Runtime/objects/BaseObject.h"

class EditorExtension : public Object
{
    VORLA_OBJECT_CLASS(EditorExtension, Object, 18)

public:
    EditorExtension(MemoryLabel label, CreationMode mode) : Object(label) { (void)mode; }
};
