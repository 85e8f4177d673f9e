// The baseline of the start-up benchmark: the least a Qt program does to put
// one full-screen frameless window on the screen. Prints a line at its first
// paint and leaves.
#include <QApplication>
#include <QPainter>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

class Screen : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter(this).fillRect(rect(), Qt::black);
        std::printf("painted\n");
        std::fflush(stdout);
        std::_Exit(0);
    }
};

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Screen screen;
    screen.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    screen.showFullScreen();
    return app.exec();
}
