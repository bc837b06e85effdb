// The pure rules of updates: how releases compare, the cache buster of requests and the
// installer's file name in the updates folder.
#include "core/services/update_rules.h"

#include <QTest>
#include <QUrlQuery>

// Checks the update rules as plain function calls, with no network or files. Where a slot has a
// twin ending in `_data`, Qt Test runs the twin first to fill a table, then runs the slot once per
// row. The class has no fields, so no case depends on another having run.
class UpdateRulesTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void versionComparison_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("expected");
        // Parts compare as numbers: 10 beats 9 here, while a text comparison would put "1.6.10"
        // first because '1' sorts before '9'.
        QTest::newRow("two-digit part is newer") << "1.6.10"
                                                 << "1.6.9" << 1;
        QTest::newRow("fourth part is newer") << "1.6.8.1"
                                              << "1.6.8" << 1;
        QTest::newRow("1.10 after 1.9") << "1.10"
                                        << "1.9" << 1;
        QTest::newRow("older minor") << "1.6.8"
                                     << "1.7" << -1;
        // A missing part counts as 0, so the lengths may differ without making either side newer.
        QTest::newRow("trailing zero is equal") << "1.6.8"
                                                << "1.6.8.0" << 0;
        QTest::newRow("suffix ignored") << "1.6.8-beta"
                                        << "1.6.8" << 0;
        // The part "0rc1" counts as 0: the digit after the letters must not turn it into 01 or add
        // a part.
        QTest::newRow("rc ignored") << "2.0rc1"
                                    << "2.0" << 0;
        QTest::newRow("part without digits is 0") << "1.x"
                                                  << "1.0" << 0;
        // The second part does not fit a signed 64-bit integer. It must become 0 rather than wrap
        // or saturate, which could make it look newer.
        QTest::newRow("overlong part is 0") << "1.99999999999999999999"
                                            << "1.0" << 0;
    }

    void versionComparison()
    {
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(int, expected);
        QCOMPARE(compareVersionStrings(left, right), expected);
        // Swapping the sides must flip the sign, so each row covers both orders; for equal
        // versions -0 is still 0.
        QCOMPARE(compareVersionStrings(right, left), -expected);
    }

    void buildDecidesEqualVersions()
    {
        QCOMPARE(compareRelease(QStringLiteral("1.6.8"), 43, QStringLiteral("1.6.8"), 42), 1);
        // The build only breaks ties: 1.6.9 with build 0 still beats 1.6.8 with build 42.
        QCOMPARE(compareRelease(QStringLiteral("1.6.9"), 0, QStringLiteral("1.6.8"), 42), 1);
        QCOMPARE(AppVersionInfo({QStringLiteral("1.6.8"), 42}).releaseId(),
                 QStringLiteral("1.6.8+42"));
        // Build 0 leaves no "+0" in the id.
        QCOMPARE(AppVersionInfo({QStringLiteral("1.7.0"), 0}).releaseId(), QStringLiteral("1.7.0"));
    }

    void cacheBusterReplacesOnlyT()
    {
        // The URL already carries `t=5`, so appending without removing it would leave two `t`
        // items.
        const QUrl url(QStringLiteral("https://h.example/u/a.exe?a=1&t=5&b=x%20y"));
        const QUrl busted = withCacheBuster(url, QStringLiteral("1.7.0+43"));
        const QUrlQuery query(busted);
        QCOMPARE(query.allQueryItemValues(QStringLiteral("t")).size(), 1);
        QCOMPARE(query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded),
                 QStringLiteral("1.7.0+43"));
        QCOMPARE(query.queryItemValue(QStringLiteral("a")), QStringLiteral("1"));
        QCOMPARE(query.queryItemValue(QStringLiteral("b"), QUrl::FullyDecoded),
                 QStringLiteral("x y"));
        // The plus must travel as %2B, because form decoding on a server reads a bare one as a
        // space.
        QVERIFY(busted.toString(QUrl::FullyEncoded).contains(QLatin1String("t=1.7.0%2B43")));
    }

    void targetFileNames_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<qint64>("build");
        QTest::addColumn<QString>("name"); // "" when refused
        QTest::newRow("no build") << "1.7.0" << qint64(0) << "torvane-1.7.0.exe";
        QTest::newRow("with build") << "1.7.0" << qint64(43) << "torvane-1.7.0-43.exe";
        QTest::newRow("suffix") << "2.0.0-rc_1" << qint64(1) << "torvane-2.0.0-rc_1-1.exe";
        QTest::newRow("climbs out") << "../../evil" << qint64(0) << "";
        QTest::newRow("separator") << "1.7/../../x" << qint64(0) << "";
        QTest::newRow("backslash") << "1.7\\..\\x" << qint64(0) << "";
        // Dots are allowed within a version, yet a version of nothing else is refused.
        QTest::newRow("only dots") << ".." << qint64(0) << "";
        QTest::newRow("drive colon") << "C:1.7" << qint64(0) << "";
        QTest::newRow("blank inside") << "1.7 0" << qint64(0) << "";
        QTest::newRow("wildcard") << "1.7*" << qint64(0) << "";
        QTest::newRow("empty") << "" << qint64(0) << "";
    }

    void targetFileNames()
    {
        QFETCH(QString, version);
        QFETCH(qint64, build);
        QFETCH(QString, name);
        // An empty expected name marks a refusal, which must be an `AppUpdateError` and not an
        // empty result.
        if (!name.isEmpty()) {
            QCOMPARE(targetFileName(version, build), name);
            return;
        }
        QVERIFY_THROWS_EXCEPTION(AppUpdateError, static_cast<void>(targetFileName(version, build)));
    }
};

QTEST_GUILESS_MAIN(UpdateRulesTest)
#include "update_rules_test.moc"
