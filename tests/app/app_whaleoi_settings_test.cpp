// The Whale OI global settings screen against a scripted loopback server: the texts a settings
// reply puts in the fields (with 10.0 kept apart from 10), the refused and malformed replies that
// keep the form hidden and saving refused until a load again succeeds, the explanation texts
// rebuilt at each redraw, the settings object sent, and saving that closes the screen or keeps it
// open with a notice.
#include "support/grid_support.h"
#include "support/plain_text_checks.h"

#include "app/theme/app_theme.h"
#include "app/whaleoi/whaleoi_create_page.h"
#include "app/widgets/header_bar.h"
#include "app/widgets/note_box.h"
#include "app/widgets/spinner.h"
#include "app/widgets/toggle_switch.h"

#include <QLineEdit>
#include <QPushButton>

#include <future>

// Lets a CannedReply be stored in a test column: addColumn and QFETCH need the type known to Qt's
// meta-type system, and failedLoadRefusesSavingUntilReloaded has a column of it. The macro
// specialises a Qt template, so it stands at global scope, ahead of the unnamed namespace.
Q_DECLARE_METATYPE(CannedReply)

using S = WhaleOISetting;

namespace {

const QString kGet = QStringLiteral("/bnbot/v1/whaleoi/get_settings");
const QString kSet = QStringLiteral("/bnbot/v1/whaleoi/settings");
// Saves are read back from the requests to this path, since the body sent for signing holds the
// settings text with its key order and its 10.0 intact.
const QString kSign = QStringLiteral("/cfapi/torvane/sign");

ApiKey bnKey()
{
    return gridKey(QStringLiteral("bn-1"), QStringLiteral("binance"), QStringLiteral("BN main"));
}

// Serves the body byte for byte. A reply built from a QJsonObject would write 10.0 as 10, and the
// tests could no longer tell which texts the fields take over.
CannedReply rawJson(const QByteArray &body)
{
    return CannedReply::raw(200, body, QStringLiteral("application/json"));
}

// One opened settings screen for one test. The page starts loading by itself when it opens, so a
// test scripts the reply to kGet before it constructs this.
struct SettingsScreen
{
    SettingsScreen()
    {
        // The window is shown first because formShown(), failedStateShown() and the section checks
        // use isVisible(), which is false for any widget whose window is not shown.
        w.show();
        page = new WhaleOICreatePage(bnKey());
        outcome = openScreen(w, page);
    }

    // The object name comes from the page's own mapping, so a renamed field needs no change here.
    [[nodiscard]] QLineEdit *field(S s) const
    {
        return child<QLineEdit>(page.data(), WhaleOICreatePage::fieldName(s));
    }
    // Replaces the whole text by key events, so the field reports an edit as it would for a user;
    // QLineEdit::setText emits no textEdited. Spaces are typed as given, which the " 25 " row
    // needs.
    void type(S s, const QString &text) const
    {
        QLineEdit *input = field(s);
        input->selectAll();
        input->del();
        QTest::keyClicks(input, text);
    }
    // The texts in the order of the enum, which the expected lists must follow. It differs from
    // the JSON order: minLiqRatio comes ninth here, after the spike and fade multipliers, but
    // fourth inside the liqFade object.
    [[nodiscard]] QStringList texts() const
    {
        QStringList out;
        // The cast needs the enumerators to run from 0 to kWhaleOISettingCount - 1 without a gap.
        for (std::size_t i = 0; i < kWhaleOISettingCount; ++i)
            out << field(static_cast<S>(i))->text();
        return out;
    }
    [[nodiscard]] ToggleSwitch *liqFadeSwitch() const
    {
        return child<ToggleSwitch>(page.data(), QStringLiteral("liqFadeSwitch"));
    }
    // The section is hidden while the switch is off, but its fields still exist then, so texts()
    // and type() reach them either way.
    [[nodiscard]] QWidget *fadeSection() const
    {
        return child<QWidget>(page.data(), QStringLiteral("liqFadeSection"));
    }
    [[nodiscard]] QString note(const char *name) const
    {
        return child<NoteBox>(page.data(), QString::fromLatin1(name))->text();
    }
    [[nodiscard]] QPushButton *save() const
    {
        return child<QPushButton>(page.data(), QStringLiteral("saveButton"));
    }
    // Waits for the end of the loading, whether it succeeded or failed; isLoaded() tells the two
    // apart.
    void waitLoaded() const { QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), kWaitMs); }
    [[nodiscard]] bool formShown() const
    {
        return child<QWidget>(page.data(), QStringLiteral("settingsScroll"))->isVisible();
    }
    // A missing state widget counts as not shown.
    [[nodiscard]] bool failedStateShown() const
    {
        const QWidget *state = child<QWidget>(page.data(), QStringLiteral("loadFailedState"));
        return state && state->isVisible();
    }

    TestWindow w;
    // A guarded pointer, because the page is deleted when the screen closes:
    // closingWhileLoadingDropsTheReply waits for it to turn null.
    QPointer<WhaleOICreatePage> page;
    // Shared, so that done and result can still be read after the page is gone.
    std::shared_ptr<OpenedScreen> outcome;
};

