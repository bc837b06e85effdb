/*
 * Keeps the sheet's height as a share of the overlay's height and turns drags on the grip into new
 * shares. eventFilter notes where a drag began, setHeightShare clamps the share, and placePanel
 * converts it into pixels. As the share is kept rather than the pixels, the sheet stays in
 * proportion when the window is resized.
 */
#include "app/widgets/draggable_sheet.h"

#include "app/theme/style_sheets.h"
#include "app/widgets/text_label.h"

#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

// std::clamp needs heights.lowest to be no greater than heights.highest, here and in
// setHeightShare.
DraggableSheet::DraggableSheet(QWidget *opener, const QString &title, QWidget *body,
                               const DraggableSheetStyle &style, SheetHeights heights)
    : ModalOverlay(opener)
    , m_heights(heights)
    , m_share(std::clamp(heights.initial, heights.lowest, heights.highest))
    , m_grip(new QWidget)
    , m_maxWidth(style.maxWidth)
{
    setObjectName(QStringLiteral("draggableSheet"));
    panel()->setStyleSheet(bottomSheetPanelSheet(style.panel));
    auto *column = new QVBoxLayout(panel());
    column->setContentsMargins(style.margins);
    column->setSpacing(style.titleGap);

    m_grip->setObjectName(QStringLiteral("sheetGrip"));
    m_grip->setCursor(Qt::SizeVerCursor);
    auto *gripColumn = new QVBoxLayout(m_grip);
    gripColumn->setContentsMargins(0, 0, 0, 0);
    gripColumn->setSpacing(style.titleGap);
    auto *handle = new QWidget;
    handle->setObjectName(QStringLiteral("sheetHandle"));
    handle->setFixedSize(style.handleSize);
    handle->setStyleSheet(fillSheet(style.handle, style.handleSize.height() / 2));
    gripColumn->addWidget(handle, 0, Qt::AlignHCenter);
    auto *heading = new TextLabel(title);
    heading->setObjectName(QStringLiteral("sheetTitle"));
    heading->setFont(style.titleFont);
    heading->setStyleSheet(textColourSheet(style.title));
    gripColumn->addWidget(heading);
    // A mouse event goes first to the child under the pointer, so the heading and handle are
    // filtered as well as the grip that holds them.
    m_grip->installEventFilter(this);
    heading->installEventFilter(this);
    handle->installEventFilter(this);

    column->addWidget(m_grip);
    column->addWidget(body, 1);
}

void DraggableSheet::setHeightShare(qreal share)
{
    m_share = std::clamp(share, m_heights.lowest, m_heights.highest);
    placePanel();
}

void DraggableSheet::placePanel()
{
    // With an overlay 1000 by 800, a share of 0.5 and a maximum width of 600, the panel is 600 by
    // 400 at (200, 400), its bottom on the overlay's bottom edge.
    const int height = qRound(this->height() * m_share);
    const int width = qMin(this->width(), m_maxWidth);
    panel()->setGeometry((this->width() - width) / 2, this->height() - height, width, height);
}

bool DraggableSheet::eventFilter(QObject *watched, QEvent *event)
{
    // The base class also filters the parent widget, so events from outside the grip arrive here
    // too and must reach the base call at the end. The height check guards the division below.
    const bool onGrip = watched == m_grip || m_grip->isAncestorOf(qobject_cast<QWidget *>(watched));
    if (onGrip && height() > 0) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *mouse = static_cast<QMouseEvent *>(event);
            if (mouse->button() == Qt::LeftButton) {
                // Measured in the overlay, which stays still; the grip moves with the sheet, so
                // its own coordinates would shift during the drag.
                m_dragFromY = mapFromGlobal(mouse->globalPosition()).y();
                m_dragFromShare = m_share;
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_dragFromY >= 0) {
                // Always worked out from the drag's start: at height 800, going from y 400 to 320
                // turns a share of 0.5 into 0.6. Overshooting a limit therefore adds no lasting
                // offset.
                const qreal y =
                    mapFromGlobal(static_cast<QMouseEvent *>(event)->globalPosition()).y();
                // Dragging up raises the sheet by as much as the pointer moved.
                setHeightShare(m_dragFromShare + (m_dragFromY - y) / height());
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_dragFromY >= 0) {
                m_dragFromY = -1;
                return true;
            }
            break;
        default:
            break;
        }
    }
    return ModalOverlay::eventFilter(watched, event);
}
