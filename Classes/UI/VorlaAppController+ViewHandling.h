// The delegate's view handling: the main view, the root view controller per requested
// orientation (one auto-rotating, one per fixed orientation), the swap between them and
// the once-per-frame check that carries out the scripts' orientation requests.
#pragma once

struct ObjCClass;

// Adds the view-handling methods to the delegate's class.
void RegisterViewHandlingMethods(ObjCClass* cls);
