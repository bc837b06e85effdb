/*
 * Runs one update from the question to the restart: check() asks the service for a release, awaits
 * the user's answer in UpdateDialog, and hands over to downloadAndInstall(), which feeds
 * ProgressDialog, starts the installer and schedules the exit. One process-wide flag spans all of
 * this, dialogs included, so two checks cannot overlap. The opening screen can disappear during
 * any wait, so it is held in a QPointer and tested before it is used again. Exceptions are
 * collected and shown as a notice on that screen if it still exists.
 */
#include "app/update/app_update_flow.h"

#include "core/services/app_update_service.h"
#include "core/utils/api_feedback.h"
#include "app/theme/app_theme.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/utils/notices.h"
#include "app/widgets/modal_overlay.h"
#include "app/widgets/text_label.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

enum class AppUpdateAction { updateNow, later };

// Shared by all windows and by automatic and manual checks. It has no lock, so check() belongs on
// the GUI thread.
bool s_checking = false;

// Returns a reference to one static handler, so setExitHandler() can replace what the delayed exit
// calls. The first use installs the default.
AppUpdateFlow::ExitHandler &exitHandler()
{
    static AppUpdateFlow::ExitHandler handler = [](int code) {
        QCoreApplication::exit(code);
    };
    return handler;
}

// The update dialogs sit on the card colour, with the dialogs' corners.
QString panelSheet()
{
    const AppTheme &theme = AppTheme::dark();
    return dialogPanelSheet(CardStyle{
        .fill = theme.colors.card, .border = theme.colors.hairline, .radius = theme.dialogRadius});
}

// Leaves 24 px at each side up to a width of 400: an overlay 440 px wide gives a panel of 392 at x
// = 24, one of 800 gives 400 at x = 200. The width is settled first because wrapped text makes the
// height depend on it. heightForWidth() is -1 for a panel without such a dependence, and the size
// hint then supplies the height.
void centrePanel(QWidget *overlay, QWidget *panel)
{
    const int width = qMin(overlay->width() - 48, 400);
    panel->setFixedWidth(width);
    const int height = panel->heightForWidth(width) > 0 ? panel->heightForWidth(width)
                                                        : panel->sizeHint().height();
    panel->setGeometry((overlay->width() - width) / 2, (overlay->height() - height) / 2, width,
                       height);
}

// One line of the update dialog: a label in a fixed column and its value beside it.
QWidget *updateValueRow(const QString &label, const QString &value, const QString &valueName)
{
    const AppTheme &theme = AppTheme::dark();
    auto *row = new QWidget;
    auto *line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    // Small, so that the longest label ("服务器版本") fits its 64 px column.
    auto *name = new TextLabel(label);
    name->setFont(theme.font(TextRole::small));
    name->setStyleSheet(textColourSheet(theme.colors.mutedText));
    name->setFixedWidth(64);
    auto *text = new TextLabel(value);
    text->setObjectName(valueName);
    text->setFont(theme.font(TextRole::body, QFont::DemiBold));
    text->setWordWrap(true);
    line->addWidget(name);
    line->addWidget(text, 1);
    return row;
}

// Offers a release. A forced release has no "稍后" and ignores both Escape and taps beside the
// dialog: only "立即更新" (or the opener going away) closes it.
class UpdateDialog final : public ModalOverlay
{
public:
    // Only the forced flag is kept from info; the versions go into labels as text. Both buttons
    // leave through finish() with the action as an int, which showUpdateDialog() turns back into
    // an AppUpdateAction.
    UpdateDialog(QWidget *opener, const AppUpdateInfo &info)
        : ModalOverlay(opener)
        , m_forced(info.force)
    {
        const AppTheme &theme = AppTheme::dark();
        setObjectName(QStringLiteral("updateDialog"));
        panel()->setStyleSheet(panelSheet());
        auto *column = new QVBoxLayout(panel());
        column->setContentsMargins(22, 20, 16, 14);
        column->setSpacing(0);

        auto *titleLine = new QHBoxLayout;
        titleLine->setSpacing(10);
        auto *icon = new TextLabel;
        icon->setPixmap(iconPixmap(IconGlyph::SystemUpdate, theme.colors.accent, 22));
        auto *title = new TextLabel(QStringLiteral("发现新版本"));
        title->setObjectName(QStringLiteral("updateDialogTitle"));
        title->setFont(theme.font(TextRole::heading, QFont::Bold));
        titleLine->addWidget(icon);
        titleLine->addWidget(title, 1);
        column->addLayout(titleLine);
        column->addSpacing(14);

        auto *text = new TextLabel(QStringLiteral("检测到可用更新，确认后将下载并安装。"));
        text->setObjectName(QStringLiteral("updateDialogText"));
        text->setFont(theme.font(TextRole::body));
        text->setWordWrap(true);
        text->setStyleSheet(textColourSheet(theme.colors.mutedText));
        column->addWidget(text);
        column->addSpacing(16);
        column->addWidget(updateValueRow(QStringLiteral("当前版本"), info.current.releaseId(),
                                         QStringLiteral("currentVersionValue")));
        column->addSpacing(8);
        column->addWidget(updateValueRow(QStringLiteral("服务器版本"), info.releaseId(),
                                         QStringLiteral("serverVersionValue")));
        column->addSpacing(18);

        auto *buttons = new QHBoxLayout;
        buttons->setSpacing(8);
        buttons->addStretch(1);
        if (!m_forced) {
            auto *later = new QPushButton(QStringLiteral("稍后"));
            later->setObjectName(QStringLiteral("updateLaterButton"));
            later->setStyleSheet(flatButtonSheet(theme.colors.mutedText, TextRole::body));
            connect(later, &QPushButton::clicked, this,
                    [this]() { finish(static_cast<int>(AppUpdateAction::later)); });
            buttons->addWidget(later);
        }
        auto *now = new QPushButton(QStringLiteral("立即更新"));
        now->setObjectName(QStringLiteral("updateNowButton"));
        now->setStyleSheet(primaryButtonSheet(theme.primaryButton));
        connect(now, &QPushButton::clicked, this,
                [this]() { finish(static_cast<int>(AppUpdateAction::updateNow)); });
        buttons->addWidget(now);
        column->addLayout(buttons);
        // The dialog takes the keyboard itself, not "立即更新": the automatic check opens it over
        // whatever the user is typing into, and a stray Space must not start a download.
    }

protected:
    void placePanel() override { centrePanel(this, panel()); }

