// A batch of numbers sent to a business service one number at a time, each call its own
// transaction on the server, over one connection. Every number gets its result, so that a
// failure in the middle leaves a clear account of what was done and what was not: a service
// refusal fails that number and the batch goes on; a broken connection fails that number and
// leaves the rest not run.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace screens {

struct NumberResult {
    enum Outcome { Done, Failed, NotRun };
    QString number;
    Outcome outcome = NotRun;
    QString text;  // the refusal or the transport's text; empty when done
};

// fieldsOf gives FIELD1, FIELD2, ... of a number's call; progress(done, total) is called after
// each number.
std::vector<NumberResult> RunNumberBatch(const QString& address, const QString& service, const QStringList& numbers,
                                         const std::function<QStringList(const QString&)>& fieldsOf,
                                         const std::function<void(int, int)>& progress = {});

// The text shown in a list for a result: "成功", "失败：…", "未处理：…".
QString ResultText(const NumberResult& r);

}  // namespace screens
