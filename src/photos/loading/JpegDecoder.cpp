/*
 * Decodes a JPEG through the loaded libjpeg, streaming scanlines in batches into an AreaScaler, so
 * the full decoded picture is never held whole. DecodeJpeg makes a JpegJob and calls Run. Run
 * installs error handlers that longjmp back to its own setjmp; everything that must outlive that
 * jump lives in the job. Run reads the header, refuses pictures over kMaxPhotoPixels, takes the
 * orientation from the first APP1 marker, builds the DecodePlan and asks libjpeg for a reduced
 * decode by JpegScaleNumerator, then reads rows directly or through a RowPipeline. Afterwards the
 * pipeline is drained before the result is read, and pictures that arrived only partly still show
 * alongside their error.
 */
#include "photos/loading/JpegDecoder.h"

#include "photos/loading/DecodePlan.h"
#include "photos/loading/JpegLibrary.h"
#include "photos/loading/RowPipeline.h"

#include <jerror.h>

#include <csetjmp>
#include <memory>
#include <optional>
#include <vector>

namespace photos {
namespace {

// Rows asked for in one read; this sets the batch buffer size and the size of the row-pointer
// array.
constexpr int kRowsPerRead = 16;

struct JpegErrorManager {
    jpeg_error_mgr mgr; // first: libjpeg hands back its address
    std::jmp_buf jump;
    // Filled by format_message just before the jump, so DecodeJpeg can report libjpeg's own words.
    char message[JMSG_LENGTH_MAX];
    // Set when libjpeg warns that the data ended before the picture did; decoding then goes on to
    // the end.
    bool cutShort = false;
};

// libjpeg must not continue after error_exit, so this never returns: it jumps to Run's setjmp,
// which then returns false.
[[noreturn]] void OnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnMessage(j_common_ptr info, int level)
{
    // Warnings only (level -1); trace messages are dropped.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<JpegErrorManager*>(info->err)->cutShort = true;
}

// Everything the decode touches between setjmp and a possible longjmp lives
// here, outside the frame that calls setjmp.
struct JpegJob {
    jpeg_decompress_struct info {};
    JpegErrorManager errors {};
    // Set only once jpeg_CreateDecompress has run, so the destructor never destroys a struct that
    // was never made.
    bool created = false;
    std::optional<DecodePlan> plan;
    std::optional<AreaScaler> scaler;
    std::vector<std::uint8_t> rows;
    std::vector<std::uint32_t> converted;
    // Declared after the scaler it feeds, so it stops first.
    std::optional<RowPipeline> pipeline;
    bool cmyk = false;
    bool refusedTooLarge = false;
    bool cancelled = false;

    ~JpegJob()
    {
        if (created)
            jpeglib::jpeg_destroy_decompress(&info);
    }
};

// An Adobe marker means the file stores inverted CMYK; otherwise the values are flipped first.
// Each of r, g and b is then the ink times k over 255. For inverted c = 255 and k = 255 this gives
// r = (65025 + 127) / 255 = 255, and c = 0 gives 0. The pixel is written as 0xffRRGGBB, matching
// the BGRA bytes of the other path.
void CmykToBgra(const std::uint8_t* cmyk, std::uint32_t* out, int width, bool inverted)
{
    for (int x = 0; x < width; ++x, cmyk += 4) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        const std::uint32_t r = std::uint32_t(c * k + 127) / 255, g = std::uint32_t(m * k + 127) / 255,
                            b = std::uint32_t(y * k + 127) / 255;
        out[x] = 0xff000000u | r << 16 | g << 8 | b;
    }
}

// Rows lie width * 4 bytes apart in the batch; CMYK rows are converted into one reused row before
// the scaler sees them.
void PushRows(JpegJob& job, const std::uint8_t* rows, int count)
{
    const int width = static_cast<int>(job.info.output_width);
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* row = rows + std::size_t(i) * std::size_t(width) * 4;
        if (job.cmyk) {
            CmykToBgra(row, job.converted.data(), width, job.info.saw_Adobe_marker);
            job.scaler->PushRow(job.converted.data());
        } else {
            job.scaler->PushRow(reinterpret_cast<const std::uint32_t*>(row));
        }
    }
}

