// The bar at the top of every screen: an optional back arrow, a title or another leading widget,
// and actions at the right, on the bar colour with a hairline at the bottom.
#pragma once

#include "app/theme/app_theme.h"
#include "app/theme/icons.h"

#include <QWidget>

#include <optional>

class ElidedLabel;
class IconButton;
class QHBoxLayout;

class HeaderBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HeaderBar)

public:
    explicit HeaderBar(QWidget *parent = nullptr);
    explicit HeaderBar(const HeaderBarStyle &style, QWidget *parent = nullptr);

    // Adds the back arrow (object name "backButton"), as large as the bar's other icons unless
    // `iconPx` is given; pressing it emits backRequested.
    IconButton *showBackButton(std::optional<int> iconPx = std::nullopt);
    void setTitle(const QString &title, Qt::Alignment alignment = Qt::AlignLeft);
    [[nodiscard]] QString title() const;
    // A widget in place of the title, such as a drop-down.
    void setLeading(QWidget *widget);
    // An icon button at the right, after the ones added before.
    IconButton *addAction(IconGlyph glyph, const QString &objectName);
    void addActionWidget(QWidget *widget);

Q_SIGNALS:
    void backRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    HeaderBarStyle m_style;
    QHBoxLayout *m_layout;
    QHBoxLayout *m_actions;
    ElidedLabel *m_title;
    IconButton *m_back = nullptr;
};
