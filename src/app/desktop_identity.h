// How the window presents itself to the desktop: the icon it shows and the desktop entry a shell
// groups it under (the entry and the icon are installed under the same id).
#pragma once

#include <QIcon>
#include <QList>
#include <QString>

// The id of the desktop entry, the metainfo and the themed icon ("<id>.desktop").
[[nodiscard]] QString desktopFileId();

// The pixel sizes the icon is drawn at, for window decorations, task bars and switchers.
[[nodiscard]] QList<int> appIconSizes();

// The application icon drawn from its SVG at every size of appIconSizes().
[[nodiscard]] QIcon appIcon();

// Sets the desktop file name and the window icon of the running application.
void applyDesktopIdentity();
