// Installs the managed-reference walk of the unused-asset collection (at start-up, with the
// bridge's other scripting hooks).
#pragma once

void InstallManagedReferenceWalk();
