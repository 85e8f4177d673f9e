// Must not build: the tag reader and the engine are neighbours, not stacked.
#include "audio/engine/AuOutput.h"
