#pragma once
#include <QLoggingCategory>

// "kivora.base": the foundation (the UI thread's call queue). Warnings are on
// by default; QT_LOGGING_RULES="kivora.base.debug=true" adds the debug lines.
Q_DECLARE_LOGGING_CATEGORY(lcBase)
