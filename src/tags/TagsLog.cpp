/*
 * Defines the tag readers' logging category, enabled from warnings up.
 */
#include "tags/TagsLog.h"

Q_LOGGING_CATEGORY(lcTags, "kivora.tags", QtWarningMsg)
