// The round pause/start button of a strategy card; its press never reaches the card under it.
#pragma once

#include <QAbstractButton>

#include <optional>

class CardToggle final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CardToggle)

public:
    explicit CardToggle(QWidget *parent = nullptr);

    void setRunning(bool running);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<bool> m_running;
};
