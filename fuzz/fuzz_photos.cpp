// The photo decoders (JPEG through libjpeg, PNG through libpng, BMP and GIF
// through Qt) and the EXIF reader on arbitrary bytes. Whatever comes in, a
// picture comes out at exactly the size asked, or an error says why not.
#include "photos/loading/ExifOrientation.h"
#include "photos/loading/PhotoDecoder.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_photos";
    static char* argv[] = { name, nullptr };
    static QGuiApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);
    }();
    (void)app;

    const int orientation = photos::ExifOrientation(data, size);
    Check(orientation >= 1 && orientation <= 8);

    const photos::PhotoRequest stretched { QSize(64, 48), false };
    const photos::DecodedPhoto a = photos::DecodePhoto(data, size, stretched);
    Check(a.image.isNull() ? !a.error.isEmpty() : a.image.size() == QSize(64, 48));

    const photos::PhotoRequest own { QSize(64, 48), true };
    const photos::DecodedPhoto b = photos::DecodePhoto(data, size, own, nullptr, true);
    Check(b.image.isNull() == a.image.isNull());
    if (!b.image.isNull())
        Check(b.image.width() <= 64 && b.image.height() <= 48);
    return 0;
}
