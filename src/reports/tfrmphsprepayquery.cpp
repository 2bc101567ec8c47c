/*
 * Shows a prepaid handset user's balance from gateway service calls made one after another on 查询.
 * The user lookup, by number and login city, gives the user id that the next calls take as their
 * only input. The shared helper builds each call with numbered FIELD parameters, inputs first and
 * then outputs, and returns only the output values of each reply row. Each query first clears
 * every box and the top-up table, so a stop after a failed call leaves only what earlier calls
 * filled. The balance is worked out locally in Money from the prepayment, bonus and charged
 * figures.
 */
#include "tfrmphsprepayquery.h"

#include "common/money.h"
#include "gateway/context.h"
#include "gateway/tgloble.h"
#include "ui/cursor.h"
#include "ui/dialogs.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The object name and caption of each read-only box, in form order. The constructor and
// clearFigures both walk this table, and value looks boxes up by these names.
const char* const kBoxes[][2] = {{"EdtName", "用户名称"},  {"EdtProduct", "产品"},  {"EdtState", "用户状态"},
                                 {"EdtOpen", "开户日期"},  {"EdtAddr", "装机地址"}, {"EdtPrepay", "预存总额"},
                                 {"EdtGive", "赠送总额"},  {"EdtUsed", "已扣费用"}, {"EdtBalance", "可用余额"}};

// One call: FIELD1..FIELDn set from values, then the outputs; one row per reply occurrence
// (outputs only). ok is false when the service failed; its text is shown.
QList<QStringList> call(QWidget* screen, const QString& service, const QStringList& values, int outputs, bool& ok) {
    QList<QStringList> rows;
    const int inputs = int(values.size());
    TGloble::TTdeCon q;
    q.setWsnAddr(TGloble::addresses().PUBAddr);
    // Parameters are FIELD1 to FIELD(inputs + outputs). For example, two values and six outputs
    // declare FIELD1–2 as inputs and FIELD3–8 as outputs.
    for (int i = 1; i <= inputs + outputs; ++i)
        q.AddParam(QStringLiteral("FIELD%1").arg(i), i <= inputs ? TGloble::ptInput : TGloble::ptOutput);
    q.setServiceName(service);
    // Values fill parameter indexes 0 to inputs - 1, which are the input fields in the order they
    // were added.
    for (int i = 0; i < inputs; ++i) q.SetParamValue(i, values[i]);
    q.setActive(true);
    // Activating runs the service, and Active afterwards reports whether it succeeded.
    ok = q.Active();
    if (!ok) {
        // The service's refusal, as it gave it.
        const QString why = q.RetTxdMsg().trimmed();
        // When the service gives no text, the message names the service instead.
        ui::dialogs().message(screen, QStringLiteral("系统提示"), why.isEmpty() ? service + QStringLiteral("调用失败") : why,
                              ui::Icon::Information);
    }
    // A failed call and an empty reply both return no rows; callers tell them apart only through
    // ok.
    if (ok && q.RecordCount() > 0) {
        q.First();
        while (!q.Eof()) {
            QStringList row;
            // Output values follow the inputs in field order, so column c of a reply row is field
            // index c.
            for (int c = inputs; c < inputs + outputs; ++c) row << q.FieldByIndex(c);
            rows << row;
            q.Next();
        }
    }
    // The connection is closed and dropped on every path, failure included.
    q.Close();
    q.Disconnect();
    return rows;
}

}  // namespace

TfrmPHSPrePayQuery::TfrmPHSPrePayQuery(QWidget* parent) : QWidget(parent) {
    setWindowTitle(QStringLiteral("预付费小灵通余额查询"));
    auto* outer = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    outer->addLayout(top);
    top->addWidget(new QLabel(QStringLiteral("小灵通号码:"), this));
    EdtNum = new QLineEdit(this);
    EdtNum->setObjectName(QStringLiteral("EdtNum"));
    top->addWidget(EdtNum);
    auto* query = new QPushButton(QStringLiteral("查询(&Q)"), this);
    query->setObjectName(QStringLiteral("BitBtnquery"));
    top->addWidget(query);
    auto* close = new QPushButton(QStringLiteral("关闭(&X)"), this);
    close->setObjectName(QStringLiteral("BitBtnclose"));
    top->addWidget(close);
    top->addStretch();

    auto* form = new QFormLayout;
    outer->addLayout(form);
    for (const auto& b : kBoxes) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(b[0]));
        e->setReadOnly(true);
        form->addRow(QString::fromUtf8(b[1]) + QStringLiteral(":"), e);
    }
    GridTopUp = new QTableWidget(0, 4, this);
    GridTopUp->setObjectName(QStringLiteral("GridTopUp"));
    GridTopUp->setHorizontalHeaderLabels({QStringLiteral("充值日期"), QStringLiteral("定单号"), QStringLiteral("科目"),
                                          QStringLiteral("金额")});
    GridTopUp->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridTopUp->horizontalHeader()->setStretchLastSection(true);
    outer->addWidget(new QLabel(QStringLiteral("充值记录:"), this));
    outer->addWidget(GridTopUp, 1);

    connect(query, &QPushButton::clicked, this, &TfrmPHSPrePayQuery::BitBtnqueryClick);
    connect(EdtNum, &QLineEdit::returnPressed, this, &TfrmPHSPrePayQuery::BitBtnqueryClick);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

