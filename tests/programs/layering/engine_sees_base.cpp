// Builds: the engine may use the layers below it.
#include "audio/engine/AuOutput.h"
#include "base/Event.h"
#include "text/TextHelpers.h"
