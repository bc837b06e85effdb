// The main screen: four tab screens kept alive, and the bottom tab bar. The strategies tab is
// built with the screen; the other three right after its first frame has been drawn (or sooner,
// when one of them is asked for), so that their loads start together without delaying that
// frame.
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
    // The screen of a tab; asking for one builds the tabs not built yet.
    [[nodiscard]] QWidget *tabScreen(int index);
    [[nodiscard]] BottomTabBar *tabBar() const { return m_tabBar; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildOtherTabs();

    QStackedWidget *m_tabs;
    BottomTabBar *m_tabBar;
};
