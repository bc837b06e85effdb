// The main screen: four tab screens created together and kept alive, and the bottom tab bar.
#pragma once

#include <QWidget>

class BottomTabBar;
class QStackedWidget;

class HomePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomePage)

public:
    explicit HomePage(QWidget *parent = nullptr);

    [[nodiscard]] int currentIndex() const;
    void setCurrentIndex(int index);
    [[nodiscard]] QWidget *tabScreen(int index) const;
    [[nodiscard]] BottomTabBar *tabBar() const { return m_tabBar; }

private:
    QStackedWidget *m_tabs;
    BottomTabBar *m_tabBar;
};
