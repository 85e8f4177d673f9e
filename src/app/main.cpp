/*
 * Creates the application and sets its display name, then returns 0 without an event loop.
 */
#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QString::fromUtf8("나리온"));
    return 0;
}
