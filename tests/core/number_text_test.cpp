// The number <-> text conversions every record and every figure on screen relies on.
#include "core/utils/number_text.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {
constexpr double infinity = std::numeric_limits<double>::infinity();
// NaN is unequal even to itself, so the rows that use it compare the resulting text and not the
// number.
constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
} // namespace

// Each slot has the name of the function it tests, so the slots must write :: to call the global
// function instead of themselves.
class NumberTextTest final : public QObject
{
    Q_OBJECT

private slots:
    void shortestDecimal_data();
    void shortestDecimal();
    void shortestDecimalReadsBack_data();
    void shortestDecimalReadsBack();
    void fixedDecimal_data();
    void fixedDecimal();
    void fixedDecimalLargestDouble();
    void parseReal_data();
    void parseReal();
    void parseInteger_data();
    void parseInteger();
};

void NumberTextTest::shortestDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("expected");
    // A whole number keeps ".0" in this form, whereas csvDecimal() in history_csv_test.cpp is
    // expected to give "65000".
    QTest::newRow("zero keeps .0") << 0.0 << u"0.0"_s;
    QTest::newRow("negative zero") << -0.0 << u"-0.0"_s;
    QTest::newRow("whole number keeps .0") << 65000.0 << u"65000.0"_s;
    QTest::newRow("fraction") << 1.5 << u"1.5"_s;
    QTest::newRow("negative fraction") << -2.25 << u"-2.25"_s;
    QTest::newRow("one tenth") << 0.1 << u"0.1"_s;
    QTest::newRow("sum with binary error") << 0.1 + 0.2 << u"0.30000000000000004"_s;
    // The plain form reaches down to 0.000001. One power of ten lower, the next row switches to an
    // exponent without padding: 1e-7, not 1e-07.
    QTest::newRow("smallest plain form") << 0.000001 << u"0.000001"_s;
    QTest::newRow("small in exponent form") << 1e-7 << u"1e-7"_s;
    QTest::newRow("small with digits") << 1.5e-7 << u"1.5e-7"_s;
    // The plain form reaches up to 21 whole digits. From 1e21 on there is an exponent, written
    // with a plus sign.
    QTest::newRow("largest plain form") << 1e20 << u"100000000000000000000.0"_s;
    QTest::newRow("large in exponent form") << 1e21 << u"1e+21"_s;
    QTest::newRow("largest double")
        << std::numeric_limits<double>::max() << u"1.7976931348623157e+308"_s;
    // The single digit 5 is enough, because no other double lies closer to 5e-324.
    QTest::newRow("smallest subnormal") << std::numeric_limits<double>::denorm_min() << u"5e-324"_s;
    QTest::newRow("NaN") << notANumber << u"NaN"_s;
    QTest::newRow("infinity") << infinity << u"Infinity"_s;
    QTest::newRow("minus infinity") << -infinity << u"-Infinity"_s;
}

void NumberTextTest::shortestDecimal()
{
    QFETCH(double, value);
    QFETCH(QString, expected);
    QCOMPARE(::shortestDecimal(value), expected);
}

// There is no expected column: the value itself is what the text must give back. Infinity and NaN
// are left out because parseReal() does not take the word NaN or any number too large for a
// double.
void NumberTextTest::shortestDecimalReadsBack_data()
{
    QTest::addColumn<double>("value");
    QTest::newRow("price") << 65432.1;
    QTest::newRow("ratio") << 0.002;
    QTest::newRow("third") << 1.0 / 3.0;
    QTest::newRow("tiny") << 1.234e-300;
    QTest::newRow("huge") << 9.87654321e250;
    // This is -1.23456e-7, so it covers the sign together with the exponent form.
    QTest::newRow("negative") << -123.456e-9;
}

void NumberTextTest::shortestDecimalReadsBack()
{
    QFETCH(double, value);
    const auto back = ::parseReal(::shortestDecimal(value));
    // The optional has to be checked before it is dereferenced; QVERIFY leaves the test here if
    // the text did not parse.
    QVERIFY(back.has_value());
    QCOMPARE(*back, value);
}

