/*
 * Decodes a PNG with libpng, reading from memory through ReadBytes. Every libpng error goes
 * through OnError and jumps back to the setjmp in Run. All the state Run touches lives in a heap
 * PngJob, so nothing in it is lost by the jump, and its destructor frees libpng's structures on
 * every path. Pictures that are not interlaced are read one row at a time, checking `cancel`
 * before each row, and each row goes straight into the AreaScaler. Interlaced pictures are read
 * whole over all their passes and pushed afterwards. DecodePng turns the job's flags and the
 * number of rows pushed into a DecodedPhoto.
 */
#include "photos/loading/PngDecoder.h"

#include "photos/loading/DecodePlan.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace photos {
namespace {

struct Reader {
    const std::uint8_t* data;
    std::size_t size;
    // Offset of the next unread byte; it never passes `size`.
    std::size_t at = 0;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
    // Written as remaining bytes against `count`, so the test cannot overflow the way at + count
    // could.
    if (count > reader->size - reader->at)
        png_error(png, "file ends early");
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

void OnError(png_structp png, png_const_charp message)
{
    // The error pointer is the job's `error` string, registered in png_create_read_struct.
    auto* text = static_cast<std::string*>(png_get_error_ptr(png));
    *text = message;
    png_longjmp(png, 1);
}

// Warnings are ignored, so a picture with small faults still decodes.
void OnWarning(png_structp, png_const_charp) {}

// Everything touched between setjmp and a possible longjmp lives here.
struct PngJob {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::string error;
    std::optional<DecodePlan> plan;
    std::optional<AreaScaler> scaler;
    std::vector<std::uint32_t> row;
    std::vector<std::uint32_t> whole; // interlaced pictures only
    bool alpha = false;
    bool tooLarge = false;
    bool cancelled = false;

    ~PngJob()
    {
        // Frees the info structure as well, when one was made; both pointers stay null if creation
        // failed.
        if (png)
            png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
    }
};

// Turns straight BGRA into premultiplied form. Example: alpha 128 and red 255 give (255 * 128 +
// 127) / 255 = 128. Alpha 0 makes every colour 0, and opaque pixels are skipped.
void Premultiply(std::uint32_t* px, int width)
{
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = px[x], a = p >> 24;
        if (a == 255)
            continue;
        const auto mul = [a](std::uint32_t c) { return (c * a + 127) / 255; };
        px[x] = a << 24 | mul((p >> 16) & 0xff) << 16 | mul((p >> 8) & 0xff) << 8 | mul(p & 0xff);
    }
}

// Returns false when libpng fails or a structure cannot be made. It returns true when it reads to
// the end or stops for a reason it records in the job, either too large or cancelled.
bool Run(PngJob& job, Reader& reader, const PhotoRequest& request, const std::atomic<bool>* cancel)
{
    job.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job.error, OnError, OnWarning);
    if (!job.png)
        return false;
    job.info = png_create_info_struct(job.png);
    if (!job.info)
        return false;
    // Set before any call that can fail; a later longjmp from libpng comes back here with a
    // non-zero value, and Run returns false.
    if (setjmp(png_jmpbuf(job.png)))
        return false;
    png_set_read_fn(job.png, &reader, ReadBytes);
    // Reads the header chunks; a file cut short here fails without any rows pushed.
    png_read_info(job.png, job.info);

