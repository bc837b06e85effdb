// The entries of a keyed list as a list model: one row per entry, in the order shown. A reload
// updates the rows in place (removes, a reorder, inserts, then one dataChanged for the rest), so
// the view keeps its cards and its scroll position.
#pragma once

#include "app/strategy/keyed_list_loader.h"

#include <QAbstractListModel>
#include <QHash>
#include <QSet>

// What every keyed list model answers, whatever its record.
class KeyedListModelBase : public QAbstractListModel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KeyedListModelBase)

public:
    enum Role {
        IdentityRole = Qt::UserRole + 1, // the entry's identity (QString)
    };

    using QAbstractListModel::QAbstractListModel;

    [[nodiscard]] QVariant data(const QModelIndex &index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;
    [[nodiscard]] virtual QString identityAt(int row) const = 0;
};

template <typename Record> class KeyedListModel final : public KeyedListModelBase
{
public:
    using Entry = KeyedEntry<Record>;

    using KeyedListModelBase::KeyedListModelBase;

    [[nodiscard]] int rowCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
    }
    [[nodiscard]] QString identityAt(int row) const override { return m_entries.at(row).identity; }
    [[nodiscard]] const Entry &entry(int row) const { return m_entries.at(row); }
    [[nodiscard]] const QList<Entry> &entries() const { return m_entries; }

    void setEntries(QList<Entry> next)
    {
        QSet<QString> wanted;
        for (const Entry &entry : next)
            wanted.insert(entry.identity);
        // Entries that left, a run of neighbours at a time.
        for (int row = rowCount() - 1; row >= 0; --row) {
            if (wanted.contains(m_entries.at(row).identity))
                continue;
            int first = row;
            while (first > 0 && !wanted.contains(m_entries.at(first - 1).identity))
                --first;
            beginRemoveRows({}, first, row);
            m_entries.remove(first, row - first + 1);
            endRemoveRows();
            row = first;
        }
        // Those that stay, in their new order.
        QHash<QString, int> kept;
        for (int row = 0; row < rowCount(); ++row)
            kept.insert(m_entries.at(row).identity, row);
        QList<Entry> reordered;
        reordered.reserve(m_entries.size());
        for (const Entry &entry : next) {
            if (const auto it = kept.constFind(entry.identity); it != kept.constEnd())
                reordered << m_entries.at(*it);
        }
        if (!sameOrder(reordered))
            reorder(std::move(reordered), kept);
        // Entries that came, a run of neighbours at a time, each at its place.
        for (int row = 0; row < next.size(); ++row) {
            if (kept.contains(next.at(row).identity))
                continue;
            int last = row;
            while (last + 1 < next.size() && !kept.contains(next.at(last + 1).identity))
                ++last;
            beginInsertRows({}, row, last);
            m_entries.insert(row, last - row + 1, Entry{});
            for (int at = row; at <= last; ++at)
                m_entries[at] = next.at(at);
            endInsertRows();
            row = last;
        }
        // The new figures of the entries that stayed.
        int firstKept = -1;
        int lastKept = -1;
        for (int row = 0; row < next.size(); ++row) {
            if (kept.contains(next.at(row).identity)) {
                firstKept = firstKept < 0 ? row : firstKept;
                lastKept = row;
            }
        }
        m_entries = std::move(next);
        if (firstKept >= 0)
            Q_EMIT dataChanged(index(firstKept), index(lastKept));
    }

private:
    [[nodiscard]] bool sameOrder(const QList<Entry> &reordered) const
    {
        for (int row = 0; row < reordered.size(); ++row) {
            if (reordered.at(row).identity != m_entries.at(row).identity)
                return false;
        }
        return true;
    }

    void reorder(QList<Entry> reordered, const QHash<QString, int> &formerRows)
    {
        Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        const QModelIndexList before = persistentIndexList();
        QModelIndexList after;
        after.reserve(before.size());
        QHash<int, int> newRowOf;
        for (int row = 0; row < reordered.size(); ++row)
            newRowOf.insert(formerRows.value(reordered.at(row).identity), row);
        for (const QModelIndex &index : before)
            after << this->index(newRowOf.value(index.row()), index.column());
        m_entries = std::move(reordered);
        changePersistentIndexList(before, after);
        Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

    QList<Entry> m_entries;
};