void NumberTextTest::fixedDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");
    // 0.125 is exact in binary, so this is a true tie. It goes away from zero to 0.13, where
    // rounding half to even would give 0.12.
    QTest::newRow("exact tie rounds up") << 0.125 << 2 << u"0.13"_s;
    QTest::newRow("negative tie rounds away from zero") << -0.125 << 2 << u"-0.13"_s;
    // Half to even would give 2 here; the expected 3 pins the same rule for whole numbers.
    QTest::newRow("tie at 0 decimals") << 2.5 << 0 << u"3"_s;
    QTest::newRow("negative tie at 0 decimals") << -2.5 << 0 << u"-3"_s;
    QTest::newRow("half rounds up") << 0.5 << 0 << u"1"_s;
    QTest::newRow("tie at 1 decimal") << 1.25 << 1 << u"1.3"_s;
    // The stored double is slightly less than 1.005, so rounding its exact value gives 1.00.
    // Scaling by 100 first could land on 100.5 and round up wrongly.
    QTest::newRow("1.005 is below the tie in binary") << 1.005 << 2 << u"1.00"_s;
    QTest::newRow("1.45 is below the tie in binary") << 1.45 << 1 << u"1.4"_s;
    // The stored double is slightly more than 999.995, so it rounds up, and the carry adds a whole
    // digit.
    QTest::newRow("999.995 is above the tie in binary") << 999.995 << 2 << u"1000.00"_s;
    QTest::newRow("carry through every digit") << 9.9999 << 2 << u"10.00"_s;
    // The sign follows the value and not the rounded digits: -0.004 keeps its minus, while -0.0 in
    // the next row loses it.
    QTest::newRow("negative rounding to zero keeps the sign") << -0.004 << 2 << u"-0.00"_s;
    QTest::newRow("negative zero has no sign") << -0.0 << 2 << u"0.00"_s;
    QTest::newRow("zero without decimals") << 0.0 << 0 << u"0"_s;
    QTest::newRow("truncation is not rounding") << 123.456 << 0 << u"123"_s;
    // These are the digits of the stored double, 0.1000000000000000055511..., cut to 20 places,
    // not the decimal 0.1 padded with zeros.
    QTest::newRow("exact binary digits of 0.1") << 0.1 << 20 << u"0.10000000000000000555"_s;
    // 20 is the upper limit for decimals: asking for 25 still gives 20 digits after the point.
    QTest::newRow("decimals above 20 are cut") << 0.5 << 25 << u"0.50000000000000000000"_s;
    // A negative count acts as 0 and does not round to thousands: 7.6 becomes 8.
    QTest::newRow("negative decimals read as 0") << 7.6 << -3 << u"8"_s;
    // No exponent appears at 1e21, where shortestDecimal() already uses one.
    QTest::newRow("large whole number") << 1e21 << 2 << u"1000000000000000000000.00"_s;
    QTest::newRow("subnormal") << std::numeric_limits<double>::denorm_min() << 10
                               << u"0.0000000000"_s;
    // Values that are not finite become words, and the number of decimals has no effect on them.
    QTest::newRow("NaN") << notANumber << 2 << u"NaN"_s;
    QTest::newRow("minus infinity") << -infinity << 2 << u"-Infinity"_s;
}

void NumberTextTest::fixedDecimal()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, expected);
    QCOMPARE(::fixedDecimal(value, decimals), expected);
}

// Kept apart from the table because the text is 331 characters long: the test checks its start,
// length and end instead of spelling it out.
void NumberTextTest::fixedDecimalLargestDouble()
{
    const QString text = ::fixedDecimal(-std::numeric_limits<double>::max(), 20);
    QVERIFY(text.startsWith(u"-17976931348623157"_s));
    // A minus sign, 309 whole digits, the point and 20 decimals.
    QCOMPARE(text.size(), 1 + 309 + 1 + 20);
    // The largest double is a whole number, so every decimal must be 0.
    QVERIFY(text.endsWith(u".00000000000000000000"_s));
}

