/*
 * Builds a modal question with two buttons and turns its outcome into a bool. confirmAction
 * creates the dialog and gives it to ModalOverlay::present, which shows it and suspends the caller
 * until a result arrives. The buttons send true or false through finish, while an overlay
 * destroyed unanswered yields an empty QVariant, which also reads as false.
 */
#include "app/widgets/confirm_dialog.h"

#include "app/theme/style_sheets.h"
#include "app/widgets/modal_overlay.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

class ConfirmDialog final : public ModalOverlay
{
public:
    // The request is read only here and not stored, so later changes to it do not reach the
    // dialog.
    ConfirmDialog(QWidget *opener, const ConfirmRequest &request)
        : ModalOverlay(opener)
    {
        const AppTheme &theme = AppTheme::dark();
        setObjectName(QStringLiteral("confirmDialog"));
        panel()->setStyleSheet(
            dialogPanelSheet(CardStyle{.fill = request.panelFill.value_or(theme.colors.bar),
                                       .border = theme.colors.hairline,
                                       .radius = theme.dialogRadius}));
        auto *column = new QVBoxLayout(panel());
        column->setContentsMargins(22, 20, 14, 12);
        column->setSpacing(10);
        auto *title = new TextLabel(request.title);
        title->setObjectName(QStringLiteral("dialogTitle"));
        title->setFont(
            theme.font(request.titleRole.value_or(TextRole::dialogTitle), QFont::DemiBold));
        title->setWordWrap(true);
        auto *text = new TextLabel(request.text);
        text->setObjectName(QStringLiteral("dialogText"));
        text->setFont(theme.font(TextRole::body));
        text->setWordWrap(true);
        text->setStyleSheet(textColourSheet(theme.colors.mutedText));
        column->addWidget(title);
        column->addWidget(text);
        if (!request.note.isEmpty()) {
            auto *note = new TextLabel(request.note);
            note->setObjectName(QStringLiteral("dialogNote"));
            note->setFont(theme.font(TextRole::label));
            note->setWordWrap(true);
            note->setStyleSheet(textColourSheet(theme.colors.amber));
            column->addWidget(note);
        }
        column->addSpacing(6);

        auto *buttons = new QHBoxLayout;
        buttons->addStretch(1);
        auto *cancel = new QPushButton(request.cancelLabel);
        cancel->setObjectName(QStringLiteral("dialogCancel"));
        cancel->setStyleSheet(
            flatButtonSheet(request.cancelColour.value_or(theme.colors.mutedText), TextRole::body));
        auto *confirm = new QPushButton(request.confirmLabel);
        confirm->setObjectName(QStringLiteral("dialogConfirm"));
        // An explicit confirmColour wins; without one, destructive picks the loss colour and
        // otherwise the accent colour.
        confirm->setStyleSheet(
            flatButtonSheet(request.confirmColour.value_or(
                                request.destructive ? theme.colors.loss : theme.colors.accent),
                            TextRole::body));
        buttons->addWidget(cancel);
        buttons->addWidget(confirm);
        column->addLayout(buttons);
        // Only the first finish counts, so a second click before the deferred deletion cannot
        // change the answer.
        connect(cancel, &QPushButton::clicked, this, [this]() { finish(false); });
        connect(confirm, &QPushButton::clicked, this, [this]() { finish(true); });
        // The user has just asked for the action: Enter confirms it, Escape or Tab and Enter on
        // the other button cancels.
        setFocusProxy(confirm);
    }

protected:
    void placePanel() override
    {
        // At most 400 wide, and at least 24 free on each side of a narrow window: an overlay 360
        // wide gives 312, one 1000 wide gives 400.
        const int width = qMin(this->width() - 48, 400);
        panel()->setFixedWidth(width);
        // The wrapped labels make the height depend on the width, so the width is settled first. A
        // layout without that dependency reports no positive height, and the size hint is used
        // instead.
        const int height = panel()->heightForWidth(width) > 0 ? panel()->heightForWidth(width)
                                                              : panel()->sizeHint().height();
        panel()->setGeometry((this->width() - width) / 2, (this->height() - height) / 2, width,
                             height);
    }
};

} // namespace

QCoro::Task<bool> confirmAction(QWidget *opener, ConfirmRequest request)
{
    // The dialog deletes itself after finish, so no pointer to it is kept here. The request is a
    // by-value parameter and so lives in the coroutine's own frame.
    const QVariant answer = co_await ModalOverlay::present(new ConfirmDialog(opener, request));
    co_return answer.isValid() && answer.toBool();
}