    // A forced dialog swallows the press before the base class can act on it; otherwise the base
    // class decides.
    void mousePressEvent(QMouseEvent *event) override
    {
        if (m_forced) {
            event->accept();
            return;
        }
        ModalOverlay::mousePressEvent(event);
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_forced && event->key() == Qt::Key_Escape) {
            event->accept();
            return;
        }
        ModalOverlay::keyPressEvent(event);
    }

private:
    bool m_forced;
};

// Follows one download. It stays until the flow closes it: neither a tap beside it nor Escape
// can hide a download that would go on unseen.
class ProgressDialog final : public ModalOverlay
{
public:
    explicit ProgressDialog(QWidget *opener)
        : ModalOverlay(opener)
        , m_bar(new QProgressBar)
        , m_status(new TextLabel)
    {
        const AppTheme &theme = AppTheme::dark();
        setObjectName(QStringLiteral("updateProgressDialog"));
        panel()->setStyleSheet(panelSheet());
        auto *column = new QVBoxLayout(panel());
        column->setContentsMargins(22, 20, 22, 20);
        column->setSpacing(0);

        auto *title = new TextLabel(QStringLiteral("正在下载更新"));
        title->setObjectName(QStringLiteral("updateProgressTitle"));
        title->setFont(theme.font(TextRole::heading, QFont::Bold));
        column->addWidget(title);
        column->addSpacing(14);

        // A fixed text: markup only to give it its line height.
        auto *text = new QLabel(QStringLiteral("<div style=\"line-height: 140%;\">"
                                               "下载完成后会自动启动安装程序。</div>"));
        text->setObjectName(QStringLiteral("updateProgressInfo"));
        text->setTextFormat(Qt::RichText);
        text->setFont(theme.font(TextRole::body));
        text->setWordWrap(true);
        text->setStyleSheet(textColourSheet(theme.colors.mutedText));
        column->addWidget(text);
        column->addSpacing(16);

        m_bar->setObjectName(QStringLiteral("updateProgressBar"));
        m_bar->setTextVisible(false);
        m_bar->setFixedHeight(6);
        m_bar->setStyleSheet(progressBarSheet(theme.colors.inputFill, theme.colors.accent));
        column->addWidget(m_bar);
        column->addSpacing(10);

        m_status->setObjectName(QStringLiteral("updateProgressText"));
        m_status->setFont(theme.font(TextRole::label));
        m_status->setStyleSheet(textColourSheet(theme.colors.mutedText));
        column->addWidget(m_status);
        setProgress(0);
    }

    // The bar counts in thousandths and the text in whole percent: 0.456 puts the bar at 456 and
    // the text at 46%. Zero sets the range 0 to 0, which QProgressBar draws as busy, so the first
    // positive value has to bring back a real range before it sets the value.
    void setProgress(double progress)
    {
        const double p = std::clamp(progress, 0.0, 1.0);
        if (p > 0) {
            m_bar->setRange(0, 1000);
            m_bar->setValue(static_cast<int>(std::lround(p * 1000)));
        } else {
            m_bar->setRange(0, 0); // no value yet: the bar runs without one
        }
        m_status->setText(AppUpdateFlow::progressText(p));
    }

protected:
    void placePanel() override { centrePanel(this, panel()); }
    void mousePressEvent(QMouseEvent *event) override { event->accept(); }
    void keyPressEvent(QKeyEvent *event) override { event->accept(); }

private:
    QProgressBar *m_bar;
    QLabel *m_status;
};

