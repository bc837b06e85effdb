// The icon set of the window: small vector glyphs drawn in any colour and size.
#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>

enum class IconGlyph {
    Back,         // header back arrow
    Plus,         // add actions
    Close,        // close a form
    Trash,        // delete actions
    CheckCircle,  // selected key mark
    Shield,       // security footnote
    Key,          // API keys tab, no-key states
    Layers,       // strategies tab
    Percent,      // funding rates tab
    UserOutline,  // me tab
    Person,       // avatar
    Robot,        // logo
    Refresh,      // captcha placeholder, reload
    ErrorOutline, // start-up failure
    ArrowDown,    // drop-down arrows
    ChevronRight, // tiles with an action
    Inbox,        // empty lists
    Search,       // search boxes
    Info,         // version tile
    SystemUpdate, // update tile
    Warning,      // error states
    Pause,        // pause a running strategy
    Play,         // start a paused strategy
    Edit,         // edit a strategy
    History,      // trade history
    Gear,         // global settings
    Satellite,    // a monitor waiting for data
    PieChart,     // no positions or statistics yet
    Bolt,         // automatic entries (LiqFade)
    Crosshair,    // the state of the automatic short entry
    Download,     // export a history to a file
};

// The glyph as a pixmap of `px` logical pixels, sharp on high-density screens.
[[nodiscard]] QPixmap iconPixmap(IconGlyph glyph, const QColor &colour, int px,
                                 qreal devicePixelRatio = 2.0);
[[nodiscard]] QIcon makeIcon(IconGlyph glyph, const QColor &colour, int px);
