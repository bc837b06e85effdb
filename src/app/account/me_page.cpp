/*
 * Builds the profile page as a scrolling list of cards and keeps two of them up to date. The
 * profile texts are read again from the auth provider whenever it signals a change. The version
 * tile is filled by numbered jobs, each asking for both versions, and a job overtaken by a newer
 * one drops its result. One job starts with the page and another after each manual update check.
 * The coroutines that touch the page after a wait first test a QPointer, since the page may be
 * destroyed meanwhile.
 */
#include "app/account/me_page.h"

#include "core/providers/auth_provider.h"
#include "core/services/app_update_service.h"
#include "app/theme/app_theme.h"
#include "app/theme/icons.h"
#include "app/theme/style_sheets.h"
#include "app/update/app_update_flow.h"
#include "app/utils/app_scope.h"
#include "app/utils/notices.h"
#include "app/widgets/elided_label.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/text_label.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>

namespace {

// Shared by the profile card and the tiles; call it only from the widget's own paintEvent(), as it
// opens a painter on that widget.
void paintCard(QWidget *widget)
{
    const CardStyle &card = AppTheme::dark().card;
    QPainter painter(widget);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 1 px line is drawn centred on its path. Moving the path in by half a pixel makes the
    // border cover exactly the outermost pixel row, from 0 to 1, instead of being cut in half at
    // the widget's edge.
    path.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), card.radius,
                        card.radius);
    // The fill comes first so that the border lies on top of it. The painter has no brush, so
    // drawPath() adds the outline only.
    painter.fillPath(path, card.fill);
    painter.setPen(QPen(card.border, 1));
    painter.drawPath(path);
}

// The round avatar in the brand gradient with a person in it.
class Avatar final : public QWidget
{
public:
    Avatar()
    {
        setObjectName(QStringLiteral("avatar"));
        setFixedSize(48, 48);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const ColorRoles &c = AppTheme::dark().colors;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QLinearGradient brand(rect().topLeft(), rect().bottomRight());
        brand.setColorAt(0, c.accent);
        brand.setColorAt(1, c.violet);
        // Without this drawEllipse() would also stroke the circle with the painter's default pen.
        painter.setPen(Qt::NoPen);
        painter.setBrush(brand);
        painter.drawEllipse(rect());
        // The icon is requested for the screen's pixel ratio and drawn into a fixed logical
        // rectangle, so its size on the page stays at 24 px. The offset is (48 - 24) / 2 = 12.
        const QPixmap person = iconPixmap(IconGlyph::Person, c.onAccent, 24, devicePixelRatioF());
        painter.drawPixmap(QRect(12, 12, 24, 24), person);
    }
};

// A framed block holding a layout, drawn as a card.
class CardBox : public QWidget
{
protected:
    void paintEvent(QPaintEvent *) override { paintCard(this); }
};

} // namespace

// A card with an icon, a title and an optional subtitle; with a tap action it shows a chevron
// and runs the action when tapped.
class SettingsTile final : public QWidget
{
public:
    // Leaving onTap out gives a plain information tile: no hand cursor, no Tab stop, no chevron,
    // and clicks and keys run nothing. The class stays outside the unnamed namespace because the
    // header forward-declares it for MePage.
    SettingsTile(IconGlyph glyph, const QString &title, std::function<void()> onTap = {})
        : m_onTap(std::move(onTap))
        , m_subtitle(new ElidedLabel)
    {
        const AppTheme &theme = AppTheme::dark();
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // m_onTap has to be tested here, not onTap, whose content has been moved away.
        if (m_onTap) {
            setCursor(Qt::PointingHandCursor);
            setFocusPolicy(Qt::TabFocus); // a tap runs it without taking the focus from a field
            KeyboardFocus::setRingShape(this, QMargins(), theme.card.radius);
        }
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 14, 12, 14);
        row->setSpacing(14);
        auto *icon = new TextLabel;
        icon->setPixmap(iconPixmap(glyph, theme.colors.mutedText, 20));
        icon->setFixedSize(20, 20);
        row->addWidget(icon, 0, Qt::AlignVCenter);

