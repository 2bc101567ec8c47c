/*
 * TTdeCon is a gateway query object: a listener address, SQL text or named parameters, FML32
 * request and reply buffers, and after a call a result table with a 1-based row cursor. Open sends
 * SQL: Connect sets WSNADDR, calls tpinit and takes fresh buffers. SendSql then picks the service
 * by statement kind and reads the column names, and FetchRows maps columns to FIELDn ids and
 * counts rows. Named calls go AddParam, SetParamValue, which packs inputs, then setActive,
 * CallService and FetchRows. FieldByName and FieldByIndex read the current row and Next advances
 * it; Close and Disconnect clear state.
 */
#include "tgloble.h"

#include "atmi/atmi.h"
#include "calllog.h"
#include "fml/fields.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"

#include <QDateTime>

#include <algorithm>
#include <string_view>

namespace TGloble {

namespace {

// Return messages are read into a 1024-byte area: at most 1023 bytes, cut at a character
// boundary so that a long message is shortened rather than lost.
constexpr std::size_t kMessageArea = 1023;

// Removes the bytes up to and including the blank from both ends (control characters too),
// as the stored values are trimmed.
std::string_view trimBytes(std::string_view s) {
    // Any byte up to 0x20 counts as blank, so tabs, newlines and other control bytes are trimmed
    // too.
    std::size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

QString trimmedText(std::string_view s) {
    const std::string_view t = trimBytes(s);
    return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
}

std::string_view cutToArea(std::string_view s) {
    if (s.size() <= kMessageArea) return s;
    // When the byte at 1023 is a UTF-8 continuation byte, n steps back to the lead byte of its
    // character and the cut falls before that character. A three-byte character at 1022 to 1024
    // gives n = 1022, keeping 1022 bytes.
    std::size_t n = kMessageArea;
    while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;  // not inside a character
    return s.substr(0, n);
}

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

bool startsWithField(const QString& name) { return name.startsWith(QLatin1String("FIELD")); }

// An empty field buffer of the given size from the transport; null when it has none.
fml::Buffer* newBuffer(long size) {
    fml::Buffer* b = atmi::tpalloc("FML32", nullptr, size);
    // Only a buffer the transport actually gave is initialised.
    if (b) fml::Finit32(b, size);
    return b;
}

}  // namespace

TTdeCon::TTdeCon(QObject* owner) : QObject(owner) {}

// The transport connection is the process's; it stays open for the next gateway object.
TTdeCon::~TTdeCon() = default;

void TTdeCon::showBusy() { ui::cursor().showBusy(); }
void TTdeCon::restoreCursor() { ui::cursor().restoreDefault(); }

void TTdeCon::setWsnAddr(const QString& address) {
    wsnAddr_ = address;
    // Close drops the buffers, and held state when a return message exists, before the new address
    // is used.
    Close();
    if (autoConnect_) {
        // Cleared first so that a failing Connect leaves it false; only a return of 1 counts as
        // connected.
        connected_ = false;
        connected_ = Connect() == 1;
    }
}

bool TTdeCon::SetEnvAddress(const QString& address) {
    // Addresses are stored without "//"; it is added here in front of the address.
    const QByteArray env = (QStringLiteral("WSNADDR=//") + address).toUtf8();
    return atmi::tuxputenv(env.constData()) == 0;
}

void TTdeCon::ensureBuffers() {
    if (!request_) request_.reset(newBuffer(kRequestBufferSize));
    if (!reply_) reply_.reset(newBuffer(kReplyBufferSize));
}

bool TTdeCon::addToRequest(fml::FLDID32 field, std::string_view value) {
    // On lack of space the buffer grows to its used size plus one occurrence of the value, and the
    // add is tried once more; other errors fail at once.
    if (fml::Fadd32(request_.get(), field, value) == 1) return true;
    if (fml::Ferror32() != fml::Error::NoSpace) return false;
    const auto need = static_cast<long>(request_->usedSize() + fml::Buffer::occurrenceSize(value.size()));
    return atmi::tprealloc(request_.get(), need) && fml::Fadd32(request_.get(), field, value) == 1;
}

int TTdeCon::Connect() {
    if (!SetEnvAddress(wsnAddr_)) return -1;
    // Connect returns -1 when the environment cannot be set, 0 when tpinit or buffer allocation
    // fails, and 1 on success.
    if (atmi::tpinit(nullptr) != 1) {
        active_ = false;
        retTxdMsg_ = QStringLiteral("Tpinit失败!");
        WriteLog(retTxdMsg_ + QStringLiteral("错误描述:") + QString::fromUtf8(atmi::tpstrerror(atmi::gettperrno())));
        return 0;
    }
    if (transBegin_) BeginTrans();
    // Fresh buffers for every connection.
    request_.reset();
    reply_.reset();
    ensureBuffers();
    if (!request_ || !reply_) {
        active_ = false;
        return 0;
    }
    return 1;
}

void TTdeCon::BeginTrans() {
    // On failure the connection is ended and logged, but Connect still goes on to allocate buffers
    // and return 1.
    if (atmi::tpbegin(30, 0) == -1) {
        const int err = atmi::gettperrno();
        atmi::tpterm();
        WriteLog(QStringLiteral("返回信息：开始事务失败错误描述:") + QString::fromUtf8(atmi::tpstrerror(err)));
    }
}

// 0 for select, 1 for delete, update or insert, 2 for anything else, case-insensitive after
// trimming. "  SELECT 1" gives 0; "begin x; end;" gives 2.
int TTdeCon::SqlKind(const QString& text) {
    const QString t = text.trimmed().toLower();
    if (t.startsWith(QLatin1String("select"))) return 0;
    if (t.startsWith(QLatin1String("delete")) || t.startsWith(QLatin1String("update")) ||
        t.startsWith(QLatin1String("insert")))
        return 1;
    return 2;
}

fml::FLDID32 TTdeCon::FieldIdOf(const QString& name) {
    bool ok = false;
    // "FIELD12" gives FIELD(12); a name whose tail is not a number falls back to FIELD(1).
    const int n = name.mid(5).toInt(&ok);
    return ok ? fml::FIELD(n) : fml::FIELD(1);
}

void TTdeCon::readReturn() {
    std::string code;
    fml::Fget32(reply_.get(), fml::RETCODE, 0, code);
    std::string message;
    fml::Fget32(reply_.get(), fml::RETMSG, 0, message);
    // The message is cut to the area first, then trimmed.
    retTxdMsg_ = trimmedText(cutToArea(message));
    bool ok = false;
    retTxdCode_ = QString::fromStdString(code).trimmed().toInt(&ok);
    // A non-numeric code is taken as 0.
    if (!ok) retTxdCode_ = 0;
    WriteLog(QStringLiteral("返回码:") + QString::fromStdString(code) + QLatin1Char(' ') + retTxdMsg_);
}

void TTdeCon::Open() {
    // Empty SQL sends nothing; rows are only fetched when SendSql returns 1.
    if (sql_.isEmpty()) return;
    if (Connect() != 1) return;
    showBusy();
    if (SendSql() == 1) FetchRows();
    WriteLog(nowText());
    restoreCursor();
}

int TTdeCon::SendSql() {
    sql_ = sql_.trimmed();
    const int kind = SqlKind(sql_);
    // Kind 2 goes as SQLEXEC to MExecSqlDB; select and DML go as SQLTEXT to MPubService.
    const fml::FLDID32 field = kind == 2 ? fml::SQLEXEC : fml::SQLTEXT;
    serviceName_ = kind == 2 ? QStringLiteral("MExecSqlDB") : QStringLiteral("MPubService");
    const QByteArray text = sql_.toUtf8();
    ensureBuffers();
    // A statement longer than the request buffer holds grows the buffer, so that it always
    // reaches the server whole.
    addToRequest(field, std::string_view(text.constData(), std::size_t(text.size())));
    fml::Buffer* out = reply_.get();
    long len = 20480;
    // TPNOTRAN keeps this call outside any transaction begun in Connect.
    const int called = atmi::tpcall(serviceName_.toUtf8().constData(), request_.get(), 0, &out, &len, atmi::TPNOTRAN);
    // Taken right after the call, before logging and reading the reply run further calls.
    const int callError = called == -1 ? atmi::gettperrno() : 0;
    WriteLog(nowText());
    // Runs on failure too, so a server message in the reply is kept.
    readReturn();
    if (called == -1) {
        // A transport failure brings no message of the server's: say what the transport said.
        if (retTxdMsg_.isEmpty()) retTxdMsg_ = TuxErrorText(callError);
        active_ = false;
        return -1;
    }
    // DML replies carry no columns here; names_ keeps its previous contents.
    if (kind == 0 || kind == 2) {
        std::string count;
        if (fml::Fget32(reply_.get(), fml::COLCOUNT, 0, count) != 1) {
            retTxdMsg_ = QStringLiteral("获取返回字段数失败!");
            WriteLog(retTxdMsg_);
            active_ = false;
            return -1;
        }
        // A non-numeric count gives 0; a negative one gives empty names and skips the loop.
        const int n = QString::fromStdString(count).trimmed().toInt();
        fieldCount_ = n;
        names_.assign(std::size_t(std::max(n, 0)), QString());
        for (int i = 0; i < n; ++i) {
            std::string name, length;
            if (fml::Fget32(reply_.get(), fml::COLNAME, i, name) != 1 ||
                fml::Fget32(reply_.get(), fml::COLLEN, i, length) != 1) {
                retTxdMsg_ = QStringLiteral("获取第") + QString::number(i + 1) + QStringLiteral("个字段的名称或其长度失败!");
                WriteLog(retTxdMsg_);
                active_ = false;
                return -1;
            }
            names_[std::size_t(i)] = QString::fromStdString(name);
        }
    }
    return 1;
}

void TTdeCon::locateColumns() {
    // npos marks a column that was not located in the result.
    columnSlot_.assign(columnField_.size(), std::string::npos);
    for (std::size_t c = 0; c < columnField_.size(); ++c)
        if (columnField_[c] != 0)
            if (const auto slot = result_->slotOf(columnField_[c])) columnSlot_[c] = *slot;
}

QString TTdeCon::cell(int row, int column) const {
    if (!result_ || row < 0 || row >= rowCount_ || column < 0 || column >= static_cast<int>(columnSlot_.size()))
        return {};
    const auto v = result_->getAt(columnSlot_[std::size_t(column)], row);
    return v ? trimmedText(*v) : QString();
}

int TTdeCon::FetchRows() {
    const bool isSql = !sql_.isEmpty();
    // The columns: the SQL reply's, or the FIELD parameters in AddParam order.
    std::vector<int> fieldParams;
    // The positions in names_ of FIELD parameters, in AddParam order.
    if (!isSql)
        for (int i = 0; i < static_cast<int>(names_.size()); ++i)
            if (startsWithField(names_[std::size_t(i)])) fieldParams.push_back(i);
    fieldCount_ = isSql ? static_cast<int>(names_.size()) : static_cast<int>(fieldParams.size());
    eof_ = true;
    bof_ = true;
    // A second request on the same object reuses the table: it is sized afresh here.
    columnField_.assign(std::size_t(fieldCount_), 0);
    rowCount_ = 0;
    // reply_ is null afterwards; the next ensureBuffers or Connect allocates a new one.
    result_ = std::move(reply_);

    if (isSql) {
        if (fieldCount_ == 0) {
            // A reply without columns leaves no rows and sets recordCount_ to -1.
            recordCount_ = -1;
            return 0;
        }
        for (int c = 0; c < fieldCount_; ++c) columnField_[std::size_t(c)] = fml::FIELD(c + 1);
        eof_ = false;
        bof_ = false;
        // A row exists as long as its last column is present.
        rowCount_ = result_->occurrences(fml::FIELD(fieldCount_));
        recordCount_ = rowCount_;
        active_ = true;
        // cur_ is 1-based; cell reads row cur_ - 1.
        cur_ = 1;
        locateColumns();
        return 0;
    }

    // Named call: each output parameter is present once per row; inputs may be echoed.
    int read = 0, outputs = 0;
    for (int k = 0; k < fieldCount_; ++k) {
        const int p = fieldParams[std::size_t(k)];
        eof_ = false;
        bof_ = false;
        // Input parameters keep field id 0, which locateColumns leaves unlocated.
        if (paramTypes_[std::size_t(p)] != ptOutput) continue;
        ++outputs;
        const fml::FLDID32 id = FieldIdOf(names_[std::size_t(p)]);
        const int n = result_->occurrences(id);
        columnField_[std::size_t(k)] = id;
        read += n;
        // rowCount_ is the largest output's occurrence count and recordCount_ is the average, at
        // least 1. Two outputs with 6 and 4 occurrences give read 10, rowCount_ 6, recordCount_ 5.
        rowCount_ = std::max(rowCount_, n);
    }
    locateColumns();
    if (read > 0) {
        active_ = true;
        cur_ = 1;
        recordCount_ = std::max(1, read / outputs);
    }
    return 0;
}

void TTdeCon::AddParam(const QString& name, TParamType type) {
    const QString n = name.trimmed();
    // An empty or blank name is refused like a duplicate.
    if (n.isEmpty()) throw Error(n + QStringLiteral("已经存在"));
    for (const QString& existing : names_)
        if (existing.trimmed() == n) throw Error(n + QStringLiteral("已经存在"));
    names_.push_back(n);
    paramTypes_.push_back(type);
}

void TTdeCon::SetParamValue(int index, const QString& value) {
    // Out-of-range indices and output-only parameters are ignored without a message.
    if (index < 0 || index >= static_cast<int>(paramTypes_.size())) return;
    const TParamType t = paramTypes_[std::size_t(index)];
    if (t != ptInput && t != ptInputOutput) return;
    values_.resize(std::size_t(index) + 1);
    values_[std::size_t(index)] = value;
    PackParam(index);
}

void TTdeCon::PackParam(int index) {
    const QString& name = names_[std::size_t(index)];
    const TParamType t = paramTypes_[std::size_t(index)];
    // Inputs are always packed; input-outputs only when named FIELDn. Each call adds another
    // occurrence to the request.
    if (!(t == ptInput || (t == ptInputOutput && startsWithField(name)))) return;
    ensureBuffers();
    const QByteArray v = values_[std::size_t(index)].toUtf8();
    if (!addToRequest(FieldIdOf(name), std::string_view(v.constData(), std::size_t(v.size()))))
        WriteLog(QStringLiteral("获取第") + name + QStringLiteral("参数") + QStringLiteral("出错!"));
}

void TTdeCon::setActive(bool value) {
    active_ = value;
    // Without parameters only the flag is stored; otherwise it becomes true, and the service is
    // called only when setWsnAddr has connected.
    if (paramTypes_.empty()) return;
    active_ = true;
    if (connected_) {
        showBusy();
        CallService();
        restoreCursor();
    }
}

void TTdeCon::CallService() {
    ensureBuffers();
    fml::Buffer* out = reply_.get();
    long len = 819200;
    // Flag 0, unlike SendSql, lets this call take part in a transaction begun in Connect.
    const int called = atmi::tpcall(serviceName_.toUtf8().constData(), request_.get(), 0, &out, &len, 0);
    const int callError = called == -1 ? atmi::gettperrno() : 0;
    retTxdMsg_.clear();
    readReturn();
    if (called != -1) {
        FetchRows();
        return;
    }
    if (retTxdMsg_.isEmpty()) {
        // With no server message, the transport error number is shown to the operator through the
        // dialogs service.
        ui::dialogs().input(nullptr, QString(), QString(), QString::number(callError));
        retTxdMsg_ = QStringLiteral("呼叫服务失败!");
        WriteLog(retTxdMsg_);
    }
    active_ = false;
}

void TTdeCon::Next() {
    showBusy();
    // At (or, after a walk of an empty result, past) the last row held.
    if (cur_ >= rowCount_) {
        eof_ = true;
        restoreCursor();
    } else {
        ++cur_;
    }
}

QString TTdeCon::FieldByName(const QString& name) const {
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (names_[i].compare(name, Qt::CaseInsensitive) == 0) return cell(cur_ - 1, static_cast<int>(i));
    throw Error(name + QStringLiteral("不存在!"));
}

QString TTdeCon::FieldByIndex(int index) {
    // An index past the last name sets eof_ and gives an empty text.
    if (index > static_cast<int>(names_.size()) - 1) {
        eof_ = true;
        return {};
    }
    return cell(cur_ - 1, index);
}

void TTdeCon::WriteLog(const QString& text) const {
    // With the log flag off nothing is written.
    if (!logFlag_) return;
    AppendLogLine(wsnAddr_, serviceName_, text);
}

void TTdeCon::clearArrays() {
    paramTypes_.clear();
    names_.clear();
    values_.clear();
    result_.reset();
    columnField_.clear();
    columnSlot_.clear();
    rowCount_ = 0;
}

void TTdeCon::Close() {
    // Parameters, results and flags are cleared only while a return message is held; the buffers
    // are always dropped.
    if (!retTxdMsg_.isEmpty()) {
        clearArrays();
        active_ = false;
        bof_ = true;
        eof_ = true;
        retTxdMsg_.clear();
    }
    request_.reset();
    reply_.reset();
}

void TTdeCon::Disconnect() {
    // tpterm ends the process's connection, which every TTdeCon shares, not only this object's.
    atmi::tpterm();
    connected_ = false;
    clearArrays();
}

}  // namespace TGloble