void NumberTextTest::parseReal_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    // Rows that must not parse carry 0.0 only to fill the column; parseReal() never compares it.
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << u"1.5"_s << true << 1.5;
    QTest::newRow("surrounding spaces") << u" 1.5 "_s << true << 1.5;
    // White space of any of these kinds is dropped at both ends, but the "inner space" row shows
    // that it is refused between digits.
    QTest::newRow("tabs and newlines") << u"\t7\n"_s << true << 7.0;
    QTest::newRow("plus sign") << u"+2"_s << true << 2.0;
    QTest::newRow("exponent") << u"-3e2"_s << true << -300.0;
    QTest::newRow("capital exponent with sign") << u"1E-3"_s << true << 0.001;
    // Digits are needed on one side of the point only, before or after; the "lone point" row has
    // neither and fails.
    QTest::newRow("leading point") << u".5"_s << true << 0.5;
    QTest::newRow("trailing point") << u"5."_s << true << 5.0;
    QTest::newRow("leading zeros") << u"007.25"_s << true << 7.25;
    // A number too large for a double gives no value at all, rather than infinity.
    QTest::newRow("overflow does not parse") << u"1.5e400"_s << false << 0.0;
    QTest::newRow("negative overflow does not parse") << u"-1e400"_s << false << 0.0;
    QTest::newRow("1e999 does not parse") << u"1e999"_s << false << 0.0;
    // Overflow must also be caught without an exponent: 400 nines lie far above the largest
    // double, which has 309 digits.
    QTest::newRow("too many digits to fit does not parse") << QString(400, u'9') << false << 0.0;
    QTest::newRow("largest double")
        << u"1.7976931348623157e308"_s << true << std::numeric_limits<double>::max();
    // Too small is treated differently from too large: 1e-400 parses, as 0.
    QTest::newRow("underflow gives zero") << u"1e-400"_s << true << 0.0;
    QTest::newRow("empty") << u""_s << false << 0.0;
    QTest::newRow("only spaces") << u"   "_s << false << 0.0;
    QTest::newRow("letters") << u"abc"_s << false << 0.0;
    // The whole text has to be a number; a valid start such as 12 is not enough.
    QTest::newRow("trailing letters") << u"12abc"_s << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
    QTest::newRow("lone point") << u"."_s << false << 0.0;
    QTest::newRow("exponent without digits") << u"1e"_s << false << 0.0;
    QTest::newRow("exponent without mantissa") << u"e5"_s << false << 0.0;
    QTest::newRow("hexadecimal") << u"0x10"_s << false << 0.0;
    QTest::newRow("infinity word") << u"infinity"_s << false << 0.0;
    // shortestDecimal() and fixedDecimal() write this word, but it does not read back as a number.
    QTest::newRow("NaN word") << u"NaN"_s << false << 0.0;
    // A comma is refused, neither taken as a decimal sign nor skipped as a separator.
    QTest::newRow("decimal comma") << u"1,5"_s << false << 0.0;
    QTest::newRow("inner space") << u"1 5"_s << false << 0.0;
    QTest::newRow("two signs") << u"+-1"_s << false << 0.0;
    // A Unicode digit one that is not ASCII, so a check that accepts any Unicode digit would let
    // it through.
    QTest::newRow("full-width digit") << u"\uFF11"_s << false << 0.0;
}

void NumberTextTest::parseReal()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(double, expected);
    const auto result = ::parseReal(text);
    QCOMPARE(result.has_value(), parses);
    // A result without a value must not be dereferenced, so the number is compared only for rows
    // that parse.
    if (parses)
        QCOMPARE(*result, expected);
}

void NumberTextTest::parseInteger_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("parses");
    // Qt Test checks each streamed value against the column's type, so the rows write qint64(42)
    // and not a plain int.
    QTest::addColumn<qint64>("expected");
    QTest::newRow("plain") << u"42"_s << true << qint64(42);
    QTest::newRow("negative with spaces") << u" -7 "_s << true << qint64(-7);
    QTest::newRow("plus sign") << u"+5"_s << true << qint64(5);
    // Leading zeros do not mean octal: 00012 is twelve.
    QTest::newRow("leading zeros") << u"00012"_s << true << qint64(12);
    QTest::newRow("largest") << u"9223372036854775807"_s << true
                             << std::numeric_limits<qint64>::max();
    // The magnitude is one more than the largest qint64, so reading the digits as a positive
    // number and negating it afterwards would overflow.
    QTest::newRow("smallest") << u"-9223372036854775808"_s << true
                              << std::numeric_limits<qint64>::min();
    // The same digits as in the row above, but without the minus they are out of range and give no
    // value.
    QTest::newRow("overflow") << u"9223372036854775808"_s << false << qint64(0);
    // A fraction is refused, not cut to 3; even "3." with nothing after the point fails.
    QTest::newRow("decimal point") << u"3.9"_s << false << qint64(0);
    QTest::newRow("trailing point") << u"3."_s << false << qint64(0);
    // parseReal() accepts exponents, but here even one with a whole result is refused.
    QTest::newRow("exponent") << u"1e3"_s << false << qint64(0);
    QTest::newRow("empty") << u""_s << false << qint64(0);
    QTest::newRow("sign only") << u"-"_s << false << qint64(0);
    QTest::newRow("two signs") << u"+-1"_s << false << qint64(0);
    QTest::newRow("inner space") << u"1 2"_s << false << qint64(0);
    QTest::newRow("letters") << u"abc"_s << false << qint64(0);
    // Unicode counts this character as the digit three, but only ASCII digits are accepted.
    QTest::newRow("Arabic-Indic digit") << u"\u0663"_s << false << qint64(0);
}

void NumberTextTest::parseInteger()
{
    QFETCH(QString, text);
    QFETCH(bool, parses);
    QFETCH(qint64, expected);
    const auto result = ::parseInteger(text);
    QCOMPARE(result.has_value(), parses);
    if (parses)
        QCOMPARE(*result, expected);
}

QTEST_GUILESS_MAIN(NumberTextTest)
#include "number_text_test.moc"
