#include "text/CodePage.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>
#include <stdexcept>

namespace text {
namespace {

// One iconv descriptor per direction and thread: opening one costs more than
// converting a short tag or settings text.
class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from))
    {
        if (handle_ == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error(std::string("iconv_open ") + from + " -> " + to);
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts all of in; calls onBad(in, left) at an invalid or incomplete
    // sequence, which returns how many input bytes to skip and what to emit.
    template <typename OnBad>
    QByteArray Run(const char* in, size_t left, size_t outFactor, OnBad onBad)
    {
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        QByteArray out;
        out.resize(static_cast<qsizetype>(left * outFactor + 16));
        char* src = const_cast<char*>(in);
        char* dst = out.data();
        size_t room = static_cast<size_t>(out.size());
        while (left > 0) {
            if (iconv(handle_, &src, &left, &dst, &room) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2 + 16);
                dst = out.data() + used;
                room = static_cast<size_t>(out.size() - used);
                continue;
            }
            const auto [skip, emit] = onBad(src, left);
            if (room < static_cast<size_t>(emit.size())) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2 + emit.size() + 16);
                dst = out.data() + used;
                room = static_cast<size_t>(out.size() - used);
            }
            for (char c : emit) {
                *dst++ = c;
                --room;
            }
            // iconv may have consumed the bad bytes already (glibc does for
            // some CP949 pairs): never step past the end of the input.
            const size_t step = std::min(skip, left);
            src += step;
            left -= step;
            iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(dst - out.data());
        return out;
    }

private:
    iconv_t handle_;
};

const QByteArray kReplacementUtf16("\xFD\xFF", 2); // U+FFFD little-endian

QString Utf16ToString(const QByteArray& bytes)
{
    return QString(reinterpret_cast<const QChar*>(bytes.constData()), bytes.size() / 2);
}

} // namespace

QByteArray ToCodePage949(const QString& textIn)
{
    if (textIn.isEmpty())
        return {};
    thread_local Converter conv("CP949", "UTF-16LE");
    const auto* in = reinterpret_cast<const char*>(textIn.utf16());
    return conv.Run(in, static_cast<size_t>(textIn.size()) * 2, 2, [](const char* at, size_t left) {
        const auto unit = static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8);
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && left >= 4;
        return std::pair<size_t, QByteArray>(pair ? 4 : 2, QByteArray("?"));
    });
}

QString FromCodePage949(const char* data, qsizetype size)
{
    if (size <= 0)
        return {};
    thread_local Converter conv("UTF-16LE", "CP949");
    return Utf16ToString(conv.Run(data, static_cast<size_t>(size), 2, [](const char*, size_t) {
        return std::pair<size_t, QByteArray>(1, kReplacementUtf16);
    }));
}

QString FromUtf8(const char* data, qsizetype size)
{
    return size <= 0 ? QString() : QString::fromUtf8(data, size);
}

} // namespace text
