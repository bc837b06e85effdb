// Loading a strategy list for every active key at once: one request per key, the replies joined in
// key order and sorted, the first failure announced once per streak of failing loads, and only the
// newest load's result kept. Generic over the record (grid, DCA); a screen gives the request, the
// order and the bookkeeping of its loads.
#pragma once

#include "core/models/api_key.h"
#include "core/models/strategy_reply.h"
#include "app/strategy/exchange_profile.h"
#include "app/utils/list_load_state.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// One record of a key's list, and which card shows it.
template <typename Record> struct KeyedEntry
{
    ApiKey key;
    Record record;
    // The key id and the record's key, or the key id and the entry's place in its key's reply
    // when that pair repeats (records without a key): two entries never share a card.
    QString identity;

    [[nodiscard]] const ExchangeProfile &profile() const { return ExchangeProfile::of(key); }
    // The key's name, or its masked API key when it has none: the account chip.
    [[nodiscard]] QString accountLabel() const
    {
        return key.name.isEmpty() ? key.apiKeyMasked : key.name;
    }
};

namespace keyed_list {

// The identity of the record `recordKey` of the key `keyId`.
[[nodiscard]] QString identityOf(const QString &keyId, const QString &recordKey);
// The identity of the `index`th record of the key `keyId`, for records whose key repeats.
[[nodiscard]] QString identityAt(const QString &keyId, qsizetype index);
// The fallback text of a key's failed list load.
[[nodiscard]] QString loadFailedText(const ApiKey &key);

} // namespace keyed_list

template <typename Record> class KeyedListLoader final
{
public:
    using Entry = KeyedEntry<Record>;
    using Reply = BotReply<QList<Record>>;
    // The request of one key's list, already read into records or an error text.
    using Fetch = std::function<QCoro::Task<Reply>(const ApiKey &key)>;
    // Whether `a` comes before `b` on the list.
    using Before = std::function<bool(const Record &a, const Record &b)>;

    struct Loaded
    {
        QList<Entry> entries;
        std::optional<QString> announcement; // the error to announce, if any
        // Some key's list failed: its entries are those of an earlier load.
        bool failed = false;
    };

    // `state` is the screen's, which outlives this loader.
    KeyedListLoader(ListLoadState &state, Fetch fetch, Before before)
        : m_state(state)
        , m_fetch(std::move(fetch))
        , m_before(std::move(before))
    {}

    // Loads the lists of `keys` at once. A key whose list fails keeps its entries of `shown`, the
    // list on screen. Nothing when `owner` (which holds this loader) closed meanwhile or a newer
    // load started: only the newest result is shown.
    QCoro::Task<std::optional<Loaded>> load(QList<ApiKey> keys, QList<Entry> shown,
                                            QPointer<QObject> owner)
    {
        const quint64 ticket = m_state.begin();
        Joined joined = co_await joinAll(std::move(keys), std::move(shown), m_fetch, m_before);
        if (!owner)
            co_return std::nullopt; // this loader went with its owner
        if (!m_state.finish(ticket))
            co_return std::nullopt;
        const bool failed = !joined.errors.isEmpty();
        co_return Loaded{std::move(joined.entries), m_state.announcement(joined.errors), failed};
    }

private:
    struct Joined
    {
        QList<Entry> entries;
        QStringList errors;
    };

    // Touches nothing of the loader: the loader may be gone when the replies arrive.
    static QCoro::Task<Joined> joinAll(QList<ApiKey> keys, QList<Entry> shown, Fetch fetch,
                                       Before before)
    {
        // Started together, awaited after: every key loads at the same time.
        std::vector<QCoro::Task<Reply>> running;
        running.reserve(keys.size());
        for (const ApiKey &key : keys)
            running.push_back(fetch(key));
        Joined joined;
        for (qsizetype i = 0; i < keys.size(); ++i) {
            Reply reply = co_await std::move(running[i]);
            if (reply.error) {
                joined.errors << *reply.error;
                // A server that stalls or answers garbage for a while must not empty the list:
                // the key's strategies from the last good load stay until a load succeeds.
                keepShown(joined.entries, keys.at(i), shown);
                continue;
            }
            appendEntries(joined.entries, keys.at(i), std::move(reply.records));
        }
        // Stable, so records that compare equal keep their place between reloads.
        std::stable_sort(
            joined.entries.begin(), joined.entries.end(),
            [&before](const Entry &a, const Entry &b) { return before(a.record, b.record); });
        co_return joined;
    }

    static void keepShown(QList<Entry> &out, const ApiKey &key, const QList<Entry> &shown)
    {
        for (const Entry &entry : shown) {
            if (entry.key.id != key.id)
                continue;
            out << entry;
            out.last().key = key; // the key as it is now, should its name have changed
        }
    }

    static void appendEntries(QList<Entry> &out, const ApiKey &key, QList<Record> records)
    {
        const qsizetype first = out.size();
        for (Record &record : records) {
            QString identity = keyed_list::identityOf(key.id, record.key);
            out << Entry{key, std::move(record), std::move(identity)};
        }
        // Records without a key (or with a repeated one) would otherwise share one card, whose
        // tap acts on the first of them.
        QHash<QString, int> uses;
        for (qsizetype i = first; i < out.size(); ++i)
            ++uses[out.at(i).identity];
        for (qsizetype i = first; i < out.size(); ++i) {
            if (uses.value(out.at(i).identity) > 1)
                out[i].identity = keyed_list::identityAt(key.id, i - first);
        }
    }

    ListLoadState &m_state;
    Fetch m_fetch;
    Before m_before;
};
