// One label/value line of the statistics cards on the detail screens: the label at the left, the
// figure in the monospace face at the right, optionally under a hairline.
#pragma once

#include "app/theme/app_theme.h"

#include <QColor>
#include <QWidget>

#include <optional>

class QLabel;

class StatRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatRow)

public:
    struct Options
    {
        std::optional<QColor> valueColor; // absent: the text colour
        bool bold = false;
        bool topRule = false;
        TextRole valueRole = TextRole::body;
        StatRowStyle style = AppTheme::dark().statRow;
    };

    StatRow(const QString &label, const QString &value, Options options, QWidget *parent = nullptr);
    StatRow(const QString &label, const QString &value, QWidget *parent = nullptr);

    // Updates the figure in place; the colour falls back to the text colour.
    void setValue(const QString &value, std::optional<QColor> colour = std::nullopt);
    [[nodiscard]] QString value() const;
    [[nodiscard]] QColor valueColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_label;
    QLabel *m_value;
    StatRowStyle m_style;
    bool m_topRule;
};

// Sets a label's text colour, touching the palette only when it changes.
void setLabelColor(QLabel *label, const QColor &colour);
[[nodiscard]] QColor labelColor(const QLabel *label);
