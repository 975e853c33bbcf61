#include "engine/platform/Device.h"

// Device and FakeDevice are defined inline; this file anchors the header in the build.
