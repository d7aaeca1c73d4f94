// The log capture lives in the shared test support.
#pragma once

#include "Runtime/testing/LogCapture.h"
