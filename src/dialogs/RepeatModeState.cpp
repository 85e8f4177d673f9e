/*
 * Holds the one shared repeat-mode value, starting at 2.
 */
#include "dialogs/RepeatModeState.h"

int RepeatMode = 2;
