// How replies are judged and failures explained.
#include "core/services/http_failure.h"
#include "core/utils/api_feedback.h"

#include <QJsonDocument>
#include <QTest>

// Lets std::exception_ptr be the type of a test column, as exceptionMessage_data needs. The macro
// has to stand outside any namespace.
Q_DECLARE_METATYPE(std::exception_ptr)

namespace {
// Text that does not parse gives an empty object here, so a body written wrongly would act as one
// without any fields.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}
} // namespace

class FeedbackTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void isApiSuccess_data();
    void isApiSuccess();
    void apiErrorMessage_data();
    void apiErrorMessage();
    void apiErrorMessageOfAbsentReply();
    void exceptionMessage_data();
    void exceptionMessage();
};

void FeedbackTest::isApiSuccess_data()
{
    // The rows fix which member decides. A numeric statusCode of a failure comes first, then a
    // code that is not null, where 0 and 200 mean success, and last an error that is not null. A
    // reply with none of these counts as a success.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("success");
    QTest::newRow("empty") << QByteArray("{}") << true;
    QTest::newRow("wrapped list") << QByteArray(R"({"data":[1]})") << true;
    QTest::newRow("null error") << QByteArray(R"({"error":null})") << true;
    QTest::newRow("code 0 beats error") << QByteArray(R"({"code":0,"error":"x"})") << true;
    QTest::newRow("code text 200") << QByteArray(R"({"code":"200"})") << true;
    QTest::newRow("code 1") << QByteArray(R"({"code":1})") << false;
    QTest::newRow("null code falls to error")
        << QByteArray(R"({"code":null,"error":"x"})") << false;
    QTest::newRow("network failure") << QByteArray(R"({"error":"Network error"})") << false;
    QTest::newRow("server failure") << QByteArray(R"({"error":"boom","statusCode":500})") << false;
    // The code is not cut to a whole number; otherwise 200.5 would pass as 200.
    QTest::newRow("code 200.5") << QByteArray(R"({"code":200.5})") << false;
    // HTTP failures whose body says nothing of an error: the status decides.
    QTest::newRow("503 with only msg") << QByteArray(R"({"msg":"busy","statusCode":503})") << false;
    // The HTTP status outranks the body: code 0 alone would be a success, but the 500 makes it a
    // failure.
    QTest::newRow("500 with code 0") << QByteArray(R"({"code":0,"statusCode":500})") << false;
    QTest::newRow("404 empty body") << QByteArray(R"({"statusCode":404})") << false;
    // Only a number is taken as the HTTP status. The text "500" is a field of the body and decides
    // nothing.
    QTest::newRow("a body's own status text") << QByteArray(R"({"statusCode":"500"})") << true;
    QTest::newRow("2xx body naming its status")
        << QByteArray(R"({"code":0,"statusCode":200})") << true;
}

void FeedbackTest::isApiSuccess()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, success);
    // The leading :: is needed in each of these slots. They carry the names of the functions they
    // test, and inside the class the plain name would find the slot.
    QCOMPARE(::isApiSuccess(QJsonDocument::fromJson(reply).object()), success);
}

void FeedbackTest::apiErrorMessage_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("fallback");
    QTest::addColumn<QString>("expected");
    const QString del = QStringLiteral("Failed to delete API key");
    // The text is trimmed. A member that is blank or null is passed over and the next one is
    // tried, as the two rows below show.
    QTest::newRow("error text") << QByteArray(R"({"error":" boom "})") << del
                                << QStringLiteral("boom");
    QTest::newRow("blank error, msg")
        << QByteArray(R"({"error":"   ","msg":"from msg"})") << del << QStringLiteral("from msg");
    QTest::newRow("message then detail")
        << QByteArray(R"({"message":null,"detail":"d"})") << del << QStringLiteral("d");
    QTest::newRow("number as text") << QByteArray(R"({"msg":42})") << del << QStringLiteral("42");
    // With a code but no text, the code is added to the fallback in brackets. The success codes 0
    // and 200 add nothing, so those rows expect the bare fallback.
    QTest::newRow("code 7") << QByteArray(R"({"code":7})") << del
                            << QStringLiteral("Failed to delete API key (7)");
    QTest::newRow("code 0") << QByteArray(R"({"code":0})") << del << del;
    QTest::newRow("code 200 text") << QByteArray(R"({"code":"200"})") << del << del;
    QTest::newRow("nothing") << QByteArray("{}") << del << del;
    // A null QString marks the row that calls the function without a fallback. The test asks
    // isNull() and not isEmpty(), so an empty fallback could still be passed on as such.
    QTest::newRow("default fallback")
        << QByteArray("{}") << QString() << QStringLiteral("Request failed");
}

void FeedbackTest::apiErrorMessage()
{
    QFETCH(QByteArray, reply);
    QFETCH(QString, fallback);
    QFETCH(QString, expected);
    const QJsonObject o = QJsonDocument::fromJson(reply).object();
    QCOMPARE(fallback.isNull() ? ::apiErrorMessage(o) : ::apiErrorMessage(o, fallback), expected);
}

// A reply that never arrived is nullopt, not an empty object, and gives the fallback unchanged.
void FeedbackTest::apiErrorMessageOfAbsentReply()
{
    QCOMPARE(::apiErrorMessage(std::nullopt, QStringLiteral("fb")), QStringLiteral("fb"));
}

void FeedbackTest::exceptionMessage_data()
{
    QTest::addColumn<std::exception_ptr>("fault");
    QTest::addColumn<QString>("expected");
    QTest::newRow("prefix removed")
        << std::make_exception_ptr(std::runtime_error("Exception: broken reply"))
        << QStringLiteral("broken reply");
    QTest::newRow("empty text") << std::make_exception_ptr(std::runtime_error("  "))
                                << QStringLiteral("fb");
    // The reply's own message goes before the text of the failure.
    QTest::newRow("http failure with body")
        << std::make_exception_ptr(
               HttpFailure(QStringLiteral("Forbidden"), 403, obj(R"({"msg":"no access"})")))
        << QStringLiteral("no access");
    // Without a message in the body, the failure's text takes the place of the fallback and the
    // code is added to it: "Forbidden" and 9 give "Forbidden (9)".
    QTest::newRow("http failure body code")
        << std::make_exception_ptr(
               HttpFailure(QStringLiteral("Forbidden"), 403, obj(R"({"code":9})")))
        << QStringLiteral("Forbidden (9)");
    QTest::newRow("http failure without reply")
        << std::make_exception_ptr(
               HttpFailure(QStringLiteral("Connection refused"), 0, QJsonValue()))
        << QStringLiteral("Connection refused");
    QTest::newRow("http failure without text")
        << std::make_exception_ptr(HttpFailure(QString(), 0, QJsonValue())) << QStringLiteral("fb");
    // An int can be thrown but is no std::exception and has no text to read, so the caller's
    // fallback is what remains.
    QTest::newRow("unknown fault") << std::make_exception_ptr(42) << QStringLiteral("fb");
}

void FeedbackTest::exceptionMessage()
{
    QFETCH(std::exception_ptr, fault);
    QFETCH(QString, expected);
    QCOMPARE(::exceptionMessage(fault, QStringLiteral("fb")), expected);
}

// No GUI is started. The names in the class must stay in step with the _data slots, since Qt Test
// pairs them by name when it runs.
QTEST_GUILESS_MAIN(FeedbackTest)
#include "feedback_test.moc"