        auto *texts = new QVBoxLayout;
        texts->setSpacing(3);
        auto *titleLabel = new ElidedLabel(title);
        titleLabel->setObjectName(QStringLiteral("tileTitle"));
        titleLabel->setFont(theme.font(TextRole::body));
        titleLabel->setColor(theme.colors.text);
        texts->addWidget(titleLabel);
        m_subtitle->setObjectName(QStringLiteral("tileSubtitle"));
        m_subtitle->setFont(theme.font(TextRole::small));
        m_subtitle->setColor(theme.colors.dimText);
        // Hidden until setSubtitle() gets a text, so a tile without a subtitle keeps no empty line
        // under its title.
        m_subtitle->hide();
        texts->addWidget(m_subtitle);
        row->addLayout(texts, 1);

        if (m_onTap) {
            auto *chevron = new TextLabel;
            chevron->setObjectName(QStringLiteral("tileChevron"));
            chevron->setPixmap(iconPixmap(IconGlyph::ChevronRight, theme.colors.dimText, 18));
            chevron->setFixedSize(18, 18);
            row->addWidget(chevron, 0, Qt::AlignVCenter);
        }
    }

    void setSubtitle(const QString &text)
    {
        m_subtitle->setText(text);
        // An empty text hides the label again, and the layout then gives its space back.
        m_subtitle->setVisible(!text.isEmpty());
    }

    [[nodiscard]] QString subtitle() const { return m_subtitle->text(); }

protected:
    void paintEvent(QPaintEvent *) override { paintCard(this); }

    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // The release goes to the tile that took the press, so dragging off it before letting go
        // cancels the tap.
        if (m_onTap && event->button() == Qt::LeftButton &&
            rect().contains(event->position().toPoint()))
            m_onTap();
    }

    void keyPressEvent(QKeyEvent *event) override
    {
        if (m_onTap && KeyboardFocus::isActivationKey(event)) {
            m_onTap();
            return;
        }
        // Keys the tile does not use go to the base class, which ignores them so that they can
        // reach the parent.
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> m_onTap;
    ElidedLabel *m_subtitle;
};

namespace {

// A release text, or "获取失败" when it could not be had; never fails.
QCoro::Task<QString> releaseText(QCoro::Task<AppVersionInfo> job)
{
    try {
        const AppVersionInfo info = co_await std::move(job);
        co_return info.releaseId();
    } catch (...) {
        co_return QStringLiteral("获取失败");
    }
}

} // namespace

