// The pieces strategy cards are built from: the rows that wrap with the card's width (the chips
// and the title), the status badge, the figure cells and the footer with the profit.
#pragma once

#include "core/presentation/figure.h"

#include <QColor>
#include <QLabel>
#include <QList>
#include <QString>
#include <QWidget>

#include <optional>

class Chip;
class QBoxLayout;
class QVBoxLayout;

struct StrategyCardTag
{
    QString text;
    QColor textColor;
    QColor background;
    std::optional<QColor> border; // absent: a transparent border

    friend bool operator==(const StrategyCardTag &, const StrategyCardTag &) = default;
};

// The title: wraps onto a second line and cuts the rest of the text there with an ellipsis.
class CardTitle final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardTitle)

public:
    explicit CardTitle(QWidget *parent = nullptr);

    void setText(const QString &text);
    [[nodiscard]] QString text() const { return m_text; }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    // The height `text` would take at `width`.
    [[nodiscard]] int heightForText(const QString &text, int width) const;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    [[nodiscard]] QStringList lines(int width) const;
    // How many lines `text` takes at `width`: one or two.
    [[nodiscard]] int lineCount(const QString &text, int width) const;

    QString m_text;
};

// The chips, laid out in rows that wrap, 6 apart both ways.
class CardChips final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardChips)

public:
    explicit CardChips(QWidget *parent = nullptr);

    void setTags(const QList<StrategyCardTag> &tags);

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override { return arrange(width, false); }
    [[nodiscard]] QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    [[nodiscard]] QSize minimumSizeHint() const override { return {0, heightForWidth(200)}; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    int arrange(int width, bool move) const;

    QList<Chip *> m_chips;
};

// "运行中" on the profit colour or "已暂停" on the loss colour; restyled only when the state
// changes. Object name "statusBadge", its "running" property the state shown.
class StatusBadge final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusBadge)

public:
    explicit StatusBadge(QWidget *parent = nullptr);

    void setRunning(bool running);

private:
    std::optional<bool> m_running;
};

// A plain-text label in `font` and `colour`.
[[nodiscard]] QLabel *cardLabel(const QFont &font, const QColor &colour, const QString &name = {});

// A caption over a figure, added to `row` with an equal share of its width; returns the figure,
// named `name`.
QLabel *addFigureCell(QBoxLayout *row, const QString &caption, const QString &name);

// The last line of a card, under a hairline ("footerRule"): "收益 " and the profit
// ("profitValue") at the left, a second result at the right.
class CardFooter
{
public:
    CardFooter(QVBoxLayout *column, const QString &rightCaption, const QString &rightName);

    void show(const Figure &profit, const Figure &right) const;

private:
    QLabel *m_profit;
    QLabel *m_right;
};
