// System.Attribute, the base of attribute classes, and the attribute queries of classes.
// An attribute registered with constructor arguments is made by its maker function (see
// TarnicClassBuilder::Attribute), any other by its parameterless constructor; each query
// makes new instances.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicObject.h"

struct TarnicField;
struct TarnicMethodInfo;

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
// The attributes of the field whose class is or derives from attributeClass (every one for
// null), new instances in declaration order.
Array<Ref<TarnicObject>>* tarnic_field_get_custom_attributes(const TarnicField* field, TarnicClass* attributeClass);
// The attributes of the method whose class is or derives from attributeClass (every one for
// null), new instances in declaration order; with `inherit`, followed by those of the base
// methods a virtual method overrides, nearest first.
Array<Ref<TarnicObject>>* tarnic_method_get_custom_attributes(const TarnicMethodInfo* method,
                                                              TarnicClass* attributeClass, bool inherit);
