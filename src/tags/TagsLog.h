#pragma once
#include <QLoggingCategory>

// "kivora.tags": tag readers; a damaged tag leaves a warning here.
Q_DECLARE_LOGGING_CATEGORY(lcTags)
