#pragma once
#include <QColor>
#include <cstdint>

// Colours are stored as 0x00BBGGRR (red in the low byte).
namespace toolkit {

inline QColor FromColorRef(std::uint32_t ref)
{
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

inline std::uint32_t ToColorRef(const QColor& c)
{
    return static_cast<std::uint32_t>(c.red()) | (static_cast<std::uint32_t>(c.green()) << 8)
        | (static_cast<std::uint32_t>(c.blue()) << 16);
}

} // namespace toolkit
