// The user's own tab of the main screen: who is signed in, the running and the published
// version, the manual update check and the sign-out button.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <QCoro/QCoroTask>

class AuthProvider;
class ElidedLabel;
class QPushButton;
class SettingsTile;

class MePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MePage)

public:
    explicit MePage(QWidget *parent = nullptr);

    // The server version of the version panel: "..." until the first version job has finished.
    [[nodiscard]] QString serverVersionText() const { return m_server; }
    // True while the newest version job has not landed yet.
    [[nodiscard]] bool isRefreshingVersion() const { return m_versionJob != m_versionJobLanded; }

private:
    struct VersionPanelData
    {
        QString current;
        QString server;
    };

    QCoro::Task<VersionPanelData> loadVersionPanelData();
    QCoro::Task<> refreshVersionPanel();
    QCoro::Task<> checkForUpdates();
    QCoro::Task<> signOut();
    void redrawProfile();
    void redrawVersionPanel();

    AuthProvider &m_auth;
    QString m_current = QStringLiteral("...");
    QString m_server = QStringLiteral("...");
    // Only the newest version job may change the panel.
    quint64 m_versionJob = 0;
    quint64 m_versionJobLanded = 0;

    ElidedLabel *m_name;
    ElidedLabel *m_uid;
    SettingsTile *m_versionTile;
    QPushButton *m_signOut;
};
