// Texts of amounts, prices and times as the grid and DCA screens show them.
#include "core/utils/fmt.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

using Precision = std::optional<int>;
// Makes the optional usable as a column type, so a row can hold "no precision" as a value of its
// own.
Q_DECLARE_METATYPE(Precision)

class FmtTest final : public QObject
{
    Q_OBJECT

private slots:
    void fmt_data();
    void fmt();
    void fmtPrice_data();
    void fmtPrice();
    void inferPricePrecision_data();
    void inferPricePrecision();
    void normalizePrecision_data();
    void normalizePrecision();
    void fmtDate_data();
    void fmtDate();
};

void FmtTest::fmt_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    QTest::newRow("millions") << 1234567.891 << 2 << u"1,234,567.89"_s;
    QTest::newRow("negative thousands") << -1234.5 << 2 << u"-1,234.50"_s;
    // Rounding has to come before grouping: 999.999 becomes 1000.00 first and only then gets its
    // separator.
    QTest::newRow("rounding carries into a new group") << 999.999 << 2 << u"1,000.00"_s;
    QTest::newRow("no decimals") << 1000.0 << 0 << u"1,000"_s;
    QTest::newRow("negative without decimals") << -100000.0 << 0 << u"-100,000"_s;
    QTest::newRow("four decimals") << 1234.5678 << 4 << u"1,234.5678"_s;
    // A value below zero keeps its minus even when its digits round to zero. The next row differs
    // because -0.0 is not less than 0.
    QTest::newRow("negative rounding to zero") << -0.004 << 2 << u"-0.00"_s;
    QTest::newRow("negative zero") << -0.0 << 2 << u"0.00"_s;
    QTest::newRow("three digits: no separator") << 999.0 << 0 << u"999"_s;
    QTest::newRow("four digits: one separator") << 1234.0 << 0 << u"1,234"_s;
    QTest::newRow("six digits") << 123456.0 << 2 << u"123,456.00"_s;
    QTest::newRow("seven digits") << 1234567.0 << 0 << u"1,234,567"_s;
    // 0.125 is exact in binary, so this is a true tie, and it goes to 0.13 rather than to the even
    // digit 0.12.
    QTest::newRow("tie rounds away from zero") << 0.125 << 2 << u"0.13"_s;
    QTest::newRow("negative tie rounds away from zero") << -0.125 << 2 << u"-0.13"_s;
    // The double nearest to 1.005 lies slightly below it, so rounding down is correct. Scaling by
    // 100 first could hide that and give 1.01.
    QTest::newRow("1.005 is below the tie") << 1.005 << 2 << u"1.00"_s;
    QTest::newRow("ten decimals") << 0.1 << 10 << u"0.1000000000"_s;
    // 1e21 is beyond the range of a 64-bit integer, so the digits cannot be produced by way of
    // qint64.
    QTest::newRow("large whole number") << 1e21 << 0 << u"1,000,000,000,000,000,000,000"_s;
    // Values that are not finite get neither separators nor decimals.
    QTest::newRow("NaN stays a word") << std::numeric_limits<double>::quiet_NaN() << 2 << u"NaN"_s;
    QTest::newRow("minus infinity stays a word")
        << -std::numeric_limits<double>::infinity() << 2 << u"-Infinity"_s;
}

void FmtTest::fmt()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(::fmt(value, decimals), expected);
}

void FmtTest::fmtPrice_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<Precision>("precision");
    QTest::addColumn<QString>("expected");
    // An empty optional makes fmtPrice work out the decimals from the size of the value, by the
    // rule tested in inferPricePrecision_data.
    const Precision none;
    QTest::newRow("large price inferred 2") << 65432.1 << none << u"65,432.10"_s;
    QTest::newRow("below 1 inferred 3") << 0.5 << none << u"0.500"_s;
    QTest::newRow("below 0.1 inferred 4") << 0.012345 << none << u"0.0123"_s;
    // The first digit other than 0 is at the fifth decimal place, and two more are shown: 5 + 2 =
    // 7.
    QTest::newRow("tiny inferred 7") << 0.00001234 << none << u"0.0000123"_s;
    QTest::newRow("precision given") << 1.23456 << Precision(4) << u"1.2346"_s;
    QTest::newRow("precision cut to 10") << 3.14159 << Precision(12) << u"3.1415900000"_s;
    // A negative precision counts as absent, so 2.5 gets the inferred 2 decimals.
    QTest::newRow("negative precision ignored") << 2.5 << Precision(-1) << u"2.50"_s;
    QTest::newRow("zero") << 0.0 << none << u"0.00"_s;
    QTest::newRow("exactly 0.1") << 0.1 << none << u"0.100"_s;
    QTest::newRow("exactly 0.001") << 0.001 << none << u"0.00100"_s;
    // The first digit is at place 12, which would need 14 decimals. The limit of 10 shows zeros
    // only.
    QTest::newRow("1e-12 gets ten zeros") << 1e-12 << none << u"0.0000000000"_s;
    QTest::newRow("negative price infers from its size") << -0.0456 << none << u"-0.0456"_s;
    // Precision 0 is a real request for whole numbers and must not be taken as missing.
    QTest::newRow("precision 0 honoured") << 65432.6 << Precision(0) << u"65,433"_s;
}

