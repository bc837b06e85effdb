// The frame of a strategy detail screen, written once for every kind of strategy: a header with
// the back arrow and the title, a periodic reload that never overlaps itself, a stack of
// sub-views that the back action closes one at a time, actions confirmed by a dialog (one at a
// time: presses while an action waits for its reply do nothing), and the spinner that stands in
// for the main view until the first load has finished.
//
// A subclass builds its main view and sub-views, fetches its record and redraws from it; the
// frame decides what is shown and when it is loaded.
#pragma once

#include "core/models/strategy_reply.h"
#include "app/strategy/actions_in_flight.h"
#include "app/strategy/exchange_profile.h"
#include "app/widgets/screen.h"

#include <QHash>
#include <QList>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>

class DetailControls;
class HeaderBar;
class IconButton;
class QStackedWidget;
class QTimer;
class StaleClock;

class DetailFrame : public Screen
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DetailFrame)

public:
    ~DetailFrame() override;

    // Closes the sub-view on top; with none open, closes the screen handing nothing back. The
    // header's back arrow and the navigator's back (Escape, the mouse's back button) run it.
    void back() override;

    // The sub-view on top, or null while the main view is shown.
    [[nodiscard]] QWidget *openView() const;

protected:
    struct Setup
    {
        Exchange exchange; // the bot service and, unless actingKey() says otherwise, the key
        QString strategyKey;
        QColor accent; // the spinner that stands in for the main view
        std::chrono::milliseconds reloadEvery;
        int backArrowPx = 16;
        // A failed load changes nothing and shows no notice: the last record stays, and before
        // the first one the spinner stays until a load succeeds.
        bool quietLoads = false;
    };

    // A load's outcome: on success, the change it makes to the subclass's record.
    struct Update
    {
        std::function<void()> records; // on success: applied to the record
        std::optional<QString> error;  // set when the load failed: the text to announce
        // A failed quiet load that still ends the wait for the first record: the screen then
        // shows that it has none instead of the spinner.
        bool endsWait = false;

        [[nodiscard]] bool ok() const { return !error.has_value(); }
        [[nodiscard]] static Update failure(QString text, bool endsWait = false)
        {
            return Update{.records = {}, .error = std::move(text), .endsWait = endsWait};
        }
    };
    // One operation on the strategy: `call` is made with the key's id and the strategy key.
    using Call = QCoro::Task<QJsonObject> (BotApi::*)(QString, QString) const;

    struct Action
    {
        Call call;
        std::optional<QString> question; // asked first, in the confirmation dialog
        QString doneText;
        QString failText; // the fallback of the error notice
        // After success: close the screen handing back doneText, or stay, announce it and
        // reload.
        bool closes = true;
    };

    // The start, pause and delete actions of a kind of strategy.
    struct ControlActions
    {
        Action start;
        Action stop;
        Action remove;
    };
    // The three actions with the notices every kind shares: start asks nothing, pause and delete
    // ask their questions first, and each closes the screen when it succeeds.
    [[nodiscard]] static ControlActions controlActions(Call start, Call stop, Call remove,
                                                       QString stopQuestion,
                                                       QString removeQuestion);

    // Whether the screen closes when the editor it opened closed without handing anything back.
    enum class AfterEditor { close, closeOnResult };

    DetailFrame(Setup setup, ApiClient &client, QWidget *parent);

    // The subclass's views, given in its constructor.
    void setMainView(QWidget *view);
    void addSubView(QWidget *view, const QString &title);
    void openSubView(QWidget *view);
    // While `view` is open, the header shows an export button (object name "exportButton")
    // that runs `action`.
    void setExportAction(QWidget *view, std::function<void()> action);

    // Fetches the record with the id of the acting key. Must not touch the screen after its
    // first await: the frame applies the update only if the screen is still there and no newer
    // load has started.
    virtual QCoro::Task<Update> fetch(QString keyId) = 0;
    // The title of the main view.
    [[nodiscard]] virtual QString mainTitle() const = 0;
    // Redraws every view from the record.
    virtual void updateViews() = 0;
    // The key the requests are made for: by default the active key of the screen's exchange,
    // read at the moment of the request.
    [[nodiscard]] virtual std::optional<ApiKey> actingKey() const;

    // Loads now; a load already running is overtaken, and its reply dropped. Periodic ticks skip
    // while any load runs. A failure is announced once until a load succeeds again.
    QCoro::Task<> reload();
    QCoro::Task<> runAction(Action action);
    // Opens `editor` and closes this screen with what it hands back, as `after` says.
    QCoro::Task<> openEditor(Screen *editor, AfterEditor after);
    // The buttons of `controls` run `actions`; edit opens what `makeEditor` makes.
    void connectControls(DetailControls *controls, ControlActions actions,
                         std::function<Screen *()> makeEditor, AfterEditor after);
    // Frame, views and title drawn again from the record.
    void redraw();

    [[nodiscard]] const ExchangeProfile &profile() const { return m_profile; }
    [[nodiscard]] const BotApi &service() const { return m_service.api(); }
    [[nodiscard]] const QString &strategyKey() const { return m_strategyKey; }
    [[nodiscard]] bool isClosed() const { return completion().isDone(); }
    // How old the record on screen is; the frame shows it under the header while it is stale.
    [[nodiscard]] const StaleClock &staleClock() const { return *m_staleClock; }

private:
    void announceLoadError(const QString &message);

    const ExchangeProfile &m_profile;
    const QString m_strategyKey;
    BotService m_service;
    HeaderBar *m_header;
    QStackedWidget *m_views;
    QWidget *m_spinner;
    QWidget *m_main = nullptr;
    QHash<QWidget *, QString> m_titles;
    QHash<QWidget *, std::function<void()>> m_exports;
    IconButton *m_export = nullptr;
    QList<QWidget *> m_open; // the open sub-views, the top one last
    QTimer *m_reload;
    StaleClock *m_staleClock;
    ActionsInFlight m_actions; // the start, pause or delete on its way
    bool m_firstLoadDone = false;
    bool m_errorShown = false;
    int m_loadsRunning = 0;
    quint64 m_generation = 0;
    const bool m_quietLoads;
};
