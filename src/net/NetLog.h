#pragma once
#include <QLoggingCategory>

// "kivora.net": the HTTP client and what fetches through it.
Q_DECLARE_LOGGING_CATEGORY(lcNet)
