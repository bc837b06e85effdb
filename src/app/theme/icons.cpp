/*
 * Turns a glyph name into a coloured, cached pixmap or a two-density icon. Each glyph is kept as a
 * fragment of SVG text with placeholder colours; iconPixmap fills the colours in, wraps the
 * fragment in an svg element, renders it at its size in real pixels and keeps the result in Qt's
 * application-wide pixmap cache, while makeIcon combines two such pixmaps. The fragments carry no
 * output size, so one drawing serves them all. Cut-outs are painted in the dark theme's background
 * colour, so they blend in only where the glyph sits on that colour.
 */
#include "app/theme/icons.h"

#include "app/theme/app_theme.h"

#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

namespace {

// Glyphs on a 24 × 24 grid; "C" stands for the colour and "K" for the cut-outs of solid glyphs,
// drawn in the background colour. Outlined glyphs are stroked, solid ones filled.
const char *glyphSource(IconGlyph glyph)
{
    // With no default label here, a compiler that checks switches can point out an enumerator
    // added without a drawing. A new drawing must write its colours as "C" or "K" with the quotes,
    // because the replacement matches the quotes too, and keep its shapes within 0 to 24 on both
    // axes, because what lies outside the view box falls off the pixmap.
    switch (glyph) {
    case IconGlyph::Back:
        return R"(<path d="M19 12H5M11 5l-7 7 7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::Plus:
        return R"(<path d="M12 5v14M5 12h14" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)";
    case IconGlyph::Close:
        return R"(<path d="M6 6l12 12M18 6L6 18" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)";
    case IconGlyph::Trash:
        return R"(<path d="M4 7h16M9 7V4.5h6V7M6.5 7l1 13h9l1-13M10 11v6M14 11v6" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::CheckCircle:
        return R"(<circle cx="12" cy="12" r="10" fill="C"/><path d="M7.5 12.5l3 3 6-6.5" fill="none" stroke="K" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::Shield:
        return R"(<path d="M12 2.5l8 3v6c0 5-3.4 8.7-8 10-4.6-1.3-8-5-8-10v-6z" fill="C"/><path d="M8.5 12l2.5 2.5 4.5-5" fill="none" stroke="K" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::Key:
        // The hole of the key comes from the even-odd rule, not from a "K" shape, so whatever is
        // behind the icon shows through it. Its arc ends 0.01 below its start because SVG drops an
        // arc whose two ends coincide.
        return R"(<path d="M8 15.5a5.5 5.5 0 1 1 4.9-3H22v4h-3v3h-3.5v-3h-2.6A5.5 5.5 0 0 1 8 15.5zm-1.5-4.2a1.8 1.8 0 1 0 0 .01z" fill="C" fill-rule="evenodd"/>)";
    case IconGlyph::Layers:
        return R"(<path d="M12 2l10 5.5-10 5.5L2 7.5z" fill="C"/><path d="M4.3 11.2L12 15.4l7.7-4.2L22 12.5 12 18 2 12.5z" fill="C"/><path d="M4.3 16.2L12 20.4l7.7-4.2L22 17.5 12 23 2 17.5z" fill="C"/>)";
    case IconGlyph::Percent:
        return R"(<circle cx="7" cy="7" r="3.5" fill="C"/><circle cx="17" cy="17" r="3.5" fill="C"/><path d="M19 4L5 20" stroke="C" stroke-width="2.8" stroke-linecap="round"/>)";
    case IconGlyph::UserOutline:
        return R"(<circle cx="12" cy="8" r="4.2" fill="none" stroke="C" stroke-width="2"/><path d="M4 21c.8-4.2 4-6.5 8-6.5s7.2 2.3 8 6.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case IconGlyph::Person:
        return R"(<circle cx="12" cy="8" r="4.5" fill="C"/><path d="M3.5 21.5c.6-4.8 4.2-7.5 8.5-7.5s7.9 2.7 8.5 7.5z" fill="C"/>)";
    case IconGlyph::Robot:
        // SVG paints in document order, so the "K" eyes and mouth have to follow the "C" head or
        // the head would cover them.
        return R"(<path d="M12 2.5v3" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="12" cy="2.5" r="1.5" fill="C"/><rect x="4" y="6" width="16" height="13" rx="4" fill="C"/><circle cx="9" cy="12" r="1.8" fill="K"/><circle cx="15" cy="12" r="1.8" fill="K"/><path d="M9.5 16h5" stroke="K" stroke-width="1.6" stroke-linecap="round"/><path d="M2 11v4M22 11v4" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case IconGlyph::Refresh:
        return R"(<path d="M20 12a8 8 0 1 1-2.4-5.7M20 4v5h-5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::ErrorOutline:
        return R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="2"/><path d="M12 7v6.5" stroke="C" stroke-width="2.2" stroke-linecap="round"/><circle cx="12" cy="16.8" r="1.3" fill="C"/>)";
    case IconGlyph::ArrowDown:
        return R"(<path d="M7 10l5 5 5-5z" fill="C"/>)";
    case IconGlyph::ChevronRight:
        return R"(<path d="M9 5l7 7-7 7" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::Inbox:
        return R"(<path d="M3 13l3-8h12l3 8v6H3z M3 13h5l1.5 2.5h5L16 13h5" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/>)";
    case IconGlyph::Search:
        return R"(<circle cx="10.5" cy="10.5" r="6.5" fill="none" stroke="C" stroke-width="2.2"/><path d="M15.5 15.5L21 21" stroke="C" stroke-width="2.2" stroke-linecap="round"/>)";
    case IconGlyph::Info:
        return R"(<circle cx="12" cy="12" r="9.5" fill="none" stroke="C" stroke-width="2"/><path d="M12 11v6" stroke="C" stroke-width="2.2" stroke-linecap="round"/><circle cx="12" cy="7.5" r="1.3" fill="C"/>)";
    case IconGlyph::SystemUpdate:
        return R"(<rect x="5" y="2" width="14" height="20" rx="2.5" fill="none" stroke="C" stroke-width="2"/><path d="M12 7v8M8.5 11.5L12 15l3.5-3.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::Warning:
        return R"(<path d="M12 3L2 20.5h20z" fill="none" stroke="C" stroke-width="2" stroke-linejoin="round"/><path d="M12 9.5v5" stroke="C" stroke-width="2.2" stroke-linecap="round"/><circle cx="12" cy="17.3" r="1.2" fill="C"/>)";
    case IconGlyph::Pause:
        return R"(<rect x="6" y="4.5" width="4" height="15" rx="1.2" fill="C"/><rect x="14" y="4.5" width="4" height="15" rx="1.2" fill="C"/>)";
    case IconGlyph::Play:
        return R"(<path d="M7 4.5v15l12.5-7.5z" fill="C" stroke="C" stroke-width="1.5" stroke-linejoin="round"/>)";
    case IconGlyph::Edit:
        return R"(<path d="M4 20h4L19 9l-4-4L4 16z M13.5 6.5l4 4" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::History:
        return R"(<path d="M4.5 12a7.5 7.5 0 1 0 2.2-5.3M4 4v4.5h4.5" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/><path d="M12 8v4.5l3 2" fill="none" stroke="C" stroke-width="2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::Gear:
        // The hub is a "K" disc laid over the solid wheel, so it shows the theme's background
        // colour and not what lies behind the icon.
        return R"(<path d="M10.3 2h3.4l.5 2.6 1.9.8 2.2-1.5 2.4 2.4-1.5 2.2.8 1.9 2.6.5v3.4l-2.6.5-.8 1.9 1.5 2.2-2.4 2.4-2.2-1.5-1.9.8-.5 2.6h-3.4l-.5-2.6-1.9-.8-2.2 1.5-2.4-2.4 1.5-2.2-.8-1.9L2 13.7v-3.4l2.6-.5.8-1.9-1.5-2.2 2.4-2.4 2.2 1.5 1.9-.8z" fill="C"/><circle cx="12" cy="12" r="3.4" fill="K"/>)";
    case IconGlyph::Satellite:
        return R"(<path d="M4 10.5a9.5 9.5 0 0 0 9.5 9.5z" fill="C"/><path d="M8.8 15.2L13 11" stroke="C" stroke-width="2" stroke-linecap="round"/><circle cx="13.6" cy="10.4" r="1.6" fill="C"/><path d="M14 4.5a5.5 5.5 0 0 1 5.5 5.5M14 1.5A8.5 8.5 0 0 1 22.5 10" fill="none" stroke="C" stroke-width="1.8" stroke-linecap="round"/><path d="M7 21h8" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case IconGlyph::PieChart:
        return R"(<path d="M11 3.1A9 9 0 1 0 20.9 13H11z" fill="C"/><path d="M13 1.5A9.5 9.5 0 0 1 22.5 11H13z" fill="C"/>)";
    case IconGlyph::Crosshair:
        return R"(<circle cx="12" cy="12" r="7" fill="none" stroke="C" stroke-width="2"/><circle cx="12" cy="12" r="1.6" fill="C"/><path d="M12 1.5v5M12 17.5v5M1.5 12h5M17.5 12h5" stroke="C" stroke-width="2" stroke-linecap="round"/>)";
    case IconGlyph::Download:
        return R"(<path d="M12 3.5v11M7.5 10.5L12 15l4.5-4.5" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/><path d="M4.5 15.5v4h15v-4" fill="none" stroke="C" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"/>)";
    case IconGlyph::Bolt:
        return R"(<path d="M13.5 2.5L4.5 13.5h6.5l-1 8 9-11h-6.5z" fill="C" stroke="C" stroke-width="1.2" stroke-linejoin="round"/>)";
    }
    // Each enumerator returns from its own case above, so only a value cast from outside the enum
    // gets here.
    return "";
}

} // namespace

