/*
 * Defines lcUpnp; messages below warning level stay off unless logging rules enable them.
 */
#include "upnp/UpnpLog.h"

Q_LOGGING_CATEGORY(lcUpnp, "kivora.upnp", QtWarningMsg)
