// Commands whose screens and players arrive later: the menu rows and keys
// that lead here do nothing until then. Each is the one place to wire.
#include "shell/MainScreen.h"

void TfrmKivora::RadioCommand() {}            // the radio: radio mode, then the channel list
