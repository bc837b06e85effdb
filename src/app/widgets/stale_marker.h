// The quiet line that tells a screen's figures are stale: the time of the last good load, shown
// while a StaleClock says so and hidden otherwise, so a fresh screen gives it no room.
#pragma once

#include "app/theme/app_theme.h"

#include <QWidget>

class StaleClock;
class TextLabel;

class StaleMarker final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StaleMarker)

public:
    // Object name "staleMarker"; follows `clock` from now on.
    explicit StaleMarker(const StaleClock &clock, QWidget *parent = nullptr);
    StaleMarker(const StaleMarkerStyle &style, const StaleClock &clock, QWidget *parent = nullptr);

    [[nodiscard]] QString text() const;

private:
    void follow(const StaleClock &clock);

    TextLabel *m_text;
};
