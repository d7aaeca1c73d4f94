// Immediate destruction as scene unloading and the delayed destroy need it: a GameObject
// goes with its descendants and all their components; a component leaves its GameObject
// first; anything else is destroyed alone. A GameObject already being destroyed or being
// (de)activated is refused with an error and left as it is.
#pragma once

class Object;

void DestroyObjectAndHierarchy(Object* object);
