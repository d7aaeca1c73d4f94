// How a newly created object is entered into the instance-id map.
#pragma once

enum CreationMode : int
{
    kCreateAndRegister = 0,       // register under the object-map mutex
    kCreateUnregistered = 1,      // an object arriving with its id stays out of the map (loading threads)
    kCreateAndRegisterNoLock = 2, // register without taking the mutex: the caller holds it
};
