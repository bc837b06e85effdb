/*
 * Answers views with a row's identity, under its own role and the display role.
 */
#include "app/strategy/keyed_list_model.h"

QVariant KeyedListModelBase::data(const QModelIndex &index, int role) const
{
    // Rejects invalid indexes and child rows, so identityAt() gets an existing row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    if (role == IdentityRole || role == Qt::DisplayRole)
        return identityAt(index.row());
    return {};
}

QHash<int, QByteArray> KeyedListModelBase::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractListModel::roleNames();
    names.insert(IdentityRole, QByteArrayLiteral("identity"));
    return names;
}
