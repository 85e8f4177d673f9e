#pragma once
#include <QString>

// The touch folder browser asked for one folder, in the user's font and
// colours, the way the function menu and the settings screen ask for their
// media folders. Empty when the user leaves it without a choice.
namespace dialogs {

// startFolder: the folder listed first; empty or gone, the home folder.
QString PickFolderOnBrowser(const QString& title, const QString& startFolder = {});

// The notice for a folder the settings file cannot keep as it is.
QString UnstorableFolderMessage();

} // namespace dialogs
