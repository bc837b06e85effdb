// The API keys screen against a scripted account service: sections and counts, selection, the add
// form's checks and request, deletion with its confirmation, and the same with the keyboard.
#include "support/account_support.h"

#include "core/providers/key_provider.h"
#include "app/account/api_page.h"
#include "app/theme/app_theme.h"
#include "app/utils/app_scope.h"
#include "app/widgets/keyboard_focus.h"
#include "app/widgets/notice_area.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <future>

namespace {

// The one path the tests count and script: GET loads the list and POST adds a key. A deletion goes
// to this path with the key's id behind it, such as "/1", and needs a reply of its own.
const QString kKeys = QStringLiteral("/cfapi/torvane/keys");

// A window with one ApiPage in it, new for each test or data row. The page asks for its key list
// without further prompting once the host is made, so a test must script the replies it wants for
// that first load before it declares a Host.
struct Host
{
    Host()
    {
        scope = new AppScope(&window);
        new NoticeArea(&window);
        new KeyboardFocus(&window);
        // The page is built last, when the scope, the notice area and the keyboard focus have
        // already been given the window.
        page = new ApiPage(&window);
        auto *column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(page);
        window.resize(400, 760);
        window.show();
        // Key presses and focus checks need an active window; this activates it without waiting
        // for the desktop to do so.
        QApplication::setActiveWindow(&window);
        // The result is dropped on purpose: a window that is not exposed in time does not fail
        // here, but in the checks of the test that needs it.
        Q_UNUSED(QTest::qWaitForWindowExposed(&window));
    }

    QLineEdit *field(const QString &name) const { return child<QLineEdit>(page, name); }
    QString text(const QString &name) const { return child<QLabel>(page, name)->text(); }
    void openForm() const
    {
        QTest::mouseClick(child(page, QStringLiteral("toggleFormButton")), Qt::LeftButton);
    }
    // Picks an exchange as a user would; index 0 is OKX and 1 is Binance. QComboBox emits
    // activated only for a choice made by the user, not for setCurrentIndex, so the signal is sent
    // by hand, also when the index stays the same.
    void chooseExchange(int index) const
    {
        auto *box = child<QComboBox>(page, QStringLiteral("exchangeField"));
        box->setCurrentIndex(index);
        Q_EMIT box->activated(index);
    }
    void save() const
    {
        QTest::mouseClick(child(page, QStringLiteral("saveKeyButton")), Qt::LeftButton);
    }

    // Held by value, so its child widgets go with it when the host leaves scope. The two pointers
    // below only refer to objects made for this window and are not deleted here.
    QWidget window;
    AppScope *scope;
    ApiPage *page;
};

} // namespace

// Each test scripts the server, builds a Host, drives the widgets and then checks both the screen
// and the requests recorded. The server and the shared client live as long as the whole run, so
// anything a test leaves scripted stays until init or a later test replaces it. Qt Test pairs a
// slot with the slot of the same name ending in _data and runs it once per row.
class ApiPageTest final : public QObject
{
    Q_OBJECT

private:
    TestServer m_server;
    QTemporaryDir m_cookies;

    // Sets the list that loads get from now on. Tests also call it halfway, before the click that
    // leads to a reload, so that the reload finds the new list.
    void serveKeys(const QJsonArray &keys)
    {
        m_server.on(QStringLiteral("GET"), kKeys, CannedReply::json(200, keys));
    }

    // Counts requests to the path whatever their method, so a POST would count too. Use it as a
    // number of loads only before a test saves a key.
    int keyLoads() const { return static_cast<int>(m_server.requestsTo(kKeys).size()); }

