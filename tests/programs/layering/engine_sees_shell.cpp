// Must not build: the engine sits below the main screen.
#include "shell/MainScreen.h"
