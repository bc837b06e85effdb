// How every screen judges a reply and turns a failure into the text it shows.
#pragma once

#include <QJsonObject>
#include <QString>

#include <exception>
#include <optional>

inline const QString kRequestFailed = QStringLiteral("Request failed");

// A reply that failed at the HTTP level (it carries a "statusCode" outside 200-299) never
// succeeds; otherwise "code" 200 or 0 when there is one, else no "error".
[[nodiscard]] bool isApiSuccess(const QJsonObject &reply);

[[nodiscard]] QString apiErrorMessage(const std::optional<QJsonObject> &reply,
                                      const QString &fallback = kRequestFailed);

// The text of a caught fault: an HttpFailure speaks through its reply body, anything else
// through its own text with "Exception: " removed.
[[nodiscard]] QString exceptionMessage(const std::exception_ptr &fault,
                                       const QString &fallback = kRequestFailed);