// Anything but an explicit updateNow counts as later, including an overlay that closed without a
// result.
QCoro::Task<AppUpdateAction> showUpdateDialog(QWidget *context, AppUpdateInfo info)
{
    const QVariant answer = co_await ModalOverlay::present(new UpdateDialog(context, info));
    // An invalid QVariant converts to 0, which is also the number of updateNow; without isValid()
    // a dialog that merely went away would start a download.
    if (answer.isValid() && answer.toInt() == static_cast<int>(AppUpdateAction::updateNow))
        co_return AppUpdateAction::updateNow;
    co_return AppUpdateAction::later;
}

QString errorText(const std::exception_ptr &failure)
{
    return exceptionMessage(failure, QStringLiteral("更新失败"));
}

// Handles its own failures: an exception from the download or the installer start ends in a notice
// here and does not reach check(). Screen and dialog are QPointers because either can be destroyed
// while an await is pending.
QCoro::Task<> downloadAndInstall(QPointer<QWidget> screen, AppUpdateInfo info)
{
    AppUpdateService &service = AppUpdateService::instance();
    QPointer<ProgressDialog> dialog = new ProgressDialog(screen);
    // Shown, not awaited: the flow closes it when the download ends.
    static_cast<void>(ModalOverlay::present(dialog));
    std::exception_ptr failure;
    try {
        const QString file =
            co_await service.downloadUpdate(info, [dialog](qint64 received, qint64 total) {
                // A total of 0 or less is skipped, which avoids a division by zero and leaves the
                // bar busy; 300 of 1200 bytes gives 0.25. The callback holds its own QPointer, so
                // a call after the dialog's deletion does nothing.
                if (total > 0 && dialog)
                    dialog->setProgress(static_cast<double>(received) / static_cast<double>(total));
            });
        if (screen && dialog)
            dialog->dismiss();
        co_await service.installDownloaded(file);
        if (screen) {
            showSuccessNotice(screen, QStringLiteral("安装程序已启动，请跟随提示完成安装"));
            // Give the notice a moment; the installer cannot replace a running program.
            QTimer::singleShot(1000, QCoreApplication::instance(), []() { exitHandler()(0); });
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && screen) {
        if (dialog)
            dialog->dismiss();
        showErrorNotice(screen, errorText(failure));
    }
}

} // namespace

// An automatic check stays silent when another check is running, when there is no release, and
// when the release was declined before. A manual one answers in each of these cases, with a notice
// or the dialog. Failures are shown for both kinds.
QCoro::Task<> AppUpdateFlow::check(QWidget *context, bool manual)
{
    QPointer<QWidget> screen(context);
    if (s_checking) {
        if (manual && screen)
            showErrorNotice(screen, QStringLiteral("正在检查更新，请稍候"));
        co_return;
    }
    s_checking = true;
    // Lives in the coroutine frame, so the flag is cleared on every way out: an early co_return,
    // an exception, or the end of the download. Until then, even while a dialog waits for its
    // answer, further checks are turned away.
    const auto clearFlag = qScopeGuard([]() { s_checking = false; });

    AppUpdateService &service = AppUpdateService::instance();
    std::exception_ptr failure;
    try {
        const std::optional<AppUpdateInfo> info = co_await service.checkForUpdate();
        if (!screen)
            co_return;
        if (!info) {
            service.clearDismissedRelease();
            if (manual)
                showSuccessNotice(screen, QStringLiteral("当前已是最新版本"));
            co_return;
        }
        // The refusal is looked up by release id, so it concerns that release and not updates in
        // general.
        const bool dismissed = !manual && service.isReleaseDismissed(info->releaseId());
        if (dismissed)
            co_return;
        const AppUpdateAction answer = co_await showUpdateDialog(screen, *info);
        // A forced release is not remembered as declined, so closing its dialog does not keep
        // later automatic checks from offering it.
        if (answer != AppUpdateAction::updateNow) {
            if (!info->force)
                service.rememberDismissedRelease(info->releaseId());
            co_return;
        }
        // The wait for the answer may have outlasted the screen, and the progress dialog needs a
        // living opener.
        if (!screen)
            co_return;
        co_await downloadAndInstall(screen, *info);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && screen)
        showErrorNotice(screen, errorText(failure));
}

bool AppUpdateFlow::isChecking()
{
    return s_checking;
}

// The handler must be callable: an empty std::function would throw when the exit timer calls it.
void AppUpdateFlow::setExitHandler(ExitHandler handler)
{
    exitHandler() = std::move(handler);
}

// Rounds to whole percent, so 0.456 gives 46% and 0.004 gives 0%. The preparing text appears only
// when the clamped value is exactly zero.
QString AppUpdateFlow::progressText(double progress)
{
    const double p = std::clamp(progress, 0.0, 1.0);
    if (p > 0)
        return QString::number(std::lround(p * 100)) + QLatin1Char('%');
    return QStringLiteral("准备下载...");
}
