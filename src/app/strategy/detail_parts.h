// The pieces every strategy detail screen is built from: the painted card, a card of figure rows,
// the tappable entry card, the price header with its start/pause/edit/delete controls, and the
// centred spinner and empty states of a view.
#pragma once

#include "app/theme/icons.h"
#include "app/widgets/stat_row.h"

#include <QHash>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// A card of the detail screens, painted from the theme, with an optional edge in an accent.
class DetailCard : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailCard)

public:
    explicit DetailCard(std::optional<QColor> edge = std::nullopt, QWidget *parent = nullptr);

    // Makes the whole card a button (a tap, or Enter or Space while it has the focus).
    void setAction(std::function<void()> action);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::optional<QColor> m_edge;
    std::function<void()> m_action;
};

// A titled card of StatRows, each found again by its object name.
class StatCard final : public DetailCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)

public:
    // With an `accent` the card gets an edge and a title in it.
    explicit StatCard(const QString &title, std::optional<QColor> accent = std::nullopt,
                      QWidget *parent = nullptr);

    StatRow *addRow(const QString &name, const QString &label,
                    StatRow::Options options = StatRow::Options{});
    void addWidget(QWidget *widget);
    [[nodiscard]] StatRow *row(const QString &name) const { return m_rows.value(name); }
    // Sets the figure of the row `name`; a card without that row ignores it.
    void set(const QString &name, const QString &value,
             std::optional<QColor> colour = std::nullopt) const;

private:
    QVBoxLayout *m_column;
    QHash<QString, StatRow *> m_rows;
};

// A tappable card: an icon in the accent, the title, an optional note, and a chevron.
class EntryCard final : public DetailCard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EntryCard)

public:
    EntryCard(IconGlyph icon, const QString &title, const QColor &accent,
              std::function<void()> action, bool withNote = false, QWidget *parent = nullptr);

    // The note beside the title; null when the card was made without one.
    [[nodiscard]] QLabel *note() const { return m_note; }

private:
    QLabel *m_note = nullptr;
};

// The head of a detail's main view: "当前价格" over the price at the left; at the right either the
// pause button of a running strategy or the edit, start and delete buttons of a paused one.
// Object names: "detailPrice", "stopButton", "pausedControls", "editButton", "startButton",
// "deleteButton".
class DetailControls final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailControls)

public:
    // The edit button is filled with `accent` and drawn in `onAccent`.
    DetailControls(const QColor &accent, const QColor &onAccent, QWidget *parent = nullptr);

    // A price not above 0 reads "加载中...".
    void setPrice(const QString &priceText);
    void setRunning(bool running);

Q_SIGNALS:
    void stopClicked();
    void startClicked();
    void editClicked();
    void deleteClicked();

private:
    QLabel *m_price;
    QPushButton *m_stop;
    QWidget *m_paused;
};

// A label that shows its text as given, in `font` and `colour`.
[[nodiscard]] QLabel *detailLabel(const QString &text, const QFont &font, const QColor &colour,
                                  const QString &name = {});
// A frameless vertical scroll area; `*column` receives the layout of its content.
[[nodiscard]] QScrollArea *detailScrollColumn(const QString &name, QVBoxLayout **column);
// A spinner in `colour`, centred on a page of its own.
[[nodiscard]] QWidget *spinnerPage(const QString &name, const QColor &colour);
// A dim icon above a dim text, centred: no key, no strategies, no orders. The text is `name` +
// "Text".
[[nodiscard]] QWidget *emptyStatePage(IconGlyph glyph, const QString &text, const QString &name,
                                      int iconPx = 32);
// A one-pixel rule in the hairline colour.
[[nodiscard]] QWidget *hairlineRule();
// Profit green for 0 and above, loss red below.
[[nodiscard]] QColor signColour(double value);
