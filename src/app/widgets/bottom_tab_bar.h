// The bottom tab bar of the main screen: items of fixed width with an icon over a label, the
// selected one in the accent colour.
#pragma once

#include "app/theme/app_theme.h"
#include "app/theme/icons.h"

#include <QList>
#include <QWidget>

class QToolButton;

class BottomTabBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomTabBar)

public:
    explicit BottomTabBar(QWidget *parent = nullptr);
    explicit BottomTabBar(const TabBarStyle &style, QWidget *parent = nullptr);

    // Items are named "tab0", "tab1", ... in the order they are added.
    void addTab(const QString &label, IconGlyph glyph);
    void setCurrentIndex(int index);
    [[nodiscard]] int currentIndex() const { return m_current; }
    [[nodiscard]] int count() const { return static_cast<int>(m_items.size()); }

Q_SIGNALS:
    void tabSelected(int index);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct Item
    {
        QToolButton *button;
        IconGlyph glyph;
    };
    void restyle();

    TabBarStyle m_style;
    QList<Item> m_items;
    int m_current = 0;
};