// The data of the last signed save exactly as sent: it keeps the order of the keys.
QByteArray lastSaved(const GridServer &server)
{
    const QList<RecordedRequest> signed_ = server.server.requestsTo(kSign);
    // Newest first. Signing requests without a liqFade object are passed over; a save carries that
    // object even with the switch off, so it marks the saves.
    for (auto it = signed_.crbegin(); it != signed_.crend(); ++it) {
        if (it->body.contains(R"("liqFade")"))
            return it->body;
    }
    // Empty means that no save was signed, which the refused saves are checked against.
    return {};
}

// What the fields hold before any reply and after a refused one, in the order of texts(). The
// ninth, 0.0001, differs from the 0.001 that a reply without minLiqRatio puts there, so the lists
// also show which of the two defaults applied.
const QStringList kInitial{"30", "10", "2.0",    "10", "20", "10",
                           "10", "5",  "0.0001", "4",  "30", "100000000"};
// A settings reply whose fields read as the initial texts.
const QByteArray kInitialReply =
    R"({"code":0,"data":{"topN":30,"orderAmount":10,"stopLoss":2.0,"liqFade":{"enabled":false,)"
    R"("orderAmount":10,"stopLossPct":20,"trailingCallback":10,"minLiqRatio":0.0001,)"
    R"("spikeMultiplier":10,"fadeMultiplier":5,"minConsecNetShort":4,"maxArmedBars":30,)"
    R"("min24hVolume":100000000}}})";
// The user's own settings, none of them the initial texts, written as saving writes them.
const QByteArray kUserData =
    R"({"topN":1,"orderAmount":25.0,"stopLoss":1.5,"liqFade":{"enabled":true,"orderAmount":40.0,)"
    R"("stopLossPct":12.0,"trailingCallback":6.0,"minLiqRatio":0.001,"spikeMultiplier":8.0,)"
    R"("fadeMultiplier":3.0,"minConsecNetShort":2,"maxArmedBars":20,"min24hVolume":100000000.0}})";
// Built from kUserData so that the bytes loaded and the bytes expected from the next save are the
// same. kUserData has to stay above it, as constants at this scope are initialised in the order
// they are written.
const QByteArray kUserReply = R"({"code":0,"data":)" + kUserData + "}";

} // namespace

// The tests share one server and one client. What a test scripts for itself lasts until init()
// puts the standard replies back.
class WhaleOISettingsTest final : public QObject
{
    Q_OBJECT

private:
    GridServer server;

private Q_SLOTS:
    // The client is pointed at the loopback server before any page is created.
    void initTestCase()
    {
        AppTheme::dark().apply(*qApp);
        initSharedClient(server.server.baseUrl(), server.cookies);
    }

