#pragma once
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

class QObject;

namespace net {
class HttpClient;
}

// Whether the maker's web site announces a newer release than this one.
namespace feeds {

struct TVersionInformation {
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Release = 0;
    std::int32_t Build = 0;
};

struct TVersionResult {
    // 0 the version file was not received or is not one, 1 this is the
    // newest, 2 the file announces a newer version.
    std::int32_t Status = 0;
};

// "1.0.1.29" into its four numbers; nothing unless the text is four
// dot-separated decimal numbers.
std::optional<TVersionInformation> ParseVersionText(const QString& text);

// The running program's version.
TVersionInformation GetVersionInformation();

// Major, then minor, release and build decide, each only where the ones
// before are equal.
bool IsNewer(const TVersionInformation& remote, const TVersionInformation& local);

// The four numbers of a version file's major, minor, release and build
// elements; nothing when the text lacks "</version>", or one of the
// numbers is missing or not a decimal number.
std::optional<TVersionInformation> ParseVersionFile(const QString& text);

TVersionResult CheckVersionFile(const QString& address, const TVersionInformation& local);
// The maker's version file against this program.
TVersionResult CheckVersion();
QString VersionFileAddress();

extern const char* const NewVersionMessage; // "나리온 새로운 버전이 나왔습니다!"

// The same with a client of the caller's.
TVersionResult CheckVersionFile(net::HttpClient& client, const QString& address, const TVersionInformation& local);

// The start-up check, off the UI thread so that nothing waits for the
// network: checks the maker's version file and, when it announces a newer
// version, calls announce(NewVersionMessage) on the UI thread once no modal
// window is open. Returns at once. When owner goes away first, the request
// is cancelled and nothing is announced.
void StartVersionCheck(QObject* owner, std::function<void(const QString&)> announce);

} // namespace feeds
