// A bottom sheet whose height the user drags by its handle, between a lowest and a highest share
// of the window's height. The sheet's body is one widget that fills it below the title, usually
// a list that scrolls on its own.
#pragma once

#include "app/theme/sheet_style.h"
#include "app/widgets/modal_overlay.h"

class DraggableSheet final : public ModalOverlay
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DraggableSheet)

public:
    // A sheet titled `title` (object names "draggableSheet", "sheetHandle", "sheetTitle") over
    // `body`, which it takes over.
    DraggableSheet(QWidget *opener, const QString &title, QWidget *body,
                   const DraggableSheetStyle &style, SheetHeights heights = {});

    // The share of the window's height the sheet takes now.
    [[nodiscard]] qreal heightShare() const { return m_share; }
    void setHeightShare(qreal share);

protected:
    void placePanel() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    SheetHeights m_heights;
    qreal m_share;
    QWidget *m_grip;        // the handle and the title: dragging either resizes the sheet
    qreal m_dragFromY = -1; // where a drag started, in the overlay; below 0 while none runs
    qreal m_dragFromShare = 0;
    int m_maxWidth;
};
