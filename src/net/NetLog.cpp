/*
 * Defines the kivora.net category, which shows warnings and above by default.
 */
#include "net/NetLog.h"

Q_LOGGING_CATEGORY(lcNet, "kivora.net", QtWarningMsg)
