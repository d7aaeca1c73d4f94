// The managed collision a script's "OnCollisionEnter", "OnCollisionStay" or "OnCollisionExit"
// receives, built from the contact report as its current recipient sees it.
#pragma once

class TarnicObject;
struct CollisionReport;

// The other party's body (null unless it is a rigid body) and collider, the relative
// velocity and contacts from the recipient's side (recipientSide), the impulse as recorded;
// null when the managed Collision class is missing.
TarnicObject* CollisionReportToScripting(const CollisionReport& report);
