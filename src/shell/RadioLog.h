#pragma once
#include <QLoggingCategory>

// "kivora.radio": the stations the radio connects to, their addresses, and
// every end of a stream with its reason.
Q_DECLARE_LOGGING_CATEGORY(lcStation)
