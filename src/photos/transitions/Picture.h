#pragma once
#include <QImage>
#include <QString>
#include <functional>

namespace photos {

// A picture holder: one graphic in any format the image plugins read, or
// nothing. Owners hear about every change through OnChange.
class TPicture {
public:
    bool IsEmpty() const { return graphic_.isNull() || graphic_.width() == 0 || graphic_.height() == 0; }
    int Width() const { return graphic_.width(); }
    int Height() const { return graphic_.height(); }
    const QImage& Graphic() const { return graphic_; }

    void Assign(const QImage& graphic);
    void Clear();
    // Leaves the picture as it was when the file cannot be read or decoded;
    // `error` then says why.
    bool LoadFromFile(const QString& path, QString* error = nullptr);

    std::function<void()> OnChange;

private:
    void Changed();
    QImage graphic_;
};

} // namespace photos