// m_versionTile is not in this list; it is created in the body and must exist before
// redrawVersionPanel() runs.
MePage::MePage(QWidget *parent)
    : QWidget(parent)
    , m_auth(authProvider(parent))
    , m_name(new ElidedLabel)
    , m_uid(new ElidedLabel)
    , m_signOut(new QPushButton(QStringLiteral("退出登录")))
{
    const AppTheme &theme = AppTheme::dark();
    setObjectName(QStringLiteral("mePage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new HeaderBar;
    header->setTitle(QStringLiteral("我的"));
    column->addWidget(header);

    auto *scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("meList"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(scrollAreaSheet(theme.colors));
    column->addWidget(scroll, 1);
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("meContent"));
    scroll->setWidget(content);
    auto *list = new QVBoxLayout(content);
    list->setContentsMargins(16, 16, 16, 24);
    list->setSpacing(12);

    auto *profile = new CardBox;
    profile->setObjectName(QStringLiteral("profileCard"));
    profile->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *profileRow = new QHBoxLayout(profile);
    profileRow->setContentsMargins(16, 16, 16, 16);
    profileRow->setSpacing(14);
    profileRow->addWidget(new Avatar, 0, Qt::AlignVCenter);
    auto *who = new QVBoxLayout;
    who->setSpacing(4);
    m_name->setObjectName(QStringLiteral("profileName"));
    m_name->setFont(theme.font(TextRole::subtitle, QFont::DemiBold));
    m_name->setColor(theme.colors.text);
    m_uid->setObjectName(QStringLiteral("profileUid"));
    m_uid->setFont(theme.font(TextRole::small));
    m_uid->setColor(theme.colors.dimText);
    who->addStretch(1);
    who->addWidget(m_name);
    who->addWidget(m_uid);
    who->addStretch(1);
    profileRow->addLayout(who, 1);
    list->addWidget(profile);

    m_versionTile = new SettingsTile(IconGlyph::Info, QStringLiteral("当前版本"));
    m_versionTile->setObjectName(QStringLiteral("versionTile"));
    list->addWidget(m_versionTile);
    auto *updateTile = new SettingsTile(IconGlyph::SystemUpdate, QStringLiteral("检查更新"),
                                        [this]() { checkForUpdates(); });
    updateTile->setObjectName(QStringLiteral("checkUpdateTile"));
    list->addWidget(updateTile);

    // The spacer adds to the layout's own spacing instead of replacing it: 12 + (24 - 12) leaves
    // 24 px above the button.
    list->addSpacing(24 - list->spacing());
    m_signOut->setObjectName(QStringLiteral("signOutButton"));
    m_signOut->setCursor(Qt::PointingHandCursor);
    m_signOut->setFont(theme.font(theme.signOutButton.role));
    m_signOut->setStyleSheet(outlineButtonSheet(theme.signOutButton));
    list->addWidget(m_signOut);
    list->addStretch(1);
    connect(m_signOut, &QPushButton::clicked, this, [this]() { signOut(); });

    // The page is the context object, so Qt drops the connection when the page is destroyed.
    connect(&m_auth, &AuthProvider::changed, this, &MePage::redrawProfile);
    // The signal only reports later changes, so the first texts are set by hand. The version tile
    // likewise shows "..." for both versions until the job started below lands.
    redrawProfile();
    redrawVersionPanel();
    refreshVersionPanel();
}

void MePage::redrawProfile()
{
    // There may be no user, for instance after a sign-out; the card then shows the general name
    // and "UID: -".
    const std::optional<User> &user = m_auth.user();
    m_name->setText(user ? user->username : QStringLiteral("用户"));
    m_uid->setText(QStringLiteral("UID: ") + (user ? user->uid : QStringLiteral("-")));
}

void MePage::redrawVersionPanel()
{
    m_versionTile->setSubtitle(m_current + QStringLiteral("  ·  服务器 ") + m_server);
}

QCoro::Task<MePage::VersionPanelData> MePage::loadVersionPanelData()
{
    AppUpdateService &service = AppUpdateService::instance();
    // Both requests run at once; a failure of either only changes its own text.
    QCoro::Task<QString> current = releaseText(service.getCurrentVersionInfo());
    // A QCoro task starts at the call, so this request is already under way before the first one
    // is awaited below. The total wait is about that of the slower request, not the sum of both.
    QCoro::Task<QString> server = releaseText(service.getLatestVersionInfo());
    VersionPanelData data;
    // Only locals are used after the waits, so this part can finish even if the page is gone; the
    // caller tests for that.
    data.current = co_await std::move(current);
    data.server = co_await std::move(server);
    co_return data;
}

QCoro::Task<> MePage::refreshVersionPanel()
{
    QPointer self(this);
    // The number is taken before the wait. If job 2 starts while job 1 is still waiting, job 1
    // returns to find 1 != 2 and leaves without writing, whichever of them finishes first.
    const quint64 job = ++m_versionJob;
    const VersionPanelData data = co_await loadVersionPanelData();
    if (!self || job != m_versionJob)
        co_return;
    // Only the newest job gets this far, so isRefreshingVersion() stays true while an overtaken
    // job ends and turns false when the newest one lands.
    m_versionJobLanded = job;
    m_current = data.current;
    m_server = data.server;
    redrawVersionPanel();
}

QCoro::Task<> MePage::checkForUpdates()
{
    QPointer self(this);
    // The page is handed to the update flow and may be destroyed before it ends, hence the test
    // that follows.
    co_await AppUpdateFlow::check(this, true);
    if (!self)
        co_return;
    // A release may have been published or installed meanwhile.
    refreshVersionPanel();
}

QCoro::Task<> MePage::signOut()
{
    QPointer self(this);
    const std::optional<QString> error = co_await m_auth.logout();
    // Comes before the error is looked at, because the notice needs the page. A value in error
    // means the sign-out failed, and the user stays on this page with the notice.
    if (!self)
        co_return;
    // On success the session gate replaces the main screen; nothing more to do here.
    if (error)
        showErrorNotice(this, *error);
}
