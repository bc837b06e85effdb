/*
 * Mirrors a StaleClock into a right-aligned line of text: follow copies its notice and staleness
 * once, then again at each staleChanged.
 */
#include "app/widgets/stale_marker.h"

#include "core/utils/stale_clock.h"
#include "app/widgets/stat_row.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>

StaleMarker::StaleMarker(const StaleClock &clock, QWidget *parent)
    : StaleMarker(AppTheme::dark().staleMarker, clock, parent)
{}

StaleMarker::StaleMarker(const StaleMarkerStyle &style, const StaleClock &clock, QWidget *parent)
    : QWidget(parent)
    , m_text(new TextLabel)
{
    setObjectName(QStringLiteral("staleMarker"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(style.hPadding, style.vPadding, style.hPadding, style.vPadding);
    m_text->setObjectName(QStringLiteral("staleMarkerText"));
    m_text->setFont(AppTheme::dark().font(style.role));
    m_text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setLabelColor(m_text, style.text);
    // The label was made without a parent; the layout hands it to this widget, which then owns it.
    row->addWidget(m_text);
    follow(clock);
}

QString StaleMarker::text() const
{
    return m_text->text();
}

void StaleMarker::follow(const StaleClock &clock)
{
    const auto redraw = [this, clock = &clock]() {
        m_text->setText(clock->notice());
        setVisible(clock->isStale());
    };
    // With the marker as context, the connection ends when either marker or clock is destroyed, so
    // the captured pointers are not used afterwards.
    connect(&clock, &StaleClock::staleChanged, this, redraw);
    // The signal covers later changes only, so the present state is applied here.
    m_text->setText(clock.notice());
    // Without a parent a shown widget would become a window of its own.
    setVisible(clock.isStale() && parentWidget());
}
