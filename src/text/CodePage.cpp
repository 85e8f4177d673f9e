#include "text/CodePage.h"

#include <cctype>
#include <cerrno>
#include <iconv.h>
#include <optional>
#include <stdexcept>
#include <string>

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

    // Converts all of in; calls onBad(at, left, consumed) at an invalid or
    // incomplete sequence, which returns how many input bytes to skip and
    // what to emit; consumed is how far the failed call got.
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
            const char* callStart = src;
            if (iconv(handle_, &src, &left, &dst, &room) != static_cast<size_t>(-1))
                break;
            if (errno == E2BIG) {
                const qsizetype used = dst - out.data();
                out.resize(out.size() * 2 + 16);
                dst = out.data() + used;
                room = static_cast<size_t>(out.size() - used);
                continue;
            }
            const auto [skip, emit] = onBad(src, left, static_cast<size_t>(src - callStart));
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
            const size_t step = skip < left ? skip : left;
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
    return conv.Run(in, static_cast<size_t>(textIn.size()) * 2, 2, [](const char* at, size_t left, size_t) {
        if (left < 2)
            return std::pair<size_t, QByteArray>(left, QByteArray("?"));
        const auto unit = static_cast<unsigned char>(at[0]) | (static_cast<unsigned char>(at[1]) << 8);
        const bool pair = unit >= 0xD800 && unit <= 0xDBFF && left >= 4;
        return std::pair<size_t, QByteArray>(pair ? 4 : 2, QByteArray("?"));
    });
}

QString FromCodePage949(const char* data, qsizetype size, bool* valid)
{
    if (valid)
        *valid = true;
    if (size <= 0)
        return {};
    thread_local Converter conv("UTF-16LE", "CP949");
    return Utf16ToString(conv.Run(data, static_cast<size_t>(size), 2, [valid](const char* at, size_t, size_t consumed) {
        if (valid)
            *valid = false;
        // glibc reports the pair A2 E8 (unassigned in code page 949) as bad
        // only after consuming it, so there is nothing left to skip.
        if (consumed >= 2 && at[-2] == '\xA2' && at[-1] == '\xE8')
            return std::pair<size_t, QByteArray>(0, kReplacementUtf16);
        return std::pair<size_t, QByteArray>(1, kReplacementUtf16);
    }));
}

QString FromUtf8(const char* data, qsizetype size)
{
    return size <= 0 ? QString() : QString::fromUtf8(data, size);
}

QString FromCodePage(int codePageNumber, const char* data, qsizetype size)
{
    if (codePageNumber == 0 || codePageNumber == 949)
        return FromCodePage949(data, size);
    if (size <= 0)
        return {};
    // Windows names its ISO pages 2859x; iconv knows the others as CPnnn.
    std::string name;
    if (codePageNumber >= 28591 && codePageNumber <= 28599)
        name = "ISO-8859-" + std::to_string(codePageNumber - 28590);
    else
        name = "CP" + std::to_string(codePageNumber);
    std::optional<Converter> conv;
    try {
        conv.emplace("UTF-16LE", name.c_str());
    } catch (const std::runtime_error&) {
        return {};
    }
    return Utf16ToString(conv->Run(data, static_cast<size_t>(size), 4, [](const char*, size_t, size_t) {
        return std::pair<size_t, QByteArray>(1, kReplacementUtf16);
    }));
}

namespace {

// The labels the web uses for a superset are read with the superset, as
// browsers and feed readers do: servers that say Latin-1 send Windows
// quotes, and those that say EUC-KR or GB2312 send the extended pages.
std::string IconvName(const QByteArray& label)
{
    const QByteArray name = label.trimmed().toLower();
    if (name.isEmpty() || name.size() > 40)
        return {};
    for (const char c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != '.' && c != ':')
            return {};
    }
    if (name == "iso-8859-1" || name == "latin1" || name == "iso8859-1" || name == "us-ascii" || name == "ascii")
        return "WINDOWS-1252";
    if (name == "euc-kr" || name == "ks_c_5601-1987" || name == "euckr" || name == "uhc")
        return "CP949";
    if (name == "gb2312" || name == "gbk" || name == "x-gbk")
        return "GB18030";
    if (name == "utf8")
        return "UTF-8";
    return name.toUpper().toStdString();
}

} // namespace

std::optional<QString> FromCharset(const QByteArray& charsetName, const QByteArray& bytes)
{
    const std::string name = IconvName(charsetName);
    if (name.empty())
        return std::nullopt;
    std::optional<Converter> conv;
    try {
        conv.emplace("UTF-16LE", name.c_str());
    } catch (const std::runtime_error&) {
        return std::nullopt;
    }
    if (bytes.isEmpty())
        return QString();
    return Utf16ToString(conv->Run(bytes.constData(), static_cast<size_t>(bytes.size()), 4,
                                   [](const char*, size_t, size_t) {
                                       return std::pair<size_t, QByteArray>(1, kReplacementUtf16);
                                   }));
}

} // namespace text
