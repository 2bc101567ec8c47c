/*
 * Writes the gateway's call log and turns transport failures into operator texts. AppendLogLine
 * appends one line per call to a monthly file. TuxErrorText maps an error number, or the
 * transport's current one, to a fixed table text. LookupErrorDesc reads a stage description
 * through a TTdeCon query at PUBAddr.
 */
#include "calllog.h"

#include "atmi/atmi.h"
#include "context.h"
#include "tgloble.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QtGlobal>

namespace TGloble {

void AppendLogLine(const QString& address, const QString& service, const QString& text) {
    const QDateTime now = QDateTime::currentDateTime();
    QDir().mkpath(QStringLiteral("./log"));
    // The file name carries year and month, so a new file starts with each calendar month.
    QFile f(QStringLiteral("./log/") + now.toString(QStringLiteral("yyyyMM")) + QStringLiteral(".txt"));
    // Append mode keeps earlier lines. The relative path resolves against the current directory,
    // which ReadConfigValue sets to the host directory.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append)) {
        qWarning("call log: cannot open %s: %s", qPrintable(f.fileName()), qPrintable(f.errorString()));
        return;
    }
    const QString line = now.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                         now.toString(QStringLiteral("hh:mm:ss")) + QLatin1Char(' ') + address + QLatin1Char(' ') +
                         service + QStringLiteral("  ") + text + QLatin1Char('\n');
    f.write(line.toUtf8());
}

QString TuxErrorText(int n) {
    static const char* const texts[] = {
        "系统发生未知错误！",
        "系统发生异常中断！",
        "非法的会话服务被调用！",
        "基于发送调用的模块化环境出错！",
        "非法参数传入！",
        "由于达到较大的异步请求，服务无法发送数据！",
        "服务不存在或未启动！",
        "操作系统发生异常或远程缓冲区已满！",
        "调用程序未获得合法的许可来完成请求任务！",
        "服务在非法的环境中（例如：服务器端）调用！",
        "服务或事务遇到异常错误（例如：传送了非法参数）！",
        "应用级系统错误，事务超时或中断！",
        "BEA Tuxedo 系统错误，错误信息已写入日志文件！",
        "事务超时！",
        "服务器端无法支持当前事务！",
        "接受数据信号错误！",
        "资源管理器无法正确结束！",
        "传入了非法的数据类型或子类型！",
        "输出了非法的数据类型或子类型！",
        "配置文件中指定了不同的TUXCONFIG环境变量！",
        "由于某些错误，关于事务的工作任务启动完成！",
        "由于启动原因，关于事务的工作任务启动部分完成或中断！",
        "非法事件发生！",
        "由于事件中断的某些原因，数据传输失败！",
        "从指定的队列中输出消息失败，具体原因可查看路由结构！",
        "管理级请求失败！",
        "系统发生未知错误！",
    };
    // The table holds 27 texts, indices 0 to 26; any other number gives an empty text rather than
    // reading outside the array.
    if (n < 0 || n > 26) return {};
    return QString::fromUtf8(texts[n]) + QStringLiteral(" [错误码：") + QString::number(n) + QLatin1Char(']');
}

// The number is whatever the transport recorded for its most recent failed call.
QString TuxErrorText() { return TuxErrorText(atmi::gettperrno()); }

QString LookupErrorDesc(int stage) {
    TTdeCon q;
    q.setWsnAddr(addresses().PUBAddr);
    q.setLogFlag(true);
    // The id is compared as quoted text: stage 5 is looked up as error_id '100005'.
    q.setSql(QStringLiteral("select distinct error_desc from tsm_error_message ") + QStringLiteral(" where error_id='") +
             QString::number(100000 + stage) + QStringLiteral("'"));
    q.Open();
    QString result;
    // A failed or empty query leaves the result empty.
    if (q.Active() && q.RecordCount() > 0) {
        q.First();
        result = q.FieldByName(QStringLiteral("error_desc")).trimmed();
    }
    q.Close();
    return result;
}

}  // namespace TGloble
