// The bottom sheet: a panel rising from the bottom edge over a veil, awaited as a coroutine.
// chooseFromSheet covers the common case of picking one row of a list.
#pragma once

#include "app/theme/app_theme.h"
#include "app/widgets/modal_overlay.h"

#include <QList>

#include <optional>

class QVBoxLayout;

class BottomSheet final : public ModalOverlay
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomSheet)

public:
    // A sheet headed by `title` (object name "bottomSheet"); fill content() before presenting it.
    BottomSheet(QWidget *opener, const QString &title);

    [[nodiscard]] QVBoxLayout *content() const { return m_content; }

protected:
    void placePanel() override;

private:
    QVBoxLayout *m_content;
};

struct SheetChoice
{
    QString title;
    QString subtitle;
    QString chipText; // no chip when empty
    ChipStyle chipStyle{};
};

// The index of the row tapped (rows are named "sheetRow0", "sheetRow1", ...), or nothing when
// the sheet was closed without a choice.
QCoro::Task<std::optional<int>> chooseFromSheet(QWidget *opener, QString title,
                                                QList<SheetChoice> choices);
