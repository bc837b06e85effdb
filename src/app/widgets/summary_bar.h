// The row of large figures above a list or inside a detail screen: each item a label over its
// value in the monospace face, spread evenly across a bar-coloured strip.
#pragma once

#include "app/theme/app_theme.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;

struct SummaryItem
{
    QString label;
    QString value;
    std::optional<QColor> color; // absent: the text colour
};

class SummaryBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SummaryBar)

public:
    explicit SummaryBar(QList<SummaryItem> items = {}, std::optional<int> radius = std::nullopt,
                        QWidget *parent = nullptr);
    SummaryBar(const SummaryBarStyle &style, QList<SummaryItem> items,
               std::optional<int> radius = std::nullopt, QWidget *parent = nullptr);

    // Updates the figures in place; labels and values are named "summaryLabel<i>" and
    // "summaryValue<i>".
    void setItems(const QList<SummaryItem> &items);
    [[nodiscard]] qsizetype count() const { return m_cells.size(); }
    [[nodiscard]] QString valueText(qsizetype index) const;
    [[nodiscard]] QColor valueColor(qsizetype index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Cell
    {
        QWidget *box;
        QLabel *label;
        QLabel *value;
    };

    SummaryBarStyle m_style;
    QHBoxLayout *m_row;
    QList<Cell> m_cells;
    int m_radius;
};
