// The strategy kit's keyed list model: a reload turns the rows into the new entries with removes,
// a reorder and inserts, so that every entry kept stays on its row's persistent index; and the
// load bookkeeping's one announcement per failure streak.
#include "app/strategy/keyed_list_model.h"

#include <QAbstractItemModelTester>
#include <QPersistentModelIndex>
#include <QSignalSpy>
#include <QTest>

namespace {

// Drives a KeyedListModel and a ListLoadState directly, with no view or real load behind them.
// Words stand for lists: entriesOf makes one row of each letter and keysOf reads the rows back, so
// a reload is written as two words. The reload test holds persistent indexes across the second
// setEntries and looks each old letter up in the new word. The load tests pass error lists or
// tickets from begin and compare the answers.
struct Record
{
    QString key;
    int figure = 0;
};

using Model = KeyedListModel<Record>;

// The identity comes from the key id and the letter, not the figure, so a letter found in two
// words is the same entry with new data. Letters must not repeat within a word, as rows are later
// found by indexOf.
QList<KeyedEntry<Record>> entriesOf(const QString &keys, int figure = 0)
{
    ApiKey key;
    key.id = QStringLiteral("k");
    QList<KeyedEntry<Record>> out;
    for (const QChar letter : keys) {
        const QString name(letter);
        out << KeyedEntry<Record>{key, Record{name, figure}, keyed_list::identityOf(key.id, name)};
    }
    return out;
}

QString keysOf(const Model &model)
{
    QString out;
    for (const KeyedEntry<Record> &entry : model.entries())
        out += entry.record.key;
    return out;
}

} // namespace

class StrategyListKitTest final : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reloadKeepsEveryEntryOnItsIndex_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::newRow("same order") << "abc"
                                    << "abc";
        QTest::newRow("from nothing") << ""
                                      << "abc";
        QTest::newRow("to nothing") << "abc"
                                    << "";
        QTest::newRow("insert between") << "ac"
                                        << "abc";
        QTest::newRow("remove first and last") << "abcd"
                                               << "bc";
        QTest::newRow("reverse") << "abcd"
                                 << "dcba";
        // Here c and d go, e moves from row 4 to 1, a from 0 to 2, b from 1 to 3, and x and y are
        // new at 0 and 4.
        QTest::newRow("move, remove and insert") << "abcde"
                                                 << "xeaby";
        QTest::newRow("all new") << "abc"
                                 << "xyz";
    }

    void reloadKeepsEveryEntryOnItsIndex()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        Model model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setEntries(entriesOf(before));
        QList<QPersistentModelIndex> held;
        for (int row = 0; row < model.rowCount(); ++row)
            held << QPersistentModelIndex(model.index(row));
        // Made after the first fill, so it counts resets of the second setEntries alone. A reset
        // would invalidate the held indexes.
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

        // The figure 7 instead of 0 shows that kept rows take the new record, not just the new
        // place.
        model.setEntries(entriesOf(after, 7));
        QCOMPARE(keysOf(model), after);
        QCOMPARE(resets.count(), 0);
        for (int row = 0; row < model.rowCount(); ++row) {
            QCOMPARE(model.entry(row).record.figure, 7);
            QCOMPARE(model.index(row).data(KeyedListModelBase::IdentityRole).toString(),
                     model.entry(row).identity);
        }
        for (int i = 0; i < before.size(); ++i) {
            // A removed letter gives -1 and its index must have turned invalid; from "ac" to
            // "abc", c must have gone from row 1 to 2.
            const int now = static_cast<int>(after.indexOf(before.at(i)));
            QCOMPARE(held.at(i).isValid(), now >= 0);
            if (now >= 0)
                QCOMPARE(held.at(i).row(), now);
        }
    }

    void theFirstErrorOfAStreakIsAnnounced_data()
    {
        QTest::addColumn<QList<QStringList>>("loads");
        QTest::addColumn<QStringList>("announced");
        const QStringList ok;
        const QStringList down{QStringLiteral("okx down"), QStringLiteral("bn down")};
        const QStringList bnDown{QStringLiteral("bn down")};
        QTest::newRow("one failing load") << QList<QStringList>{down} << QStringList{"okx down"};
        // The second load fails with a different first error, yet stays silent: the streak counts
        // failing loads, not messages.
        QTest::newRow("a streak") << QList<QStringList>{down, bnDown, down}
                                  << QStringList{"okx down", "", ""};
        QTest::newRow("a success ends the streak")
            << QList<QStringList>{bnDown, ok, down} << QStringList{"bn down", "", "okx down"};
        QTest::newRow("no failure") << QList<QStringList>{ok, ok} << QStringList{"", ""};
    }

    void theFirstErrorOfAStreakIsAnnounced()
    {
        QFETCH(QList<QStringList>, loads);
        QFETCH(QStringList, announced);
        ListLoadState state;
        QStringList out;
        for (const QStringList &errors : loads)
            out << state.announcement(errors).value_or(QString());
        QCOMPARE(out, announced);
    }

    void onlyTheNewestLoadIsShown()
    {
        ListLoadState state;
        const quint64 first = state.begin();
        const quint64 second = state.begin();
        QVERIFY(state.isRunning());
        // A newer load has begun, so the older ticket is refused, and refusing it must not end the
        // running state.
        QVERIFY(!state.finish(first));
        QVERIFY(state.isRunning());
        // Makes the newest ticket stale too, without beginning another load.
        state.supersede();
        QVERIFY(!state.finish(second));
        QVERIFY(!state.isRunning());
        // Superseding does not block later loads: a fresh ticket is accepted.
        QVERIFY(state.finish(state.begin()));
    }
};

QTEST_MAIN(StrategyListKitTest)
#include "app_strategy_list_test.moc"
