/*
 * Finds pieces of JSON text by position and copies them out unchanged. Both public functions drive
 * a Scanner, whose single index only moves forward; a key or value is the slice between the index
 * before and after a skip. The take and skip functions return false when the text does not fit,
 * and the public functions then give up with no result. Slices are views into the input until they
 * are copied for the result, so what is returned does not depend on the input staying alive.
 */
#include "core/utils/json_member.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QString>

namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Walks JSON text by its structure: strings with their escapes, and brackets nested in any depth
// without recursion.
class Scanner final
{
public:
    // Keeps a view only: the text must outlive the scanner.
    explicit Scanner(QByteArrayView text)
        : m_text(text)
    {}

    [[nodiscard]] qsizetype pos() const { return m_pos; }
    [[nodiscard]] bool atEnd() const { return m_pos >= m_text.size(); }
    // The '\0' at the end lets take be called without a bounds check, since it matches none of the
    // characters asked for here.
    [[nodiscard]] char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }

    void skipSpace()
    {
        while (!atEnd() && isSpace(m_text.at(m_pos)))
            ++m_pos;
    }

    bool take(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    // Past the string whose opening quote is here.
    bool skipString()
    {
        if (!take('"'))
            return false;
        while (!atEnd()) {
            const char c = m_text.at(m_pos);
            if (c == '\\') {
                m_pos += 2; // the escaped character can be neither the end nor another escape
                continue;
            }
            ++m_pos;
            if (c == '"')
                return true;
        }
        return false;
    }

    // Past the value that starts here: a string, an object or a list with everything inside it,
    // or a bare word (a number, true, false, null).
    bool skipValue()
    {
        const char first = peek();
        if (first == '"')
            return skipString();
        if (first == '{' || first == '[') {
            qsizetype depth = 0;
            while (!atEnd()) {
                const char c = m_text.at(m_pos);
                if (c == '"') {
                    // Strings are skipped whole so that brackets inside them do not change the
                    // depth, as in {"a":"}"}.
                    if (!skipString())
                        return false;
                    continue;
                }
                ++m_pos;
                if (c == '{' || c == '[') {
                    ++depth;
                } else if (c == '}' || c == ']') {
                    // One counter serves both bracket kinds, without matching them to each other.
                    // For {"a":[1]} the depth goes 1, 2, 1, 0, and the index stops just past the
                    // last brace.
                    if (--depth == 0)
                        return true;
                }
            }
            return false;
        }
        const qsizetype start = m_pos;
        while (!atEnd()) {
            const char c = m_text.at(m_pos);
            if (isSpace(c) || c == ',' || c == '}' || c == ']' || c == '{' || c == '[' ||
                c == '"' || c == ':')
                break;
            ++m_pos;
        }
        // An empty word is no value, which rejects {"a":} and the trailing comma in [1,].
        return m_pos > start;
    }

private:
    QByteArrayView m_text;
    qsizetype m_pos = 0;
};

// Whether the quoted key `token` names `key`; escaped keys are decoded the way Qt decodes them.
bool keyEquals(QByteArrayView token, QStringView key)
{
    // The token comes from a successful skipString, so it has both quotes and at least two
    // characters.
    const QByteArrayView inner = token.sliced(1, token.size() - 2);
    if (!inner.contains('\\'))
        return QString::fromUtf8(inner) == key;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson('[' + token.toByteArray() + ']', &error);
    return error.error == QJsonParseError::NoError && doc.array().size() == 1 &&
           doc.array().first().isString() && doc.array().first().toString() == key;
}

} // namespace

std::optional<QByteArray> rawMemberText(QByteArrayView json, QStringView key)
{
    Scanner scan(json);
    scan.skipSpace();
    if (!scan.take('{'))
        return std::nullopt;
    scan.skipSpace();
    std::optional<QByteArrayView> found;
    // The empty object is handled apart because the loop demands a key on each pass.
    if (!scan.take('}')) {
        for (;;) {
            scan.skipSpace();
            const qsizetype keyStart = scan.pos();
            if (!scan.skipString())
                return std::nullopt;
            const QByteArrayView token = json.sliced(keyStart, scan.pos() - keyStart);
            scan.skipSpace();
            if (!scan.take(':'))
                return std::nullopt;
            scan.skipSpace();
            const qsizetype valueStart = scan.pos();
            if (!scan.skipValue())
                return std::nullopt;
            // The scan goes on after a match, both to let a repeated key win ({"a":1,"a":2} gives
            // 2) and to check that the object is closed.
            if (keyEquals(token, key))
                found = json.sliced(valueStart, scan.pos() - valueStart); // a later one wins
            scan.skipSpace();
            if (scan.take(','))
                continue;
            if (scan.take('}'))
                break;
            return std::nullopt;
        }
    }
    scan.skipSpace();
    // Anything but white space after the closing brace voids the result, even when the member was
    // found.
    if (!scan.atEnd() || !found)
        return std::nullopt;
    return found->toByteArray();
}

std::optional<QList<QByteArray>> rawItemTexts(QByteArrayView json)
{
    Scanner scan(json);
    scan.skipSpace();
    if (!scan.take('['))
        return std::nullopt;
    scan.skipSpace();
    QList<QByteArray> items;
    // An empty list gives a present but empty result, distinct from the absent one for text that
    // is not a list.
    if (!scan.take(']')) {
        for (;;) {
            scan.skipSpace();
            const qsizetype start = scan.pos();
            if (!scan.skipValue())
                return std::nullopt;
            // The slice ends before trailing white space: [1, {"a": 2} ] gives 1 and {"a": 2},
            // with the inner space kept.
            items.append(json.sliced(start, scan.pos() - start).toByteArray());
            scan.skipSpace();
            if (scan.take(','))
                continue;
            if (scan.take(']'))
                break;
            return std::nullopt;
        }
    }
    scan.skipSpace();
    if (!scan.atEnd())
        return std::nullopt;
    return items;
}
