// The radio channel list on arbitrary bytes: every line gives one row whose
// name and URL are text of that line.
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
    Check(rows.size() <= std::size_t(bytes.count('\n')) + 1);
    for (const dialogs::FolderRow& row : rows) {
        Check(row.Kind == dialogs::RowKind::Channel);
        Check(!row.Text.contains(QLatin1Char('\n')) && !row.Column2.contains(QLatin1Char('\n')));
    }
    dialogs::SortRows(rows);
    return 0;
}
