/*
 * Defines lcBase so that only warnings and worse are shown unless logging rules change it.
 */
#include "base/BaseLog.h"

Q_LOGGING_CATEGORY(lcBase, "kivora.base", QtWarningMsg)
