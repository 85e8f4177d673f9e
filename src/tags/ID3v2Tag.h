#pragma once
#include "base/Stream.h"
#include "tags/CodePageTable.h"
#include "tags/ID3v2Frames.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tags {

// Results of ReadFromStream.
inline constexpr int TagOk = 0;
inline constexpr int TagReadError = 6;       // the stream ended inside the header or a frame
inline constexpr int NoTag = 9;              // the stream does not begin with "ID3"
inline constexpr int UnsupportedVersion = 10; // major version not 2, 3 or 4
inline constexpr int CompressedTag = 11;     // a version 2 tag with its compression flag
inline constexpr int TagError = 12;          // anything else; the error notice was shown

// The reader shows nothing itself: on TagError it calls this with the title
// "Error" and the failure's text, and the application shows a modal notice.
// Nothing happens until one is set.
using ErrorNotice = std::function<void(const QString& title, const QString& message)>;
void SetErrorNotice(ErrorNotice notice);

// Reads the ID3v2 tag (versions 2.2, 2.3 and 2.4) at the start of a stream
// into its frames and finds the attached pictures in them.
class TID3v2Tag {
public:
    TID3v2Tag();

    void Clear();
    // Never throws; returns one of the result codes above. Frames read before
    // a failure stay in Frames.
    int ReadFromStream(base::Stream& stream);
    // The id of FrameTypeTable row frameType for this tag's version.
    QByteArray FrameID(int frameType) const;
    // Index in Frames of the first picture frame with exactly this
    // description ("*": any), or -1.
    int FindPicture(const QString& description) const;
    // Writes that picture's bytes to stream at its position and gives its MIME
    // type; with no such picture the stream is left alone and mime is empty.
    // True when picture bytes were written.
    bool GetPicture(base::Stream& stream, const QString& description, QByteArray& mime) const;
    void SetUseCodePage(bool value);

    std::vector<std::unique_ptr<TID3v2Frame>> Frames;
    bool Exists = false;
    std::uint8_t Version = 3;
    std::uint8_t Revision = 0;
    bool FlagUnsynchronised = false;
    bool FlagCompression = false;
    bool FlagExtendedHeader = false;
    bool FlagExperimental = false;
    bool FlagFooter = false;
    bool FlagUnknown = false;
    int PaddingSize = 0; // from the first padding byte to the end of the tag
    int TagSize = 0;     // header, extended header, frames, padding and footer
    bool PaddingFound = false;
    bool UseCodePage = false;
    TCodePage CodePage;

private:
    int ReadHeader(base::Stream& stream, std::int64_t& bodySize);
    int ReadFrames(base::Stream& body, std::int64_t missingBytes);
};

} // namespace tags