// The cache key joins the glyph, the colour with its alpha as eight hex digits (half-transparent
// white is 80ffffff), the logical size and the pixel ratio, so a change in one of them gives a
// separate entry. The cut-out colour is not part of the key because it comes from the one dark
// theme; if it ever varied at run time it would have to join the key, or pixmaps with the former
// colour would be returned. QPixmap and its cache belong to the GUI thread, so call this there.
QPixmap iconPixmap(IconGlyph glyph, const QColor &colour, int px, qreal devicePixelRatio)
{
    // Screens ask for the same few glyphs again and again (every card, every tab item): each is
    // parsed and drawn once, then shared from the cache.
    const QString cacheKey = QStringLiteral("torvane-icon:%1:%2:%3:%4")
                                 .arg(static_cast<int>(glyph))
                                 .arg(colour.rgba(), 8, 16, QLatin1Char('0'))
                                 .arg(px)
                                 .arg(devicePixelRatio);
    QPixmap cached;
    if (QPixmapCache::find(cacheKey, &cached))
        return cached;

    QByteArray body(glyphSource(glyph));
    // The quotes in the search text confine the replacement to whole attribute values, so a curve
    // command C inside path data is left alone. HexRgb leaves the alpha out of the SVG; it is
    // applied when painting.
    body.replace("\"C\"", '"' + colour.name(QColor::HexRgb).toLatin1() + '"');
    body.replace("\"K\"",
                 '"' + AppTheme::dark().colors.background.name(QColor::HexRgb).toLatin1() + '"');
    const QByteArray svg =
        R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">)" + body + "</svg>";
    // Logical size times ratio gives real pixels: 20 at 2.0 becomes 40, and 18 at 1.25 is 22.5,
    // rounded to 23. The lower bound of 1 keeps a size of 0 from making a null pixmap, on which a
    // painter cannot start.
    const int side = qMax(1, qRound(px * devicePixelRatio));
    QPixmap pixmap(side, side);
    // A new pixmap holds undefined pixels, so it must be cleared before the glyph is drawn over
    // it.
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(svg);
    QPainter painter(&pixmap);
    // Brings back the alpha that the SVG colours left out; it applies to the cut-outs as well.
    painter.setOpacity(colour.alphaF());
    renderer.render(&painter);
    painter.end();
    // Set only after painting: until then one painter unit is one real pixel and the 24-unit grid
    // is stretched over the full side, by 40 / 24 for a side of 40. With the ratio set earlier,
    // the painter would scale the drawing a second time.
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // Pixmaps share their data, so the cache entry and the returned value cost one image. The
    // cache may evict or refuse an entry; the next call then simply draws the glyph again.
    QPixmapCache::insert(cacheKey, pixmap);
    return pixmap;
}

QIcon makeIcon(IconGlyph glyph, const QColor &colour, int px)
{
    // Both pixmaps have the same logical size: for 20 they are 20 and 40 real pixels wide. Their
    // pixel ratios let QIcon choose the one that suits the screen.
    QIcon icon;
    icon.addPixmap(iconPixmap(glyph, colour, px, 1.0));
    icon.addPixmap(iconPixmap(glyph, colour, px, 2.0));
    return icon;
}
