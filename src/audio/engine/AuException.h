#pragma once
#include <QString>

#include <stdexcept>
#include <string>

namespace audio {

// Every error the audio engine raises itself. The texts are English and fixed:
// callers and tests compare them.
class EAuException : public std::runtime_error {
public:
    explicit EAuException(const std::string& message) : std::runtime_error(message) {}
    explicit EAuException(const char* message) : std::runtime_error(message) {}
    explicit EAuException(const QString& message) : std::runtime_error(message.toStdString()) {}

    QString Message() const { return QString::fromStdString(what()); }
};

} // namespace audio