void FmtTest::fmtPrice()
{
    QFETCH(double, value);
    QFETCH(Precision, precision);
    QFETCH(QString, expected);
    QCOMPARE(::fmtPrice(value, precision), expected);
}

void FmtTest::inferPricePrecision_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("expected");
    // Zero, infinity and NaN have no first decimal place to count from, so they take the 2 that
    // values from 1 upwards get.
    QTest::newRow("zero") << 0.0 << 2;
    QTest::newRow("infinity") << std::numeric_limits<double>::infinity() << 2;
    QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << 2;
    QTest::newRow("one") << 1.0 << 2;
    QTest::newRow("large") << 1e12 << 2;
    QTest::newRow("just below one") << 0.999 << 3;
    // Each power of ten belongs to the group above it: 0.1 still needs 3 decimals, and 0.0999 is
    // the first to need 4. A logarithm that comes out slightly off would show at these borders.
    QTest::newRow("0.1") << 0.1 << 3;
    QTest::newRow("just below 0.1") << 0.0999 << 4;
    QTest::newRow("0.01") << 0.01 << 4;
    QTest::newRow("0.001") << 0.001 << 5;
    QTest::newRow("1e-8") << 1e-8 << 10;
    QTest::newRow("below 1e-8 is cut to 10") << 1e-9 << 10;
    // About 4.9e-324: its first digit is at place 324, so the limit has to hold far out as well.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << 10;
    QTest::newRow("negative uses its size") << -0.05 << 4;
}

void FmtTest::inferPricePrecision()
{
    QFETCH(double, value);
    QFETCH(int, expected);
    QCOMPARE(::inferPricePrecision(value), expected);
}

void FmtTest::normalizePrecision_data()
{
    QTest::addColumn<Precision>("precision");
    QTest::addColumn<Precision>("expected");
    // Absent and negative both end as absent, 0 to 10 stay as they are, and anything above is cut
    // to 10.
    QTest::newRow("absent") << Precision() << Precision();
    QTest::newRow("negative") << Precision(-1) << Precision();
    QTest::newRow("zero") << Precision(0) << Precision(0);
    QTest::newRow("within range") << Precision(6) << Precision(6);
    QTest::newRow("ten") << Precision(10) << Precision(10);
    QTest::newRow("above ten") << Precision(11) << Precision(10);
    QTest::newRow("largest int") << Precision(std::numeric_limits<int>::max()) << Precision(10);
}

void FmtTest::normalizePrecision()
{
    QFETCH(Precision, precision);
    QFETCH(Precision, expected);
    QCOMPARE(::normalizePrecision(precision), expected);
}

void FmtTest::fmtDate_data()
{
    QTest::addColumn<QDateTime>("dateTime");
    QTest::addColumn<QString>("expected");
    QTest::newRow("two-digit padding")
        << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9)) << u"2024-03-05 07:08:09"_s;
    QTest::newRow("milliseconds dropped")
        << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59, 999)) << u"2023-12-31 23:59:59"_s;
    QTest::newRow("short year unpadded")
        << QDateTime(QDate(987, 1, 2), QTime(0, 0, 0)) << u"987-01-02 00:00:00"_s;
    // The clock time is printed in the zone the value carries. Converting to local time would make
    // this row depend on the machine it runs on.
    QTest::newRow("time zone as given")
        << QDateTime(QDate(2024, 6, 1), QTime(12, 0, 0), Qt::UTC) << u"2024-06-01 12:00:00"_s;
    // An invalid time gives an empty text.
    QTest::newRow("invalid") << QDateTime() << QString();
}

void FmtTest::fmtDate()
{
    QFETCH(QDateTime, dateTime);
    QFETCH(QString, expected);
    QCOMPARE(::fmtDate(dateTime), expected);
}

// Runs without a GUI, as these are plain functions from values to text.
QTEST_GUILESS_MAIN(FmtTest)
#include "fmt_test.moc"
