// A screen opened over the current one through the Navigator. It closes by handing a short text
// (or nothing) back to the screen that opened it.
#pragma once

#include "app/widgets/completion.h"

#include <QString>
#include <QWidget>

#include <optional>

class Screen : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Screen)

public:
    using Result = std::optional<QString>;

    explicit Screen(QWidget *parent = nullptr);
    ~Screen() override;

    // What going back means here: the back arrow, Escape and the mouse's back button run it.
    // By default the screen closes without handing anything back.
    virtual void back();

    // Closes the screen and hands `result` to its opener; only the first call counts.
    void finish(Result result = std::nullopt);

    [[nodiscard]] const Completion<Result> &completion() const { return m_done; }

Q_SIGNALS:
    void finished();

private:
    Completion<Result> m_done;
};
