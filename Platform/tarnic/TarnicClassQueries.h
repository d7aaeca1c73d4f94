// Class queries of the Tarnic runtime that return standard containers, apart from
// TarnicRuntime.h so that the files including that one do not all parse <string> and
// <vector>.
#pragma once

#include <string>
#include <vector>

struct TarnicClass;

// "Namespace.Name" (or "Name"); array classes end in "[]".
std::string tarnic_class_get_full_name(const TarnicClass* klass);
// The classes declared inside the class, in registration order.
void tarnic_class_get_nested_types(TarnicClass* klass, std::vector<TarnicClass*>& out);
