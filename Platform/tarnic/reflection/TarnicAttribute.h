// System.Attribute, the base of attribute classes, and the attribute queries of classes.
// An attribute registered with constructor arguments is made by its maker function (see
// TarnicClassBuilder::Attribute), any other by its parameterless constructor; each query
// makes new instances.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicObject.h"

namespace System {

class Attribute : public Object
{
    TARNIC_CLASS(Attribute, Object)
};

} // namespace System

// The attributes of the class itself (and of its bases with `inherit`, the class's own
// first) whose class is or derives from attributeClass (every one for null).
Array<Ref<TarnicObject>>* tarnic_class_get_custom_attributes(TarnicClass* klass, TarnicClass* attributeClass,
                                                             bool inherit);
