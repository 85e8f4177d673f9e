// Draws every transition style at progress 25, 50 and 75 into one labelled
// PNG, to check by eye that each effect does what its name says.
//   contact_sheet OUT.png [FIRST LAST]
#include "photos/transitions/TransitionEffects.h"

#include <QFont>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>
#include <cstdlib>

namespace {

// Each picture and each transition runs at this size; the same width and height go to
// ProgressExtents and to the effect's arguments.
constexpr int kCellW = 192, kCellH = 128;
// kGap separates the three cells inside one style's block, while 3 * kGap is used for the sheet's
// margins and the space between blocks.
constexpr int kGap = 6, kLabelH = 20, kStylesPerRow = 4;
// Each style gets one cell per value here, which is why a block is three cells wide and the inner
// loop runs three times.
constexpr int kProgress[] = {25, 50, 75};

// The old picture: dark blue with a light "A"; the new one: warm with a dark
// "B", a grid and a ring, so stretching, sliding and revealing tell apart.
QImage OldPicture()
{
    QImage img(kCellW, kCellH, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, kCellW, kCellH);
    g.setColorAt(0, QColor(20, 30, 90));
    g.setColorAt(1, QColor(40, 70, 140));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(150, 170, 230));
    QFont f;
    f.setPixelSize(90);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("A"));
    return img;
}

QImage NewPicture()
{
    QImage img(kCellW, kCellH, QImage::Format_RGB32);
    QPainter p(&img);
    QLinearGradient g(0, 0, kCellW, 0);
    g.setColorAt(0, QColor(255, 200, 40));
    g.setColorAt(1, QColor(240, 110, 40));
    p.fillRect(img.rect(), g);
    p.setPen(QColor(120, 60, 0));
    for (int x = 0; x < kCellW; x += 24)
        p.drawLine(x, 0, x, kCellH);
    for (int y = 0; y < kCellH; y += 24)
        p.drawLine(0, y, kCellW, y);
    p.setPen(QPen(QColor(200, 0, 60), 4));
    p.drawEllipse(QPoint(kCellW / 2, kCellH / 2), 50, 50);
    p.setPen(QColor(40, 20, 0));
    QFont f;
    f.setPixelSize(90);
    f.setBold(true);
    p.setFont(f);
    p.drawText(img.rect(), Qt::AlignCenter, QStringLiteral("B"));
    return img;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 4) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png [FIRST LAST]\n");
        return 2;
    }
    // Set before QGuiApplication is constructed so the sheet can be drawn without a display; a
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, so such an argument fails the first < 1 check
    // below.
    const int first = argc == 4 ? std::atoi(argv[2]) : 1;
    const int last = argc == 4 ? std::atoi(argv[3]) : photos::kEffectCount;
    if (first < 1 || last > photos::kEffectCount || first > last) {
        std::fprintf(stderr, "contact_sheet: styles run from 1 to %d\n", photos::kEffectCount);
        return 2;
    }

    const QImage oldPicture = OldPicture(), newPicture = NewPicture();
    const int count = last - first + 1;
    const int blockW = 3 * kCellW + 2 * kGap, blockH = kLabelH + kCellH;
    // Rounds up: 10 styles at 4 per row give (10 + 3) / 4 = 3 rows.
    const int rows = (count + kStylesPerRow - 1) / kStylesPerRow;
    // blockW is 3 * 192 + 2 * 6 = 588, so four blocks and five margins of 18 give 2352 + 90 = 2442
    // pixels.
    const int sheetW = kStylesPerRow * blockW + (kStylesPerRow + 1) * 3 * kGap;
    // With 3 rows and blockH 20 + 128 = 148, the height is 3 * (148 + 18) + 18 = 516.
    const int sheetH = rows * (blockH + 3 * kGap) + 3 * kGap;
    QImage sheet(sheetW, sheetH, QImage::Format_RGB32);
    sheet.fill(QColor(235, 235, 235));
    QPainter p(&sheet);
    QFont label;
    label.setPixelSize(13);
    p.setFont(label);

    for (int i = 0; i < count; ++i) {
        const int style = first + i;
        // For i = 5 this gives column 1 and row 1: bx = 18 + 1 * 606 = 624, by = 18 + 1 * 166 =
        // 184.
        const int bx = 3 * kGap + (i % kStylesPerRow) * (blockW + 3 * kGap);
        const int by = 3 * kGap + (i / kStylesPerRow) * (blockH + 3 * kGap);
        p.setPen(Qt::black);
        p.drawText(QRect(bx, by, blockW, kLabelH), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("%1 %2").arg(style).arg(photos::StyleNameOf(style)));
        for (int k = 0; k < 3; ++k) {
            // The effect's result is taken from screen, so every cell starts from its own copy of
            // the old picture and no drawing carries over from the cell before.
            QImage screen = oldPicture.copy();
            int X = 0, Y = 0;
            photos::ProgressExtents(kCellW, kCellH, kProgress[k], X, Y);
            photos::TransitionEffect(style)->proc(
                photos::TEffectArgs{screen, newPicture, kCellW, kCellH, X, Y, kProgress[k]});
            p.drawImage(bx + k * (kCellW + kGap), by + kLabelH, screen);
        }
    }
    // Painting is ended before the save, so the sheet is complete when it is written.
    p.end();
    // Exit code 1 marks a failed write, and 2 marks bad arguments.
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "contact_sheet: could not write %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %d styles at progress 25, 50, 75\n", argv[1], count);
    return 0;
}
