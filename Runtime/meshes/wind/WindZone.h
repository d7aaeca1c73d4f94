// Wind zones and the engine-wide list of them, read by the tree wind and by the particle
// system's external forces. A directional zone (mode 0) blows along its transform's forward
// direction everywhere; a spherical one pushes outwards from its position within its radius.
#pragma once

#include "Runtime/foundation/math/Vector3.h"

class GameObject;

struct WindZone
{
    int mode = 0; // 0 directional, otherwise spherical
    float radius = 20.0f;
    float windMain = 1.0f;
    float windPulseMagnitude = 0.5f;
    float windPulseFrequency = 0.01f;
    // Its transform gives position and direction; without one the zone sits at the origin
    // facing +z.
    GameObject* gameObject = nullptr;

    // The list links (a zone is in at most one list).
    WindZone* previous = nullptr;
    WindZone* next = nullptr;

    // What the zone gives a target at a position with a vertical extent: false when it does
    // not reach it. Strength is the main strength (no falloff).
    static bool ComputeForce(const WindZone& zone, const Vector3f& targetPosition, float targetExtent,
                             Vector3f& direction, float& strength);
};

// A circular doubly linked list round a head node.
class WindZoneList
{
public:
    WindZoneList();
    ~WindZoneList();
    WindZoneList(const WindZoneList&) = delete;
    WindZoneList& operator=(const WindZoneList&) = delete;

    // Entered at the end; a zone already in the list is moved there.
    void Add(WindZone& zone);
    void Remove(WindZone& zone);
    bool IsEmpty() const { return m_Head->next == m_Head; }

    WindZone* begin() const { return m_Head->next; }
    WindZone* end() const { return m_Head; }

private:
    WindZone* m_Head;
};

WindZoneList& GetWindZoneList();