    // Runs before each data row. Clearing the requests lets the counts start at 0, and the
    // standard replies replace those of the row before. The empty data object loads as a success
    // with default values, so a test that scripts nothing gets a usable form.
    void init()
    {
        server.server.clearRequests();
        server.onBot(kGet, okReply(QJsonObject{}));
        server.onBot(kSet, okReply());
    }

    void loadFillsTheFields_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("loaded"); // else the form stays hidden behind the failed state

        // Whole numbers get no fraction: 25 reads "25". The missing liqFade object gives its
        // defaults, with 0.001 as the ninth text in place of the initial 0.0001.
        QTest::newRow("no liqFade: switch off, the loading defaults")
            << QByteArray(R"({"code":0,"data":{"topN":12,"orderAmount":25,"stopLoss":3}})")
            << QStringList{"12", "25", "3",     "10", "20", "10",
                           "10", "5",  "0.001", "4",  "30", "100000000"}
            << false << QString() << true;
        // Code 200 counts as success just as 0 does. The number's own spelling decides the text:
        // 10.0 reads "10.0" while 50 reads "50".
        QTest::newRow("2.0 and 10.0 keep their fraction, LiqFade on")
            << QByteArray(R"({"code":200,"data":{"topN":20,"orderAmount":10.0,)"
                          R"("stopLoss":2.0,"liqFade":{"enabled":true,"orderAmount":50,)"
                          R"("stopLossPct":15.5,"trailingCallback":8,"minLiqRatio":0.0002,)"
                          R"("spikeMultiplier":12,"fadeMultiplier":6.0,)"
                          R"("minConsecNetShort":3,"maxArmedBars":45,)"
                          R"("min24hVolume":50000000}}})")
            << QStringList{"20", "10.0", "2.0",    "50", "15.5", "8",
                           "12", "6.0",  "0.0002", "3",  "45",   "50000000"}
            << true << QString() << true;
        // The switch value must be a JSON boolean. The fields have already changed when the load
        // fails, as topN reads 40 and minLiqRatio 0.001, so hiding the form is what keeps this
        // half-read state from the user.
        QTest::newRow("enabled as the text \"true\": the failure notice")
            << QByteArray(R"({"code":0,"data":{"topN":40,"liqFade":{"enabled":"true"}}})")
            << QStringList{"40", "10", "2.0",   "10", "20", "10",
                           "10", "5",  "0.001", "4",  "30", "100000000"}
            << false << QStringLiteral("获取配置失败") << false;
        // The code decides before the data is looked at: topN stays 30 although the reply carries
        // 1.
        QTest::newRow("a refused reply is silent and keeps the initial texts")
            << QByteArray(R"({"code":500,"msg":"no settings","data":{"topN":1}})") << kInitial
            << false << QString() << false;
        // Without a data object even code 0 does not count as loaded.
        QTest::newRow("a success without data keeps the initial texts")
            << QByteArray(R"({"code":0})") << kInitial << false << QString() << false;
    }

    void loadFillsTheFields()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QStringList, texts);
        QFETCH(bool, enabled);
        QFETCH(QString, notice);
        QFETCH(bool, loaded);
        // Takes the place of the reply set in init(), and has to do so before the screen opens and
        // asks for it.
        server.server.on(QStringLiteral("POST"), kGet, rawJson(reply));
        SettingsScreen s;
        QCOMPARE(child<HeaderBar>(s.page.data(), QString())->title(),
                 QStringLiteral("全局策略配置"));
        // Before the reply is handled the fields already hold the initial texts.
        QCOMPARE(s.texts(), kInitial);
        s.waitLoaded();
        // One load, made with the key the page was given.
        QCOMPARE(server.botKeyIds(kGet), QStringList{QStringLiteral("bn-1")});
        QCOMPARE(s.texts(), texts);
        QCOMPARE(s.liqFadeSwitch()->isChecked(), enabled);
        QCOMPARE(s.fadeSection()->isVisible(), enabled);
        QCOMPARE(s.w.log.last(), notice);
        QCOMPARE(s.page->isLoaded(), loaded);
        // The form and the failed state exclude each other; exactly one of them is on screen once
        // loading has ended.
        QCOMPARE(s.formShown(), loaded);
        QCOMPARE(s.failedStateShown(), !loaded);
        QCOMPARE(labelsReadingMarkup(s.page.data()), QStringList());
    }

    void explanationsFollowTheRedraws()
    {
        SettingsScreen s;
        s.waitLoaded();
        // The note quotes the field texts as they stand, hence "2.0%" with its fraction.
        QCOMPARE(s.note("infoNote"),
                 QStringLiteral("此配置为全局生效。后台追踪器会自动跟踪前 30 名涨幅币种。\n\n"
                                "当你尝试一键开仓时，将每次使用 10 USDT 创建仓位，并设置 "
                                "2.0% 的移动护驾止损。"));
        // Two of these three fields sit in the hidden section. QTest sends key events straight to
        // the widget, so they need neither focus nor visibility.
        s.type(S::topN, QStringLiteral("15"));
        s.type(S::fadeMin24hVolume, QStringLiteral("250000000"));
        s.type(S::fadeSpikeMultiplier, QStringLiteral("8"));
        // Typing alone redraws nothing.
        QVERIFY(s.note("infoNote").contains(QStringLiteral("跟踪前 30 名")));
        QVERIFY(!s.fadeSection()->isVisible());

        // Toggling the switch redraws the screen, and both notes pick up what was typed: 15 coins,
        // a factor of 8, and 250000000 shown in millions as 250M. The 5 and the 4 are the
        // untouched defaults.
        tap(s.liqFadeSwitch());
        QVERIFY(s.page->liqFadeEnabled());
        QVERIFY(s.fadeSection()->isVisible());
        QVERIFY(s.note("infoNote").contains(QStringLiteral("跟踪前 15 名")));
        QCOMPARE(s.note("liqFadeNote"),
                 QStringLiteral("检测空头集中爆仓高潮，等待动量衰减后自动做空。\n\n"
                                "触发条件: 空爆仓 > 前10窗口均值×8 → 等待衰减到 ×5 以下且连续 "
                                "4 个窗口净空爆仓 → 自动开空。\n\n"
                                "过滤条件: 24h交易额必须 ≥ 250M USDT。"));
        // A text that is no number counts as 0 in the note. Saving treats it differently: an
        // unreadable topN goes out as its default 30.
        s.type(S::fadeMin24hVolume, QStringLiteral("lots"));
        // Switching off redraws as well, so the note is rebuilt although its section is now
        // hidden.
        tap(s.liqFadeSwitch());
        QVERIFY(!s.fadeSection()->isVisible());
        QVERIFY(s.note("liqFadeNote").endsWith(QStringLiteral("≥ 0M USDT。")));
        // Hidden fields keep their texts.
        QCOMPARE(s.field(S::fadeSpikeMultiplier)->text(), QStringLiteral("8"));
    }

    void saveSendsTheSettings_data()
    {
        QTest::addColumn<QString>("topN");
        QTest::addColumn<bool>("switchOn");
        QTest::addColumn<QByteArray>("sent");
        QTest::addColumn<bool>("byKeyboard"); // Tab, typing, Space on the switch, Enter
        // The part shared by all rows, with %1 for the switch. Saving writes amounts and ratios as
        // decimals, so the text "10" goes out as 10.0, while topN, minConsecNetShort and
        // maxArmedBars stay whole. Each row replaces %1 in a copy, since replace() changes the
        // array it is called on.
        const QByteArray rest =
            R"("orderAmount":10.0,"stopLoss":2.0,"liqFade":{"enabled":%1,"orderAmount":10.0,)"
            R"("stopLossPct":20.0,"trailingCallback":10.0,"minLiqRatio":0.0001,)"
            R"("spikeMultiplier":10.0,"fadeMultiplier":5.0,"minConsecNetShort":4,)"
            R"("maxArmedBars":30,"min24hVolume":100000000.0}})";
        QTest::newRow("\"abc\" sends the default 30, switch off still sends LiqFade")
            << QStringLiteral("abc") << false
            << QByteArray(R"({"topN":30,)") + QByteArray(rest).replace("%1", "false") << false;
        QTest::newRow("\" 25 \" sends 25")
            << QStringLiteral(" 25 ") << true
            << QByteArray(R"({"topN":25,)") + QByteArray(rest).replace("%1", "true") << false;
        QTest::newRow("no bounds: 0 goes out as typed")
            << QStringLiteral("0") << false
            << QByteArray(R"({"topN":0,)") + QByteArray(rest).replace("%1", "false") << false;
        // The same bytes are expected as from the mouse.
        QTest::newRow("the keyboard alone")
            << QStringLiteral("25") << true
            << QByteArray(R"({"topN":25,)") + QByteArray(rest).replace("%1", "true") << true;
    }

    void saveSendsTheSettings()
    {
        QFETCH(QString, topN);
        QFETCH(bool, switchOn);
        QFETCH(QByteArray, sent);
        QFETCH(bool, byKeyboard);
        // Loaded settings equal to the initial texts (0.0001 as shown), LiqFade off.
        server.server.on(QStringLiteral("POST"), kGet, rawJson(kInitialReply));
        SettingsScreen s;
        // Saving is refused until the load has succeeded.
        s.waitLoaded();
        QWidget *window = &s.w.window;
        if (byKeyboard) {
            QVERIFY(tabTo(window, s.field(S::topN)));
            typeKeys(window, topN); // Tab selected the text: typing replaces it
            QVERIFY(tabTo(window, s.liqFadeSwitch()));
            // The focus ring must be on the switch, so that a keyboard user sees what Space will
            // toggle.
            QCOMPARE(s.w.keyboard->ringTarget(), s.liqFadeSwitch());
            press(window, Qt::Key_Space);
            QVERIFY(s.liqFadeSwitch()->isChecked());
            // Enter saves from a text field, so the focus goes back to one first.
            QVERIFY(tabTo(window, s.field(S::topN)));
            press(window, Qt::Key_Return);
        } else {
            s.type(S::topN, topN);
            if (switchOn)
                tap(s.liqFadeSwitch());
            QCOMPARE(s.save()->text(), QStringLiteral("保存全局配置"));
            tap(s.save());
        }
        // The save closes the screen, so from here on the outcome is read and not the page.
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        QCOMPARE(s.outcome->result, std::optional(QStringLiteral("全局设置已生效")));
        // Compared as bytes: a changed key order or a 10 in place of 10.0 fails here, though the
        // JSON would mean the same.
        QCOMPARE(lastSaved(server), R"({"key_id":"bn-1","data":)" + sent + "}");
    }

    void saveFailureStays_data()
    {
        QTest::addColumn<QJsonObject>("reply");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        // The HTTP status is 200; the code in the body alone makes this a failure.
        QTest::newRow("the server's message")
            << QJsonObject{{QStringLiteral("code"), 400},
                           {QStringLiteral("error"), QStringLiteral("topN out of range")}}
            << 200 << QStringLiteral("topN out of range");
        QTest::newRow("only a code: the fallback with it")
            << QJsonObject{{QStringLiteral("code"), 7}} << 200 << QStringLiteral("保存失败 (7)");
        QTest::newRow("an HTTP failure with its error")
            << QJsonObject{{QStringLiteral("error"), QStringLiteral("busy")}} << 503
            << QStringLiteral("busy");
        // The status alone marks the failure: the body names no error and no code.
        QTest::newRow("an HTTP failure with only a message")
            << QJsonObject{{QStringLiteral("msg"), QStringLiteral("busy")}} << 503
            << QStringLiteral("busy");
    }

    void saveFailureStays()
    {
        QFETCH(QJsonObject, reply);
        QFETCH(int, status);
        QFETCH(QString, notice);
        server.onBot(kSet, reply, status);
        SettingsScreen s;
        s.waitLoaded();
        // A text that differs from the loaded 10, to prove at the end that the failed save did not
        // reset the form.
        s.type(S::orderAmount, QStringLiteral("33"));
        tap(s.save());
        QTRY_COMPARE_WITH_TIMEOUT(s.w.log.last(), notice, kWaitMs);
        QCOMPARE(s.w.log.lastKind(), QStringLiteral("error"));
        // A wait of its own, as the notice may appear before the saving flag is cleared.
        QTRY_VERIFY_WITH_TIMEOUT(!s.page->isSaving(), kWaitMs);
        QVERIFY(!s.outcome->done);
        QVERIFY(s.save()->isEnabled());
        QCOMPARE(s.field(S::orderAmount)->text(), QStringLiteral("33"));
    }

    // A load that failed keeps the form hidden and refuses to save, by the button and by Enter,
    // until a load again succeeds; then the form shows the user's settings and saves them.
    void failedLoadRefusesSavingUntilReloaded_data()
    {
        QTest::addColumn<CannedReply>("first");
        QTest::addColumn<QString>("notice");
        // The body is the good kUserReply, so the cut connection is what fails the load and not
        // the settings in it.
        QTest::newRow("the server unreachable (connection cut)")
            << CannedReply::cutOff(200, kUserReply, 5, QStringLiteral("application/json"))
            << QString();
        // Failures of the request or the code raise no notice, not even with an error text in the
        // body; the failed state on the page is all the user sees. The malformed reply below is
        // the one with a notice.
        QTest::newRow("an HTTP failure")
            << CannedReply::json(503,
                                 QJsonObject{{QStringLiteral("error"), QStringLiteral("busy")}})
            << QString();
        QTest::newRow("a refused reply")
            << rawJson(R"({"code":500,"msg":"no settings"})") << QString();
        QTest::newRow("a malformed reply")
            << rawJson(R"({"code":0,"data":{"topN":1,"liqFade":{"enabled":"yes"}}})")
            << QStringLiteral("获取配置失败");
    }

    void failedLoadRefusesSavingUntilReloaded()
    {
        QFETCH(CannedReply, first);
        QFETCH(QString, notice);
        server.server.on(QStringLiteral("POST"), kGet, first);
        SettingsScreen s;
        s.waitLoaded();
        QVERIFY(!s.page->isLoaded());
        QVERIFY(!s.formShown());
        QVERIFY(s.failedStateShown());
        const QLabel *failed = child<QLabel>(s.page.data(), QStringLiteral("loadFailedStateText"));
        QVERIFY(failed);
        QCOMPARE(failed->text(), QStringLiteral("获取配置失败"));
        QCOMPARE(s.w.log.last(), notice);

        // The server is back; saving still sends nothing until the screen has loaded.
        server.server.on(QStringLiteral("POST"), kGet, rawJson(kUserReply));
        // click() triggers the button directly, without a mouse event.
        s.save()->click();
        QCOMPARE(s.w.log.last(), QStringLiteral("尚未获取配置，无法保存"));
        QCOMPARE(s.w.log.lastKind(), QStringLiteral("error"));
        // Enter goes to the field in the hidden form, so the refusal must lie in the saving itself
        // and not in the form being out of reach.
        QTest::keyClick(s.field(S::topN), Qt::Key_Return);
        // That nothing was sent can be checked only once the client has no request left under way.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        QCOMPARE(lastSaved(server), QByteArray());
        QCOMPARE(server.server.requestsTo(kSet).size(), 0);
        QVERIFY(!s.page->isSaving());
        QVERIFY(!s.outcome->done);

        auto *reload = child<QPushButton>(s.page.data(), QStringLiteral("reloadButton"));
        QCOMPARE(reload->text(), QStringLiteral("重新获取配置"));
        tap(reload);
        s.waitLoaded();
        QVERIFY(s.page->isLoaded());
        QVERIFY(s.formShown());
        QVERIFY(!s.failedStateShown());
        // The failed load and the reload; the two refused saves caused no load of their own.
        QCOMPARE(server.server.requestsTo(kGet).size(), 2);
        QCOMPARE(s.texts(), (QStringList{"1", "25.0", "1.5", "40.0", "12.0", "6.0", "8.0", "3.0",
                                         "0.001", "2", "20", "100000000.0"}));
        QVERIFY(s.liqFadeSwitch()->isChecked());

        tap(s.save());
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        // Load and save are a round trip: the bytes of kUserData come back unchanged.
        QCOMPARE(lastSaved(server), R"({"key_id":"bn-1","data":)" + kUserData + "}");
    }

    void closingWhileLoadingDropsTheReply()
    {
        // Holds the server's reply until set_value(). Should a check leave the test early,
        // destroying the promise also makes the future ready.
        std::promise<void> release;
        // The liqFade value is a text and not an object, so a page that still handled this reply
        // would raise the failure notice.
        CannedReply held = CannedReply::json(
            200, okReply(QJsonObject{{QStringLiteral("liqFade"), QStringLiteral("odd")}}));
        held.heldUntil = release.get_future().share();
        server.server.on(QStringLiteral("POST"), kGet, held);
        SettingsScreen s;
        // The screen is closed only after the request has reached the server, so that a load
        // really is under way.
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(kGet).size(), 1, kWaitMs);
        s.w.navigator->back();
        QTRY_VERIFY_WITH_TIMEOUT(s.page.isNull(), kWaitMs);
        // Going back gives no result, unlike a save, which returns its success text.
        QCOMPARE(s.outcome->result, std::nullopt);
        release.set_value();
        // The count below would prove nothing before the client has finished with the released
        // reply.
        QTRY_VERIFY_WITH_TIMEOUT(sharedClientIdle(), kWaitMs);
        // The malformed reply reached no screen: no notice.
        QCOMPARE(s.w.log.count(), 0);
    }

    void savingShowsTheSpinnerAndSendsOnce()
    {
        std::promise<void> release;
        CannedReply held = CannedReply::json(200, okReply());
        held.heldUntil = release.get_future().share();
        server.server.on(QStringLiteral("POST"), kSet, held);
        SettingsScreen s;
        s.waitLoaded();
        tap(s.save());
        QTRY_VERIFY_WITH_TIMEOUT(s.page->isSaving(), kWaitMs);
        QVERIFY(!s.save()->isEnabled());
        QCOMPARE(s.save()->text(), QString());
        QVERIFY(child<Spinner>(s.page.data(), QStringLiteral("saveSpinner"))->isVisible());
        // The button is disabled while the first save runs, so this second tap must not start
        // another.
        tap(s.save());
        QTRY_COMPARE_WITH_TIMEOUT(server.server.requestsTo(kSet).size(), 1, kWaitMs);
        release.set_value();
        QTRY_VERIFY_WITH_TIMEOUT(s.outcome->done, kWaitMs);
        // Counted again after the save has ended, since a second request could have arrived after
        // the first count.
        QCOMPARE(server.server.requestsTo(kSet).size(), 1);
    }
};

// Supplies main() with a QApplication, which widgets need.
QTEST_MAIN(WhaleOISettingsTest)
#include "app_whaleoi_settings_test.moc"