    png_uint_32 width = 0, height = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(job.png, job.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
    const QSize stored(static_cast<int>(width), static_cast<int>(height));
    const bool interlaced = interlace != PNG_INTERLACE_NONE;
    // Interlaced pictures have to be held whole, so they get the smaller limit.
    if (TooManyPixels(stored, interlaced ? kMaxWholePhotoPixels : kMaxPhotoPixels)) {
        job.tooLarge = true;
        // Returns true so that DecodePng reports the size rather than a libpng error.
        return true;
    }
    int orientation = 1;
    png_uint_32 exifSize = 0;
    png_bytep exif = nullptr;
    // An eXIf chunk, when present, gives the orientation; without one the picture is taken as
    // upright.
    if (png_get_eXIf_1(job.png, job.info, &exifSize, &exif) != 0)
        orientation = ExifOrientation(exif, exifSize);
    job.plan.emplace(stored, orientation, request);

    // A tRNS chunk counts as alpha, because png_set_expand below turns it into an alpha channel.
    job.alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || png_get_valid(job.png, job.info, PNG_INFO_tRNS) != 0;
    // These transforms give 8-bit channels in BGR order with a fourth byte, either alpha or an
    // opaque 0xff filler, so each row is `width` 32-bit pixels matching the scaler's format.
    png_set_expand(job.png);
    png_set_scale_16(job.png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(job.png);
    png_set_bgr(job.png);
    if (!job.alpha)
        png_set_filler(job.png, 0xff, PNG_FILLER_AFTER);
    // Returns 1 for pictures that are not interlaced; for interlaced ones it makes libpng place
    // each pass's pixels into full rows.
    const int passes = png_set_interlace_handling(job.png);
    // Applies the transforms set above before any row is read.
    png_read_update_info(job.png, job.info);

    job.scaler.emplace(stored, job.plan->ShrinkTarget(stored),
                       job.alpha ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    const auto w = std::size_t(width);
    const auto push = [&job, width](std::uint32_t* px) {
        if (job.alpha)
            Premultiply(px, static_cast<int>(width));
        job.scaler->PushRow(px);
    };
    if (!interlaced) {
        job.row.resize(w);
        for (png_uint_32 y = 0; y < height; ++y) {
            // Polled before every row; the decode stops between rows and reports cancelled, with
            // nothing kept.
            if (cancel && cancel->load(std::memory_order_relaxed)) {
                job.cancelled = true;
                return true;
            }
            png_read_row(job.png, reinterpret_cast<png_bytep>(job.row.data()), nullptr);
            push(job.row.data());
        }
    } else {
        // Every pass reads every row into the same buffer, and libpng fills in that pass's pixels,
        // so the rows are complete only after the last pass.
        job.whole.assign(w * height, 0);
        for (int pass = 0; pass < passes; ++pass) {
            for (png_uint_32 y = 0; y < height; ++y)
                png_read_row(job.png, reinterpret_cast<png_bytep>(job.whole.data() + w * y), nullptr);
        }
        for (png_uint_32 y = 0; y < height; ++y)
            push(job.whole.data() + w * y);
    }
    // Reads the chunks after the image data. A failure there jumps back with false after all rows
    // are pushed, so the photo is shown whole but flagged partial with the error.
    png_read_end(job.png, nullptr);
    return true;
}

} // namespace

DecodedPhoto DecodePng(const std::uint8_t* data, std::size_t size, const PhotoRequest& request,
                       const std::atomic<bool>* cancel)
{
    DecodedPhoto result;
    Reader reader { data, size };
    // On the heap, so its members are untouched by a longjmp out of libpng, and it lives until
    // this function returns.
    auto job = std::make_unique<PngJob>();
    const bool finished = Run(*job, reader, request, cancel);
    if (job->tooLarge) {
        // png and info still exist here, because the job is destroyed only at return.
        result.error = QStringLiteral("PNG too large: %1 x %2")
                           .arg(png_get_image_width(job->png, job->info))
                           .arg(png_get_image_height(job->png, job->info));
        return result;
    }
    if (job->cancelled) {
        result.cancelled = true;
        return result;
    }
    if (!finished)
        result.error = job->error.empty() ? QStringLiteral("PNG decoder failed") : QString::fromStdString(job->error);
    // No scaler exists when Run failed before the header was read, and then nothing is shown.
    const int rows = job->scaler ? job->scaler->RowsPushed() : 0;
    if (rows > 0) {
        result.image = job->plan->Finish(job->scaler->Result());
        // A failure after some rows shows what arrived, together with libpng's error text.
        result.partial = !finished;
    }
    return result;
}

} // namespace photos
