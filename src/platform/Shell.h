#pragma once
#include <QString>

// Opens an http or https address in the default browser. Anything else is
// refused and gives false: targets come from the network (feeds, the ad
// line, the version file), and opening a local file or another scheme from
// there would run whatever a server names.
bool ShellOpen(const QString& target);

// Whether ShellOpen would pass the target on.
bool IsOpenableUrl(const QString& target);

// The folder-choice dialog, folders only; empty when cancelled.
QString PickFolder(const QString& title);
