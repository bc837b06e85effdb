// A scrolling column of cards over a list model that builds cards only for the rows in and just
// around the viewport. Cards scrolled away are re-bound to the rows scrolled in; a card keeps its
// row's entry (by identity) while that row stays near the viewport, so a reload moves and updates
// cards in place. Row heights come from the binder, without a card. Tab meets the cards in row
// order, each followed by its own buttons, and the list scrolls to the card Tab moves into.
#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <vector>

class QAbstractItemModel;

// The cards of one kind of list: how to build one, show a row on it, and how tall it is.
class CardBinder
{
public:
    CardBinder() = default;
    virtual ~CardBinder() = default;
    CardBinder(const CardBinder &) = delete;
    CardBinder &operator=(const CardBinder &) = delete;

    // A new card showing `row`.
    [[nodiscard]] virtual QWidget *createCard(int row) = 0;
    // Shows `row` on a card this binder built.
    virtual void bindCard(QWidget *card, int row) = 0;
    // The card's object name while it shows `row`.
    [[nodiscard]] virtual QString cardName(int row) const = 0;
    // The height of the card showing `row` at `width`.
    [[nodiscard]] virtual int cardHeight(int row, int width) = 0;
};

class CardListView final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardListView)

public:
    // Space above the first card and below the last.
    struct Margins
    {
        int top = 0;
        int bottom = 0;
    };

    // `model` rows carry their identity in the role `identityRole`.
    CardListView(QAbstractItemModel *model, int identityRole, CardBinder *binder, Margins margins,
                 QWidget *parent = nullptr);

    // The cards built, in row order (also those just outside the viewport).
    [[nodiscard]] QList<QWidget *> cards() const;
    // The row a built card shows, or -1.
    [[nodiscard]] int rowOf(const QWidget *card) const;
    // Lets go of the model and the binder, which their owner is about to destroy.
    void detach();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Built
    {
        QWidget *card;
        int row;
        QString identity;
    };

    [[nodiscard]] QString identityOf(int row) const;
    [[nodiscard]] int heightOf(int row, int width);
    void relayout(bool rebind);
    void layoutOnce(bool rebind);
    void placeRows(bool rebind);
    void updateScrollRange();
    void release(QWidget *card);
    void chainCards();
    void reveal(QWidget *focused);
    void onDataChanged(const QModelIndex &from, const QModelIndex &to);
    void onRowsChanged();

    QPointer<QAbstractItemModel> m_model;
    int m_identityRole;
    CardBinder *m_binder;
    Margins m_margins;
    std::vector<int> m_tops;       // the top of every row, and the end of the last one
    QHash<QString, int> m_heights; // by identity, at m_heightsWidth
    int m_heightsWidth = -1;
    QList<Built> m_built;       // the cards showing rows, in row order
    QList<QWidget *> m_spare;   // built cards showing nothing, hidden
    QList<QWidget *> m_chained; // the cards in the order chainCards last gave them
    bool m_laying = false;      // inside relayout: what it sets off waits for its next round
    bool m_layAgain = false;
    bool m_rebindAgain = false;
};
