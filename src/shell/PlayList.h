#pragma once
#include <QString>

#include <vector>

// The main screen's hidden lists: the play list and the background pictures.
// Rows are numbered from 0 in the order they were added.
struct TPlayListRow {
    QString Path;   // folder + file name
    QString Folder; // with its trailing separator; empty for a single picked file
    QString Name;   // file name with its extension
    QString Ext;    // extension in lower case without its dot
    // A song of a media server (Path is its http address): what the server
    // says of it, shown when the file itself carries none.
    QString Title = {};
    QString Artist = {};
    QString Album = {};
    QString CoverUrl = {};
};

class TPlayList {
public:
    void Clear() { rows_.clear(); }
    void Add(TPlayListRow row) { rows_.push_back(std::move(row)); }
    void Reserve(std::size_t n) { rows_.reserve(n); }
    int Count() const { return int(rows_.size()); }
    bool IsEmpty() const { return rows_.empty(); }
    const TPlayListRow& Row(int index) const { return rows_[std::size_t(index)]; }

private:
    std::vector<TPlayListRow> rows_;
};
