// The service gateway: the one component through which screens read and write the back end.
//
// A TTdeCon runs either an SQL statement (Sql, then Open) or a named business service
// (AddParam, ServiceName, SetParamValue, then Active := true) and holds the result as a
// table of trimmed strings walked with a 1-based row cursor (First, Next, FieldByName).
// Failures never throw: Active becomes false and RetTxdMsg tells why. Only a duplicate or
// blank parameter name and an unknown field name raise TGloble::Error.
#pragma once

#include "fml/fml32.h"

#include <QObject>
#include <QString>

#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace TGloble {

enum TParamType { ptInput = 0, ptOutput = 1, ptInputOutput = 2 };

class Error : public std::runtime_error {
public:
    explicit Error(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

class TTdeCon : public QObject {
    Q_OBJECT
public:
    static constexpr long kRequestBufferSize = 8192;
    static constexpr long kReplyBufferSize = 512;

    explicit TTdeCon(QObject* owner = nullptr);
    ~TTdeCon() override;

    // Listener address without the leading "//". Setting it runs Close and, when
    // AutoConnect, connects at once.
    QString WsnAddr() const { return wsnAddr_; }
    void setWsnAddr(const QString& address);
    QString ServiceName() const { return serviceName_; }
    void setServiceName(const QString& name) { serviceName_ = name; }
    // Assigning true runs the named call when at least one parameter is defined.
    bool Active() const { return active_; }
    void setActive(bool value);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool TransBegin() const { return transBegin_; }
    void setTransBegin(bool v) { transBegin_ = v; }
    int Cur() const { return cur_; }
    void setCur(int v) { cur_ = v; }
    QString Sql() const { return sql_; }
    void setSql(const QString& sql) { sql_ = sql; }
    QString Tag() const { return tag_; }
    void setTag(const QString& tag) { tag_ = tag; }
    bool LogFlag() const { return logFlag_; }
    void setLogFlag(bool v) { logFlag_ = v; }
    QString RetTxdMsg() const { return retTxdMsg_; }
    int RetTxdCode() const { return retTxdCode_; }
    int RecordCount() const { return recordCount_; }
    int FieldCount() const { return fieldCount_; }

    // Cleared by a screen that only runs SQL, before setting the address (Open connects by itself).
    bool AutoConnect() const { return autoConnect_; }
    void setAutoConnect(bool v) { autoConnect_ = v; }
    bool Connected() const { return connected_; }

    void AddParam(const QString& name, TParamType type);
    void SetParamValue(int index, const QString& value);
    void Open();
    void First() { cur_ = 1; }
    void Next();
    QString FieldByName(const QString& name) const;
    QString FieldByIndex(int index);
    void BeginTrans();
    void WriteLog(const QString& text) const;
    void Close();
    // Ends the transport connection and empties the result and parameters. The object itself
    // stays with its owner (or the scope that holds it).
    void Disconnect();

    // The column names of the last SQL reply, or the parameter names.
    const std::vector<QString>& Names() const { return names_; }

    // Internal steps, public for the gateway's own tests.
    static int SqlKind(const QString& text);
    static fml::FLDID32 FieldIdOf(const QString& name);
    int Connect();

private:
    int SendSql();
    int FetchRows();
    void PackParam(int index);
    void CallService();
    bool SetEnvAddress(const QString& address);
    void ensureBuffers();  // allocates whichever of the two buffers is missing
    // Adds a value to the request, growing the request buffer when it is full; true when added.
    bool addToRequest(fml::FLDID32 field, std::string_view value);
    void readReturn();  // RETCODE / RETMSG of the reply into RetTxdCode / RetTxdMsg, logged
    QString cell(int row, int column) const;
    void showBusy();
    void restoreCursor();

    // Properties.
    QString wsnAddr_, serviceName_, sql_, tag_, retTxdMsg_;
    bool active_ = false, eof_ = true, bof_ = true, transBegin_ = false, logFlag_ = false;
    int cur_ = 0, retTxdCode_ = 0, recordCount_ = 0, fieldCount_ = 0;
    bool connected_ = false, autoConnect_ = true;

    // The parallel arrays: parameter types, names (or column names), values. The column
    // lengths of an SQL reply are checked but not kept: nothing reads them. The rows stay
    // in the reply they came in (result_): column c of row r is
    // occurrence r of field columnField_[c] (0 for a column that holds nothing, such as an
    // input parameter), trimmed and converted when read.
    std::vector<TParamType> paramTypes_;
    std::vector<QString> names_;
    std::vector<QString> values_;
    std::unique_ptr<fml::Buffer> result_;
    std::vector<fml::FLDID32> columnField_;
    std::vector<std::size_t> columnSlot_;  // slot of each column's field in result_, or npos
    void locateColumns();
    int rowCount_ = 0;
    void clearArrays();

    std::unique_ptr<fml::Buffer> request_;
    std::unique_ptr<fml::Buffer> reply_;
};

}  // namespace TGloble
