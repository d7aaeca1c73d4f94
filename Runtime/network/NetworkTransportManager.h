// The connection points of a network transport manager (a networking manager with a
// worker thread of its own). Nothing in this player creates one: the manager pointer and
// the module slot stay null and the player loop's networking hook stays empty. Only the
// clean-up side runs.
#pragma once

class NetworkTransportManager
{
public:
    // Null in this player.
    static NetworkTransportManager* Get();
    // Engine clean-up: with a manager, clears the networking hook and the module slot,
    // stops the worker and frees the manager; without one (always here) does nothing.
    static void Shutdown(void*);

    virtual ~NetworkTransportManager() = default;
    virtual void StopWorker() = 0;
};
