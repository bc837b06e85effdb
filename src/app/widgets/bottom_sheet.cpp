#include "app/widgets/bottom_sheet.h"

#include "app/theme/style_sheets.h"
#include "app/widgets/chip.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// One tappable row of a choice sheet.
class SheetRow final : public QWidget
{
public:
    // `chipColumn`: the width kept for the chips of all rows (0: no row has one), so that the
    // titles line up whether a row's chip reads "BN" or "OKX".
    SheetRow(const SheetChoice &choice, int chipColumn, std::function<void()> onTap)
        : m_onTap(std::move(onTap))
    {
        const AppTheme &theme = AppTheme::dark();
        setCursor(Qt::PointingHandCursor);
        setAttribute(Qt::WA_Hover);
        setFocusPolicy(Qt::TabFocus); // a tap runs it without taking the focus from a field
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 16, 10);
        row->setSpacing(12);
        if (chipColumn > 0) {
            auto *column = new QWidget;
            column->setObjectName(QStringLiteral("sheetChipColumn"));
            column->setFixedWidth(chipColumn);
            auto *line = new QHBoxLayout(column);
            line->setContentsMargins(0, 0, 0, 0);
            if (!choice.chipText.isEmpty())
                line->addWidget(new Chip(choice.chipText, choice.chipStyle), 0, Qt::AlignVCenter);
            line->addStretch(1);
            row->addWidget(column, 0, Qt::AlignVCenter);
        }
        auto *texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto *title = new ElidedLabel(choice.title);
        title->setObjectName(QStringLiteral("sheetRowTitle"));
        title->setFont(theme.font(TextRole::emphasis, QFont::Medium));
        texts->addWidget(title);
        if (!choice.subtitle.isEmpty()) {
            auto *subtitle = new ElidedLabel(choice.subtitle);
            subtitle->setFont(theme.figureFont(TextRole::small));
            subtitle->setColor(theme.colors.dimText);
            texts->addWidget(subtitle);
        }
        row->addLayout(texts, 1);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        if (!underMouse())
            return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withAlpha(AppTheme::dark().colors.text, 0.05));
        painter.drawRoundedRect(rect(), 8, 8);
    }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_onTap();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (KeyboardFocus::isActivationKey(event)) {
            m_onTap();
            return;
        }
        QWidget::keyPressEvent(event);
    }

    // The row Tab reached is scrolled into view when the sheet's rows scroll.
    void focusInEvent(QFocusEvent *event) override
    {
        QWidget::focusInEvent(event);
        for (QWidget *up = parentWidget(); up; up = up->parentWidget()) {
            if (auto *scroll = qobject_cast<QScrollArea *>(up)) {
                scroll->ensureWidgetVisible(this, 0, 0);
                break;
            }
        }
    }

private:
    std::function<void()> m_onTap;
};

// The sheet's rows scroll when they are taller than the sheet may grow; until then the area asks
// for the whole height of its rows, so that a short sheet shows them all without a scroll bar.
class SheetScroll final : public QScrollArea
{
public:
    SheetScroll() = default;

    [[nodiscard]] QSize sizeHint() const override
    {
        return widget() ? widget()->sizeHint() : QScrollArea::sizeHint();
    }
};

} // namespace

BottomSheet::BottomSheet(QWidget *opener, const QString &title)
    : ModalOverlay(opener)
    , m_content(new QVBoxLayout)
{
    const AppTheme &theme = AppTheme::dark();
    setObjectName(QStringLiteral("bottomSheet"));
    panel()->setStyleSheet(bottomSheetPanelSheet(CardStyle{
        .fill = theme.colors.bar, .border = theme.colors.hairline, .radius = theme.dialogRadius}));
    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(8, 10, 8, 18);
    column->setSpacing(6);
    auto *handle = new QWidget;
    handle->setFixedSize(36, 4);
    handle->setStyleSheet(fillSheet(theme.colors.dimText, 2));
    column->addWidget(handle, 0, Qt::AlignHCenter);
    auto *heading = new TextLabel(title);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setFont(theme.font(TextRole::subtitle, QFont::DemiBold));
    heading->setContentsMargins(16, 8, 16, 6);
    heading->setWordWrap(true);
    column->addWidget(heading);
    auto *scroll = new SheetScroll;
    scroll->setObjectName(QStringLiteral("sheetScroll"));
    // Tab goes from row to row; the area itself is no stop.
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(scrollAreaSheet(theme.colors));
    auto *rows = new QWidget;
    rows->setObjectName(QStringLiteral("sheetRows"));
    rows->setLayout(m_content);
    m_content->setContentsMargins(0, 0, 0, 0);
    m_content->setSpacing(2);
    scroll->setWidget(rows);
    // The rows lie on the sheet's own fill: neither the area nor the rows paint a background.
    scroll->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    column->addWidget(scroll, 1);
}

void BottomSheet::placePanel()
{
    const int width = qMin(this->width(), 640);
    panel()->setFixedWidth(width);
    const int height = qMin(panel()->sizeHint().height(), this->height() * 3 / 4);
    panel()->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

QCoro::Task<std::optional<int>> chooseFromSheet(QWidget *opener, QString title,
                                                QList<SheetChoice> choices)
{
    auto *sheet = new BottomSheet(opener, title);
    int chipColumn = 0;
    for (const SheetChoice &choice : choices) {
        if (!choice.chipText.isEmpty())
            chipColumn =
                std::max(chipColumn, Chip::sizeFor(choice.chipText, choice.chipStyle).width());
    }
    for (int i = 0; i < choices.size(); ++i) {
        auto *row = new SheetRow(choices.at(i), chipColumn, [sheet, i]() { sheet->finish(i); });
        row->setObjectName(QStringLiteral("sheetRow%1").arg(i));
        sheet->content()->addWidget(row);
        if (i == 0)
            sheet->setFocusProxy(row); // the keyboard starts on the first choice
    }
    const QVariant chosen = co_await ModalOverlay::present(sheet);
    if (!chosen.isValid())
        co_return std::nullopt;
    co_return chosen.toInt();
}
