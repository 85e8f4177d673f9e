/*
 * Defines the photos logging category, shown from warnings up by default.
 */
#include "photos/PhotosLog.h"

Q_LOGGING_CATEGORY(lcPhotos, "kivora.photos", QtWarningMsg)
