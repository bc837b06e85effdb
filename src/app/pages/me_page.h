// The user's own tab of the main screen.
#pragma once

#include <QWidget>

class MePage final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MePage)

public:
    explicit MePage(QWidget *parent = nullptr);
};
