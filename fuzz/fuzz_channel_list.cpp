// The radio channel list on arbitrary bytes (any encoding, any line ends):
// every line gives one row whose name and URL are text of that line, the
// name without anything that would reorder or hide what is shown.
#include "dialogs/FolderListing.h"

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
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    std::vector<dialogs::FolderRow> rows = dialogs::ParseChannelList(bytes);
    // CR, LF and CR LF each end a line; in every encoding the list may come
    // in, a line break is one of those two bytes.
    Check(rows.size() <= std::size_t(bytes.count('\n') + bytes.count('\r')) + 1);
    for (const dialogs::FolderRow& row : rows) {
        Check(row.Kind == dialogs::RowKind::Channel);
        for (const QChar c : { QChar('\n'), QChar('\r') })
            Check(!row.Text.contains(c) && !row.Column2.contains(c));
        for (const QChar c : row.Text)
            Check(c.category() != QChar::Other_Format || c.unicode() == 0x200C || c.unicode() == 0x200D);
    }
    dialogs::SortRows(rows);
    return 0;
}