    // The add requests alone, oldest first as recorded, without the list loads that go to the same
    // path.
    QList<RecordedRequest> posts() const
    {
        QList<RecordedRequest> out;
        for (const RecordedRequest &r : m_server.requestsTo(kKeys)) {
            if (r.method == QLatin1String("POST"))
                out << r;
        }
        return out;
    }

private Q_SLOTS:
    // Runs once, before the first test: the theme is set before any widget exists, and the client
    // every Host uses is pointed at the scripted server, with its cookies in a temporary folder.
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(m_server.baseUrl(), m_cookies);
    }

    // Runs before every test and every data row, so the request counts start at zero, the list is
    // empty and adding a key succeeds. Replies to DELETE are not reset here; a test that confirms
    // a deletion scripts its own.
    void init()
    {
        m_server.clearRequests();
        serveKeys({});
        m_server.on(QStringLiteral("POST"), kKeys, CannedReply::json(200, QJsonObject{{"id", 99}}));
    }

    void sections_data()
    {
        QTest::addColumn<QJsonArray>("keys");
        QTest::addColumn<QString>("okxCount");
        QTest::addColumn<QString>("binanceCount");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no keys") << QJsonArray{} << "0 items"
                                 << "0 items" << QStringList{};
        QTest::newRow("one key in a section") << QJsonArray{keyJson("1", "okx", "Main")} << "1 item"
                                              << "0 items" << QStringList{"keyRow_1"};
        // Of five items two remain: the exchange text must match exactly, so "OKX" in capitals
        // does not count as "okx", the bare number 5 is not a key, and "bybit" has no section.
        QTest::newRow("other exchange texts and items are left out")
            << QJsonArray{keyJson("1", "binance", "A"), keyJson("2", "OKX", "caps"), 5,
                          keyJson("3", "binance", "B"), keyJson("4", "bybit", "C")}
            << "0 items"
            << "2 items" << QStringList{"keyRow_1", "keyRow_3"};
    }

    void sections()
    {
        QFETCH(QJsonArray, keys);
        QFETCH(QString, okxCount);
        QFETCH(QString, binanceCount);
        QFETCH(QStringList, rows);
        serveKeys(keys);
        Host host;
        // Binance is waited for first: in the last row the OKX count is "0 items" before and after
        // the load, so only the change to "2 items" shows that the list has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(host.text(QStringLiteral("binanceCount")), binanceCount, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(host.text(QStringLiteral("okxCount")), okxCount, kWaitMs);
        // With no keys both counts can match before anything was loaded; this waits until the
        // request was really made, and checks that the page made just one.
        QTRY_COMPARE_WITH_TIMEOUT(keyLoads(), 1, kWaitMs);
        QCOMPARE(child(host.page, QStringLiteral("okxEmpty"))->isVisible(),
                 okxCount == QLatin1String("0 items"));
        QCOMPARE(child(host.page, QStringLiteral("binanceEmpty"))->isVisible(),
                 binanceCount == QLatin1String("0 items"));
        QStringList shown;
        for (QWidget *w : host.page->findChildren<QWidget *>()) {
            if (w->objectName().startsWith(QStringLiteral("keyRow_")) && w->isVisible())
                shown << w->objectName();
        }
        // Sorted as text, so the expected rows must be in text order as well: keyRow_10 would come
        // before keyRow_2.
        shown.sort();
        QCOMPARE(shown, rows);
        QCOMPARE(child<QLabel>(host.page, QStringLiteral("okxEmpty"))->text(),
                 QStringLiteral("No OKX keys yet"));
    }

    // The singular is used for exactly 1; zero takes the plural like 12 does.
    void countTexts_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << 0 << "0 items";
        QTest::newRow("one") << 1 << "1 item";
        QTest::newRow("several") << 12 << "12 items";
    }

    void countTexts()
    {
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(ApiPage::countText(count), text);
    }

    // Each exchange has a selection of its own. Choosing row 2 selects an OKX key and leaves
    // Binance without one; choosing row 3 then sets Binance and must leave OKX at 2.
    void tappingARowSelectsIt()
    {
        serveKeys(
            {keyJson("1", "okx", "A"), keyJson("2", "okx", "B"), keyJson("3", "binance", "C")});
        Host host;
        // Rows exist only once the list has arrived, so each test waits for the row it is going to
        // click.
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("keyRow_2")), kWaitMs);
        QTest::mouseClick(child(host.page, QStringLiteral("keyRow_2")), Qt::LeftButton);
        KeyProvider &keys = host.scope->keys();
        QCOMPARE(keys.okxKey()->id, QStringLiteral("2"));
        QVERIFY(!keys.bnKey());
        QVERIFY(child(host.page, QStringLiteral("keyRow_2"))->property("selected").toBool());
        QVERIFY(!child(host.page, QStringLiteral("keyRow_1"))->property("selected").toBool());
        QTest::mouseClick(child(host.page, QStringLiteral("keyRow_3")), Qt::LeftButton);
        QCOMPARE(keys.bnKey()->id, QStringLiteral("3"));
        QCOMPARE(keys.okxKey()->id, QStringLiteral("2"));
    }

    void keysByKeyboard()
    {
        serveKeys({keyJson("1", "okx", "A"), keyJson("2", "binance", "B")});
        CannedReply slow = CannedReply::json(200, QJsonObject{{"id", 99}});
        // Keeps the first save under way for 300 ms, so the second Enter falls before its reply.
        // With an instant reply the form might already be closed, and the test would not show that
        // a repeated Enter is ignored.
        slow.delayMs = 300;
        m_server.on(QStringLiteral("POST"), kKeys, slow);
        Host host;
        QWidget *window = &host.window;
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("keyRow_2")), kWaitMs);
        QWidget *row = child(host.page, QStringLiteral("keyRow_2"));

        // Enter on a row selects it; Tab then reaches its delete button, whose question Escape
        // answers no.
        QVERIFY(tabTo(window, row));
        press(window, Qt::Key_Return);
        QCOMPARE(host.scope->keys().bnKey()->id, QStringLiteral("2"));
        press(window, Qt::Key_Tab);
        QCOMPARE(keyTarget(window), child(row, QStringLiteral("deleteKeyButton")));
        press(window, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(child(window, QStringLiteral("confirmDialog")), kWaitMs);
        press(window, Qt::Key_Escape);
        // The dialog has to be gone, not just hidden, before the walk with Tab goes on.
        QTRY_VERIFY_WITH_TIMEOUT(!child(window, QStringLiteral("confirmDialog")), kWaitMs);

        // The add button opens the form on its name field; Enter in the last field saves once,
        // however often it is pressed while the key is on its way.
        QVERIFY(tabTo(window, child(host.page, QStringLiteral("toggleFormButton"))));
        press(window, Qt::Key_Space);
        QVERIFY(host.page->isFormShown());
        QCOMPARE(keyTarget(window), host.field(QStringLiteral("nameField")));
        typeKeys(window, QStringLiteral("Main"));
        // The form opens on OKX, so the passphrase field is one of the four stops after the name;
        // all four must be reachable in this order.
        QCOMPARE(tabOrder(window, 4),
                 (QStringList{QStringLiteral("apiKeyField"), QStringLiteral("secretKeyField"),
                              QStringLiteral("passphraseField"), QStringLiteral("saveKeyButton")}));
        // Goes to the field by name, so the typing below does not depend on where reading the tab
        // order left the focus.
        QVERIFY(tabTo(window, host.field(QStringLiteral("apiKeyField"))));
        typeKeys(window, QStringLiteral("AK"));
        press(window, Qt::Key_Tab);
        typeKeys(window, QStringLiteral("SK"));
        press(window, Qt::Key_Tab);
        typeKeys(window, QStringLiteral("PP"));
        press(window, Qt::Key_Return);
        press(window, Qt::Key_Return);
        // The notice comes only after the delayed reply. By then both presses have been handled,
        // so the count below would include a second request.
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(host.page), QStringLiteral("API key saved"), kWaitMs);
        QCOMPARE(posts().size(), 1);
        const QJsonObject body = bodyOf(posts().first());
        QCOMPARE(body.value("name").toString(), QStringLiteral("Main"));
        QCOMPARE(body.value("passphrase").toString(), QStringLiteral("PP"));
    }

    void formChecks_data()
    {
        QTest::addColumn<int>("exchange"); // 0 OKX, 1 Binance
        QTest::addColumn<QString>("apiKey");
        QTest::addColumn<QString>("secret");
        QTest::addColumn<QString>("passphrase");
        QTest::addColumn<QString>("notice");
        // Each row leaves out just one thing the form asks for. The first two use Binance, where
        // an empty passphrase is allowed, so only the check for key and secret can answer; the OKX
        // row fills both, so only the passphrase check can.
        QTest::newRow("no API key") << 1 << ""
                                    << "s"
                                    << ""
                                    << "Please enter API Key and Secret Key";
        QTest::newRow("no secret key") << 1 << "k"
                                       << ""
                                       << ""
                                       << "Please enter API Key and Secret Key";
        QTest::newRow("OKX without passphrase") << 0 << "k"
                                                << "s"
                                                << ""
                                                << "OKX passphrase is required";
    }

    void formChecks()
    {
        QFETCH(int, exchange);
        QFETCH(QString, apiKey);
        QFETCH(QString, secret);
        QFETCH(QString, passphrase);
        QFETCH(QString, notice);
        Host host;
        host.openForm();
        host.chooseExchange(exchange);
        QTest::keyClicks(host.field(QStringLiteral("apiKeyField")), apiKey);
        QTest::keyClicks(host.field(QStringLiteral("secretKeyField")), secret);
        QTest::keyClicks(host.field(QStringLiteral("passphraseField")), passphrase);
        host.save();
        // Compared without waiting: the form has to refuse during the click itself, before any
        // request is made.
        QCOMPARE(shownNotice(host.page), notice);
        QCOMPARE(shownNoticeKind(host.page), QStringLiteral("error"));
        QTest::qWait(50); // fixed: room for a request that must not be sent, nothing to wait for
        QVERIFY(posts().isEmpty());
    }

    void secretsAreHidden()
    {
        Host host;
        host.openForm();
        QCOMPARE(host.field(QStringLiteral("secretKeyField"))->echoMode(), QLineEdit::Password);
        QCOMPARE(host.field(QStringLiteral("passphraseField"))->echoMode(), QLineEdit::Password);
        QCOMPARE(host.field(QStringLiteral("apiKeyField"))->echoMode(), QLineEdit::Normal);
    }

    void savedName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("apiKey");
        // The name sent in the request, not one the server returns.
        QTest::addColumn<QString>("stored");
        // An empty name is made from the API key: 11 characters become the first eight plus three
        // dots. The next row holds the boundary: exactly eight are sent whole, so only longer keys
        // are cut.
        QTest::newRow("long API key is cut after eight") << ""
                                                         << "abcdefghijk"
                                                         << "abcdefgh...";
        QTest::newRow("eight characters stay whole") << ""
                                                     << "abcdefgh"
                                                     << "abcdefgh";
        QTest::newRow("short API key") << ""
                                       << "abc"
                                       << "abc";
        // A typed name is sent as it is, with the spaces around it, and the API key plays no part
        // in it.
        QTest::newRow("a name of its own") << " My key "
                                           << "abcdefghijk"
                                           << " My key ";
    }

    void savedName()
    {
        QFETCH(QString, name);
        QFETCH(QString, apiKey);
        QFETCH(QString, stored);
        Host host;
        host.openForm();
        // Binance needs no passphrase, so the name and the two keys are enough to get past the
        // form's checks.
        host.chooseExchange(1);
        QTest::keyClicks(host.field(QStringLiteral("nameField")), name);
        QTest::keyClicks(host.field(QStringLiteral("apiKeyField")), apiKey);
        QTest::keyClicks(host.field(QStringLiteral("secretKeyField")), QStringLiteral("sec"));
        host.save();
        QTRY_COMPARE_WITH_TIMEOUT(posts().size(), 1, kWaitMs);
        QCOMPARE(bodyOf(posts().first()).value("name").toString(), stored);
    }

    // Text typed into the passphrase field for OKX must not leave with a Binance key. It is typed
    // before the switch because the field is hidden afterwards; the request then carries an empty
    // passphrase.
    void aBinanceKeyIsSentWithoutPassphrase()
    {
        Host host;
        host.openForm();
        QVERIFY(child(host.page, QStringLiteral("passphraseField"))->isVisible());
        QTest::keyClicks(host.field(QStringLiteral("passphraseField")), QStringLiteral("typed"));
        host.chooseExchange(1);
        QVERIFY(!child(host.page, QStringLiteral("passphraseField"))->isVisible());
        QTest::keyClicks(host.field(QStringLiteral("apiKeyField")), QStringLiteral(" AK "));
        QTest::keyClicks(host.field(QStringLiteral("secretKeyField")), QStringLiteral("SK"));
        host.save();
        QTRY_COMPARE_WITH_TIMEOUT(posts().size(), 1, kWaitMs);
        const RecordedRequest request = posts().first();
        // Compares the raw bytes, so the order of the fields counts too. The spaces around the API
        // key are kept, and the name, left empty, becomes the whole " AK ", as its four characters
        // are below the limit of eight.
        QCOMPARE(request.body, QByteArray(R"({"name":" AK ","exchange":"binance","api_key":" AK ",)"
                                          R"("secret_key":"SK","passphrase":""})"));
    }

    void aSavedKeyClearsAndClosesTheForm()
    {
        Host host;
        // The first, empty load has to reach the server before the list is changed below;
        // otherwise that load could bring key 99 and the row would prove nothing about the reload
        // after saving.
        QTRY_COMPARE_WITH_TIMEOUT(keyLoads(), 1, kWaitMs);
        host.openForm();
        QTest::keyClicks(host.field(QStringLiteral("nameField")), QStringLiteral("Main"));
        QTest::keyClicks(host.field(QStringLiteral("apiKeyField")), QStringLiteral("AK"));
        QTest::keyClicks(host.field(QStringLiteral("secretKeyField")), QStringLiteral("SK"));
        QTest::keyClicks(host.field(QStringLiteral("passphraseField")), QStringLiteral("PP"));
        // Scripted before the save, because the page reloads its list as soon as the key is
        // accepted.
        serveKeys({keyJson("99", "okx", "Main")});
        host.save();
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(host.page), QStringLiteral("API key saved"), kWaitMs);
        QCOMPARE(shownNoticeKind(host.page), QStringLiteral("success"));
        QCOMPARE(bodyOf(posts().first()).value("passphrase").toString(), QStringLiteral("PP"));
        QVERIFY(!host.page->isFormShown());
        for (const char *name : {"nameField", "apiKeyField", "secretKeyField", "passphraseField"}) {
            QLineEdit *field = host.field(QLatin1String(name));
            QVERIFY(field->text().isEmpty());
            // An empty field is not enough: while undo is available, Ctrl+Z could bring a saved
            // secret back into view.
            QVERIFY(!field->isUndoAvailable());
        }
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("keyRow_99")), kWaitMs);
        QCOMPARE(host.text(QStringLiteral("okxCount")), QStringLiteral("1 item"));
        QVERIFY(!host.scope->keys().okxKey()); // not selected by itself
    }

    // Two loads overlap and their replies come in the wrong order: the newer one shows key 99,
    // then the older one arrives with an empty list. The page must ignore the late one, or the key
    // just saved would vanish from the screen.
    void anOlderListArrivingLastKeepsTheSavedKey()
    {
        // The first load is answered only after the reload that follows the save.
        std::promise<void> release;
        CannedReply first = CannedReply::json(200, QJsonArray{});
        // The server keeps this reply back until the promise is fulfilled. If a check fails
        // earlier and the test returns, destroying the promise makes the future ready as well.
        first.heldUntil = release.get_future().share();
        m_server.on(QStringLiteral("GET"), kKeys, first);
        Host host;
        // The first request must have arrived before serveKeys below replaces the scripted reply,
        // so that it is this request which gets the held one.
        QTRY_COMPARE_WITH_TIMEOUT(keyLoads(), 1, kWaitMs);
        host.openForm();
        QTest::keyClicks(host.field(QStringLiteral("apiKeyField")), QStringLiteral("AK"));
        QTest::keyClicks(host.field(QStringLiteral("secretKeyField")), QStringLiteral("SK"));
        QTest::keyClicks(host.field(QStringLiteral("passphraseField")), QStringLiteral("PP"));
        serveKeys({keyJson("99", "okx", "Main")});
        host.save();
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("keyRow_99")), kWaitMs);
        release.set_value();
        // Without this wait the two checks below would pass simply because the older list had not
        // been handled yet.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs); // the held reply is handled
        QVERIFY(child(host.page, QStringLiteral("keyRow_99")));
        QCOMPARE(host.text(QStringLiteral("okxCount")), QStringLiteral("1 item"));
    }

    // The server's own error text is shown, and the form stays open with the secret still in it,
    // so the user can correct the entry without typing everything again.
    void aRefusedKeyKeepsTheForm()
    {
        m_server.on(QStringLiteral("POST"), kKeys,
                    CannedReply::json(400, QJsonObject{{"error", "invalid api key"}}));
        Host host;
        host.openForm();
        host.chooseExchange(1);
        QTest::keyClicks(host.field(QStringLiteral("apiKeyField")), QStringLiteral("AK"));
        QTest::keyClicks(host.field(QStringLiteral("secretKeyField")), QStringLiteral("SK"));
        host.save();
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(host.page), QStringLiteral("invalid api key"),
                                  kWaitMs);
        QVERIFY(host.page->isFormShown());
        QCOMPARE(host.field(QStringLiteral("secretKeyField"))->text(), QStringLiteral("SK"));
    }

    void deletingTheActiveKeyClearsTheSelection()
    {
        serveKeys({keyJson("1", "okx", "A"), keyJson("2", "binance", "B")});
        m_server.on(QStringLiteral("DELETE"), kKeys + QStringLiteral("/1"),
                    CannedReply::json(200, QJsonObject{{"ok", true}}));
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("keyRow_1")), kWaitMs);
        QTest::mouseClick(child(host.page, QStringLiteral("keyRow_1")), Qt::LeftButton);
        // Both exchanges now have a selected key, so the test can tell clearing the deleted key's
        // selection from clearing both.
        QTest::mouseClick(child(host.page, QStringLiteral("keyRow_2")), Qt::LeftButton);

        // The list without key 1 is in place before the deletion, ready for the reload that
        // follows it.
        serveKeys({keyJson("2", "binance", "B")});
        // The delete buttons of all rows share one object name, so the button is looked up inside
        // its row and not in the page.
        QTest::mouseClick(
            child(child(host.page, QStringLiteral("keyRow_1")), QStringLiteral("deleteKeyButton")),
            Qt::LeftButton);
        // Looked up under the window, not the page. The dialog is open as soon as the click
        // returns; one that ran its own event loop would keep mouseClick from returning.
        auto *dialog = child(&host.window, QStringLiteral("confirmDialog"));
        QVERIFY(dialog);
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("dialogText"))->text(),
                 QStringLiteral("Delete this API key from the app?"));
        QTest::mouseClick(child(dialog, QStringLiteral("dialogConfirm")), Qt::LeftButton);

        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(host.page), QStringLiteral("API key deleted"),
                                  kWaitMs);
        QVERIFY(!host.scope->keys().okxKey());
        QCOMPARE(host.scope->keys().bnKey()->id, QStringLiteral("2"));
        // The selection is cleared by the time the notice shows, but the count and the row follow
        // only when the reloaded list arrives, hence the waits.
        QTRY_COMPARE_WITH_TIMEOUT(host.text(QStringLiteral("okxCount")), QStringLiteral("0 items"),
                                  kWaitMs);
        QTRY_VERIFY_WITH_TIMEOUT(!child(host.page, QStringLiteral("keyRow_1")), kWaitMs);
    }

    void aDeclinedDeletionSendsNothing()
    {
        serveKeys({keyJson("1", "okx", "A")});
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("keyRow_1")), kWaitMs);
        QTest::mouseClick(
            child(child(host.page, QStringLiteral("keyRow_1")), QStringLiteral("deleteKeyButton")),
            Qt::LeftButton);
        QTest::mouseClick(child(&host.window, QStringLiteral("dialogCancel")), Qt::LeftButton);
        QTest::qWait(50); // fixed: room for a request that must not be sent, nothing to wait for
        // Looks through the requests to every path, since a deletion does not go to kKeys itself
        // but to a path with the id behind it.
        for (const RecordedRequest &r : m_server.requests())
            QVERIFY(r.method != QLatin1String("DELETE"));
    }

    void aRefusedDeletionKeepsTheKey()
    {
        serveKeys({keyJson("1", "okx", "A")});
        // The refusal comes with HTTP status 200 and is told only by the code in the body. There
        // is no error text, so the notice gives the code, 7, and the key stays selected.
        m_server.on(QStringLiteral("DELETE"), kKeys + QStringLiteral("/1"),
                    CannedReply::json(200, QJsonObject{{"code", 7}}));
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("keyRow_1")), kWaitMs);
        QTest::mouseClick(child(host.page, QStringLiteral("keyRow_1")), Qt::LeftButton);
        QTest::mouseClick(
            child(child(host.page, QStringLiteral("keyRow_1")), QStringLiteral("deleteKeyButton")),
            Qt::LeftButton);
        QTest::mouseClick(child(&host.window, QStringLiteral("dialogConfirm")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(host.page),
                                  QStringLiteral("Failed to delete API key (7)"), kWaitMs);
        QCOMPARE(host.scope->keys().okxKey()->id, QStringLiteral("1"));
    }

    void aFailedLoadKeepsTheListAndSaysSo_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QJsonValue>("body");
        QTest::addColumn<QString>("notice");
        // The values are wrapped in QJsonValue because Qt Test checks each one against its
        // column's type; a bare QJsonObject would not match.
        QTest::newRow("server error with a text")
            << 500 << QJsonValue(QJsonObject{{"error", "db down"}}) << "db down";
        // A reply can fail with status 200 too: an object where an array is expected is not taken
        // for an empty list, and having no error text it gets the general notice.
        QTest::newRow("reply that is not a list")
            << 200 << QJsonValue(QJsonObject{{"keys", 1}}) << "Failed to load API keys";
    }

    void aFailedLoadKeepsTheListAndSaysSo()
    {
        QFETCH(int, status);
        QFETCH(QJsonValue, body);
        QFETCH(QString, notice);
        serveKeys({keyJson("1", "okx", "A")});
        Host host;
        QTRY_VERIFY_WITH_TIMEOUT(child(host.page, QStringLiteral("keyRow_1")), kWaitMs);
        // The first load has succeeded; from here on loads fail. Confirming a deletion is the way
        // to set off another load.
        m_server.on(QStringLiteral("GET"), kKeys, CannedReply::json(status, body));
        m_server.on(QStringLiteral("DELETE"), kKeys + QStringLiteral("/1"),
                    CannedReply::json(200, QJsonObject{}));
        QTest::mouseClick(
            child(child(host.page, QStringLiteral("keyRow_1")), QStringLiteral("deleteKeyButton")),
            Qt::LeftButton);
        QTest::mouseClick(child(&host.window, QStringLiteral("dialogConfirm")), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(shownNotice(host.page), notice, kWaitMs);
        // The row stays although its key was deleted: what is on screen changes only with a list
        // that loaded properly, so a failed load never empties it.
        QVERIFY(child(host.page, QStringLiteral("keyRow_1"))->isVisible());
    }
};

// Makes the QApplication that initTestCase reaches through qApp and runs the private slots. Qt
// Test finds those through the class's meta-object; as the class is declared in a .cpp file, its
// moc output has to be included below.
QTEST_MAIN(ApiPageTest)
#include "app_api_page_test.moc"
