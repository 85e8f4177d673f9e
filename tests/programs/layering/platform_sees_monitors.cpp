// Must not build: the QtCore half of the platform layer cannot reach its GUI half.
#include "platform/Monitors.h"
