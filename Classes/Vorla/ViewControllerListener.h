// Objects that follow the shell's view controllers: each of the seven view-controller
// notifications reaches the object through the selector of the same name when the object
// answers it. Main thread only.
#pragma once

struct NSObject;

// Subscribes the observer (for any sender) to every notification whose selector it answers.
void AddViewControllerListener(NSObject* observer);
// Unsubscribes it from all seven.
void RemoveViewControllerListener(NSObject* observer);