// Returns false when libjpeg gave up (its message is in job.errors).
bool Run(JpegJob& job, const std::uint8_t* data, std::size_t size, const PhotoRequest& request,
         const std::atomic<bool>* cancel, bool useSecondCore)
{
    jpeg_decompress_struct& info = job.info;
    info.err = jpeglib::jpeg_std_error(&job.errors.mgr);
    job.errors.mgr.error_exit = OnError;
    job.errors.mgr.emit_message = OnMessage;
    // setjmp returns nonzero only when OnError jumps back, so this is where every libjpeg failure
    // lands.
    if (setjmp(job.errors.jump))
        return false;
    jpeglib::jpeg_CreateDecompress(&info, JPEG_LIB_VERSION, sizeof(info));
    job.created = true;
    jpeglib::jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    // APP1 markers are kept (up to 0xffff bytes) so their EXIF orientation can be read after the
    // header.
    jpeglib::jpeg_save_markers(&info, JPEG_APP0 + 1, 0xffff);
    jpeglib::jpeg_read_header(&info, TRUE);

    const QSize stored(static_cast<int>(info.image_width), static_cast<int>(info.image_height));
    // The refusal comes before start_decompress, so no buffers are made for such a picture.
    // Returning true means libjpeg did not fail; DecodeJpeg reports the size.
    if (TooManyPixels(stored, kMaxPhotoPixels)) {
        job.refusedTooLarge = true;
        return true;
    }
    int orientation = 1;
    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
        // Only the first APP1 of at least six bytes is read; one holding no TIFF block gives
        // orientation 1.
        if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6) {
            orientation = ExifOrientation(m->data, m->data_length);
            break;
        }
    }
    job.plan.emplace(stored, orientation, request);

    // libjpeg turns YCCK into CMYK, so both take the conversion path.
    job.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = job.cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    // Example: stored 4000 x 3000 needing 1000 x 750. Numerator 1 gives 500 x 375, which is too
    // small, and 2 gives 1000 x 750, so libjpeg decodes at a quarter of the size.
    info.scale_num = static_cast<unsigned>(JpegScaleNumerator(stored, job.plan->ShrinkTarget(stored)));
    info.scale_denom = 8;
    jpeglib::jpeg_start_decompress(&info);

    // The output size is known only after start_decompress has applied the scale.
    const QSize decoded(static_cast<int>(info.output_width), static_cast<int>(info.output_height));
    job.scaler.emplace(decoded, job.plan->ShrinkTarget(decoded), QImage::Format_RGB32);
    const std::size_t stride = std::size_t(decoded.width()) * 4;
    if (job.cmyk)
        job.converted.resize(std::size_t(decoded.width()));
    // With a pipeline, Free supplies the batch to fill and Hand passes on how many rows it got;
    // its callback pushes them into the scaler.
    if (useSecondCore)
        job.pipeline.emplace(stride * kRowsPerRead, [&job](const std::uint8_t* rows, int count) { PushRows(job, rows, count); });
    else
        job.rows.resize(stride * kRowsPerRead);

    while (info.output_scanline < info.output_height) {
        // Cancel is checked once per batch, so it takes effect within 16 rows.
        if (cancel && cancel->load(std::memory_order_relaxed)) {
            job.cancelled = true;
            jpeglib::jpeg_abort_decompress(&info);
            return true;
        }
        std::uint8_t* batch = job.pipeline ? job.pipeline->Free() : job.rows.data();
        JSAMPROW pointers[kRowsPerRead];
        for (int i = 0; i < kRowsPerRead; ++i)
            pointers[i] = batch + stride * std::size_t(i);
        // libjpeg may return fewer rows than asked; only those are pushed, and the loop goes on
        // until the output scanline count reaches the height.
        const int got = static_cast<int>(jpeglib::jpeg_read_scanlines(&info, pointers, kRowsPerRead));
        if (job.pipeline)
            job.pipeline->Hand(got);
        else
            PushRows(job, batch, got);
    }
    jpeglib::jpeg_finish_decompress(&info);
    return true;
}

} // namespace

// Returns the smallest numerator from 1 to 7 whose rounded-up size num/8 still reaches the needed
// size on both axes, or 8 for full size. The 64-bit product keeps large widths from overflowing.
int JpegScaleNumerator(QSize stored, QSize need)
{
    const auto scaled = [](int size, int num) { return (size * std::int64_t(num) + 7) / 8; };
    for (int num = 1; num < 8; ++num) {
        if (scaled(stored.width(), num) >= need.width() && scaled(stored.height(), num) >= need.height())
            return num;
    }
    return 8;
}

DecodedPhoto DecodeJpeg(const std::uint8_t* data, std::size_t size, const PhotoRequest& request,
                        const std::atomic<bool>* cancel, bool useSecondCore)
{
    DecodedPhoto result;
    if (!jpeglib::Load()) {
        result.error = QStringLiteral("JPEG decoder unavailable: %1").arg(QString::fromLocal8Bit(jpeglib::LoadError()));
        return result;
    }
    auto job = std::make_unique<JpegJob>();
    const bool finished = Run(*job, data, size, request, cancel, useSecondCore);
    // Drained on every path, so all handed batches have reached the scaler before its rows or
    // result are read.
    if (job->pipeline)
        job->pipeline->Drain();
    if (job->refusedTooLarge) {
        result.error = QStringLiteral("JPEG too large: %1 x %2")
                           .arg(job->info.image_width)
                           .arg(job->info.image_height);
        return result;
    }
    if (job->cancelled) {
        result.cancelled = true;
        return result;
    }
    // There is no scaler when the picture was refused or the header failed.
    const int rows = job->scaler ? job->scaler->RowsPushed() : 0;
    if (!finished)
        result.error = QString::fromLocal8Bit(job->errors.message);
    else if (job->errors.cutShort)
        result.error = QStringLiteral("JPEG file ends early");
    // What arrived before the data ended or went bad still shows.
    if (rows > 0) {
        result.image = job->plan->Finish(job->scaler->Result());
        // An error and an image can both be set; partial tells the viewer the picture is
        // incomplete.
        result.partial = !finished || job->errors.cutShort;
    }
    return result;
}

} // namespace photos
