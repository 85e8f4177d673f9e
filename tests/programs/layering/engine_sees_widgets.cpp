// Must not build: the engine links QtCore only.
#include <QWidget>
