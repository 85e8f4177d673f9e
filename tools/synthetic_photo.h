/*
 * Paints a landscape into an RGB32 image: a sky gradient, a sun, three hill ridges, a lake and
 * forty trees, then adds noise to every pixel. The palette and the sun's place come from variant %
 * 3. The ridges, the trees and the grain come from one Mersenne Twister seeded from variant, so
 * with one standard library the same size and variant give the same picture.
 */
#pragma once
// Landscape pictures drawn on the spot, with grain like a camera's, so that
// tools and benchmarks have photo-sized, photo-like JPEGs without shipping any.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cstdint>
#include <random>

inline QImage SyntheticPhoto(QSize size, int variant)
{
    QImage img(size, QImage::Format_RGB32);
    const qreal w = size.width(), h = size.height();
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    static const QColor skies[][2] = { { QColor(40, 90, 170), QColor(250, 190, 120) },
                                       { QColor(20, 30, 80), QColor(230, 110, 90) },
                                       { QColor(110, 170, 230), QColor(220, 235, 245) } };
    const auto& sky = skies[variant % 3];
    QLinearGradient skyGradient(0, 0, 0, h * 0.6);
    skyGradient.setColorAt(0, sky[0]);
    skyGradient.setColorAt(1, sky[1]);
    p.fillRect(img.rect(), skyGradient);

    // The sun sits at 0.25, 0.5 or 0.75 of the width for variant % 3 of 0, 1 or 2, with a radius
    // of 0.12 of the height.
    QRadialGradient sun(w * (0.25 + 0.25 * (variant % 3)), h * 0.35, h * 0.12);
    sun.setColorAt(0, QColor(255, 250, 220));
    sun.setColorAt(0.5, QColor(255, 230, 150, 220));
    sun.setColorAt(1, QColor(255, 200, 120, 0));
    p.fillRect(img.rect(), sun);

    // For example, variant 2 seeds 2 * 7919 + 1 = 15839.
    std::mt19937 rng(static_cast<unsigned>(variant) * 7919u + 1u);
    const QColor hills[] = { QColor(70, 80, 110), QColor(50, 90, 70), QColor(30, 60, 40) };
    for (int layer = 0; layer < 3; ++layer) {
        QPainterPath ridge;
        // Ridge bases lie at 0.45, 0.55 and 0.65 of the height. Each of the 25 points rises
        // between 0.024 and 0.12 of the height above its base.
        const qreal base = h * (0.45 + 0.1 * layer);
        ridge.moveTo(0, h);
        for (int i = 0; i <= 24; ++i)
            ridge.lineTo(w * i / 24, base - h * 0.12 * std::uniform_real_distribution<qreal>(0.2, 1.0)(rng));
        ridge.lineTo(w, h);
        ridge.closeSubpath();
        p.fillPath(ridge, hills[layer]);
    }
    // A lake with the sky in it.
    QLinearGradient water(0, h * 0.78, 0, h);
    water.setColorAt(0, sky[1].darker(130));
    water.setColorAt(1, sky[0].darker(160));
    p.fillRect(QRectF(0, h * 0.78, w, h * 0.22), water);
    // Trees along the shore.
    for (int i = 0; i < 40; ++i) {
        const qreal x = std::uniform_real_distribution<qreal>(0, w)(rng);
        const qreal th = h * std::uniform_real_distribution<qreal>(0.05, 0.12)(rng);
        QPainterPath tree;
        // Each tree is a triangle of height th with a base th / 2 wide, standing on the shoreline
        // at 0.78 of the height.
        tree.moveTo(x, h * 0.78 - th);
        tree.lineTo(x - th * 0.25, h * 0.78);
        tree.lineTo(x + th * 0.25, h * 0.78);
        tree.closeSubpath();
        p.fillPath(tree, QColor(20, 50 + (i * 13) % 40, 30));
    }
    p.end();

    // Camera grain: what makes real photos expensive to decode.
    for (int y = 0; y < size.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(img.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // n runs from -12 to 12. The same n goes into all three channels, each clamped to
            // 0..255, so the grain changes brightness and not hue.
            const int n = int(rng() % 25) - 12;
            const std::uint32_t px = row[x];
            const auto ch = [n](std::uint32_t v) { return std::uint32_t(std::clamp(int(v) + n, 0, 255)); };
            row[x] = 0xff000000u | ch((px >> 16) & 0xff) << 16 | ch((px >> 8) & 0xff) << 8 | ch(px & 0xff);
        }
    }
    return img;
}
