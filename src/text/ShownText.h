#pragma once
#include <QString>

// Text from outside (a file name, a tag, a station's or a feed's title) as
// the screen shows it. Names are kept as the file system holds them (see
// base/FileNames.h) and only repaired here, for the eye:
// - a name whose bytes are not UTF-8 shows as code page 949 when all of it
//   is valid there (names from older Korean systems), each odd byte as
//   U+FFFD otherwise;
// - bidirectional controls (U+202A..U+202E, U+2066..U+2069) and the other
//   invisible format characters are left out: they reorder or hide what
//   is shown, so that "evil.mp4" could pass for a picture. The joiners
//   U+200C and U+200D stay, as they only shape what is already there;
// - control characters and line or paragraph separators become spaces, as
//   a name or title is one line.
namespace text {

QString ShownText(const QString& text);

} // namespace text