QString TfrmPHSPrePayQuery::value(const char* box) const {
    const auto* e = findChild<QLineEdit*>(QString::fromLatin1(box));
    return e ? e->text() : QString();
}

void TfrmPHSPrePayQuery::clearFigures() {
    for (const auto& b : kBoxes) findChild<QLineEdit*>(QString::fromLatin1(b[0]))->clear();
    GridTopUp->setRowCount(0);
}

void TfrmPHSPrePayQuery::BitBtnqueryClick() {
    // Clearing first means an empty number or a failed call never leaves the previous user's
    // figures on screen.
    clearFigures();
    const QString num = EdtNum->text().trimmed();
    if (num.isEmpty()) {
        ui::dialogs().message(this, QStringLiteral("系统提示"), QStringLiteral("请输入小灵通号码"), ui::Icon::Information);
        return;
    }
    ui::BusyCursor busy;
    bool ok = false;
    // The user: FIELD3 user id, FIELD4 name, FIELD5 product, FIELD6 state, FIELD7 opened, FIELD8 address.
    const QList<QStringList> user = call(this, QStringLiteral("MIN_09_0003"), {num, TGloble::login().cityid}, 6, ok);
    // A user not found (ok with an empty reply) stops silently; a failed call has already shown
    // its message.
    if (!ok || user.isEmpty()) return;
    const QStringList& u = user.first();
    // The user id is the first output (FIELD3) and the only input of the three calls that follow.
    const QString userId = u.value(0);
    auto set = [this](const char* box, const QString& text) { findChild<QLineEdit*>(QString::fromLatin1(box))->setText(text); };
    set("EdtName", u.value(1));
    set("EdtProduct", u.value(2));
    set("EdtState", u.value(3));
    set("EdtOpen", u.value(4));
    set("EdtAddr", u.value(5));
    // The first reply row holds the prepayment total, then the bonus total. A missing row reads as
    // empty text here.
    const QList<QStringList> paid = call(this, QStringLiteral("MIN_09_0005"), {userId}, 2, ok);
    if (!ok) return;
    const QList<QStringList> used = call(this, QStringLiteral("MRQ_Q_0001"), {userId}, 1, ok);
    if (!ok) return;
    // Blank text is parsed as "0". Text that Money cannot parse falls back to a
    // default-constructed Money.
    auto money = [](const QString& t) { return common::Money::parse(t.trimmed().isEmpty() ? QStringLiteral("0") : t).value_or(common::Money()); };
    // Example: prepayment 100.00, bonus 20.00 and charged 35.50 give an available balance of
    // 84.50.
    const common::Money prepay = money(paid.value(0).value(0)), give = money(paid.value(0).value(1)),
                        charged = money(used.value(0).value(0));
    set("EdtPrepay", prepay.text());
    set("EdtGive", give.text());
    set("EdtUsed", charged.text());
    set("EdtBalance", (prepay + give - charged).text());
    // A failure here does not return early; after its message the table simply gets no rows.
    const QList<QStringList> topUps = call(this, QStringLiteral("MSM_03_0034"), {userId}, 4, ok);
    GridTopUp->setRowCount(int(topUps.size()));
    // The columns are date, order number, item and amount. Only the amount (the fourth output) is
    // reformatted through Money; the rest is shown as the service gave it.
    for (int r = 0; r < topUps.size(); ++r)
        for (int c = 0; c < 4; ++c) GridTopUp->setItem(r, c, new QTableWidgetItem(c == 3 ? money(topUps[r].value(c)).text() : topUps[r].value(c)));
}
